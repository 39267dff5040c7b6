#include "tools/win32-chat/chat_control.h"

#include <richedit.h>

namespace winchat {

namespace {

// Room for long chats and the tests' 2 MiB texts; rich edit keeps 32 KB by default.
constexpr LPARAM kChatLimitBytes = 64 << 20;

}  // namespace

bool loadRichEdit() {
  // Once: the count of loads would only grow.
  static const HMODULE library = LoadLibraryA("riched32.dll");
  return library != nullptr;
}

HWND createChatControl(HWND parent, int x, int y, int width, int height) {
  if (!loadRichEdit()) return nullptr;
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE));
  HWND control = CreateWindowExA(0, "RICHEDIT", "",
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY, x,
                                 y, width, height, parent, nullptr, instance, nullptr);
  if (control != nullptr) SendMessageA(control, EM_EXLIMITTEXT, 0, kChatLimitBytes);
  return control;
}

void appendText(HWND control, const std::string& text) {
  // The caret to the end, then the text replaces the empty selection there.
  const LRESULT length = SendMessageA(control, WM_GETTEXTLENGTH, 0, 0);
  SendMessageA(control, EM_SETSEL, static_cast<WPARAM>(length), length);
  SendMessageA(control, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageA(control, EM_SCROLLCARET, 0, 0);
}

}  // namespace winchat
