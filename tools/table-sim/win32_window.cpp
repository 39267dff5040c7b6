// The table window on Windows: a top-level window whose non-client area is the frame, and a
// real rich edit control ("RICHEDIT") as the chat, whose text a watcher reads with WM_GETTEXT
// from its own process. Plain Win32 and GDI.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/table-sim/console.h"
#include "tools/table-sim/table_window.h"
#include "tools/win32-chat/chat_control.h"

namespace tablesim {

namespace {

constexpr char kWindowClass[] = "FoldwatchTableSim";
// A fixed outer size: a caption with a close and a minimise button, no sizing border.
constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

std::uint64_t handleValue(HWND hwnd) {
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(hwnd));
}

class Win32TableWindow final : public TableWindow {
 public:
  explicit Win32TableWindow(CardLook look) : m_look(look) {}
  ~Win32TableWindow() override {
    if (m_window != nullptr) {
      // The window procedure must not reach this object while the window goes.
      SetWindowLongPtrA(m_window, GWLP_USERDATA, 0);
      DestroyWindow(m_window);
    }
  }

  bool Create(const std::string& title, int x, int y, std::string& error);

  void HandleEvents() override {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }

  void WaitForEvents(int timeoutMs) override {
    // MWMO_INPUTAVAILABLE: also for messages that were already queued, not only new ones.
    // QS_ALLINPUT includes the messages that a watcher sends from another process (its
    // WM_GETTEXT), which are answered in HandleEvents' PeekMessage.
    const auto stop = reinterpret_cast<HANDLE>(stopWaitable());
    MsgWaitForMultipleObjectsEx(1, &stop, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs),
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }

  bool closeRequested() const override { return m_closeRequested; }

  void ShowDeal(const Deal& deal) override {
    m_deal = deal;
    RenderPicture();
    InvalidateRect(m_window, nullptr, FALSE);
  }

  void AppendChat(std::string_view line) override {
    std::string text = m_chatEmpty ? std::string() : std::string("\r\n");
    text += line;
    winchat::appendText(m_chat, text);
    m_chatEmpty = false;
  }

  void Sync() override {
    // The chat's text is set once its message has returned; the picture is drawn here.
    UpdateWindow(m_window);
    GdiFlush();
  }

  std::uint64_t handle() const override { return handleValue(m_window); }
  std::uint64_t chatHandle() const override { return handleValue(m_chat); }
  FrameExtents extents() const override { return m_extents; }

  Point outerPosition() const override {
    RECT rect{};
    GetWindowRect(m_window, &rect);
    return {rect.left, rect.top};
  }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void FitToFrame();
  void RenderPicture();
  void Paint();

  HWND m_window = nullptr;
  HWND m_chat = nullptr;
  FrameExtents m_extents;
  int m_clientWidth = 0;
  int m_clientHeight = 0;
  std::vector<std::uint32_t> m_pixels;  // the client area, 0x00RRGGBB, rows from the top
  Deal m_deal;
  CardLook m_look;
  bool m_chatEmpty = true;
  bool m_closeRequested = false;
};

bool Win32TableWindow::Create(const std::string& title, int x, int y, std::string& error) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    error = "cannot register the window class (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // A top-level window's rectangle here is the outer one, frame included.
  m_window = CreateWindowExA(0, kWindowClass, title.c_str(), kWindowStyle, x, y, kWindowWidth,
                             kWindowHeight, nullptr, nullptr, instance, this);
  if (m_window == nullptr) {
    error = "cannot create the window (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  m_chat = winchat::createChatControl(m_window, 0, 0, 1, 1);
  if (m_chat == nullptr) {
    error = "cannot create the chat control of class RICHEDIT (error " +
            std::to_string(GetLastError()) + ")";
    return false;
  }
  FitToFrame();
  ShowWindow(m_window, SW_SHOWNORMAL);
  // The frame is final once the window is shown (a theme may differ from the created one).
  FitToFrame();
  Sync();
  return true;
}

LRESULT CALLBACK Win32TableWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    auto* window = static_cast<Win32TableWindow*>(create->lpCreateParams);
    window->m_window = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  auto* self = reinterpret_cast<Win32TableWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_ERASEBKGND: return 1;  // the picture covers the whole client area
    case WM_PAINT: self->Paint(); return 0;
    case WM_SIZE:
      // Only once the chat exists (Create fits the window itself before that), and not while
      // minimised, when there is no client area to fit.
      if (self->m_chat != nullptr && wParam != SIZE_MINIMIZED) self->FitToFrame();
      return 0;
    case WM_CLOSE:
      // The program ends its loop and destroys the window then.
      self->m_closeRequested = true;
      return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

void Win32TableWindow::FitToFrame() {
  RECT outer{};
  RECT client{};
  POINT origin{0, 0};
  if (!GetWindowRect(m_window, &outer) || !GetClientRect(m_window, &client) ||
      !ClientToScreen(m_window, &origin)) {
    return;
  }
  const FrameExtents extents{
      static_cast<int>(origin.x - outer.left),
      static_cast<int>(outer.right - (origin.x + client.right)),
      static_cast<int>(origin.y - outer.top),
      static_cast<int>(outer.bottom - (origin.y + client.bottom)),
  };
  const int width = std::max<int>(1, client.right);
  const int height = std::max<int>(1, client.bottom);
  if (extents == m_extents && width == m_clientWidth && height == m_clientHeight &&
      !m_pixels.empty()) {
    return;
  }
  m_extents = extents;
  m_clientWidth = width;
  m_clientHeight = height;

  // The chat keeps its place in the picture; clipped by the client area, as the picture is.
  const int chatX = kChatLeft - m_extents.left;
  const int chatY = kChatTop - m_extents.top;
  const int chatWidth = std::max(1, std::min(kChatRight - m_extents.left, width) - chatX);
  const int chatHeight = std::max(1, std::min(kChatBottom - m_extents.top, height) - chatY);
  MoveWindow(m_chat, chatX, chatY, chatWidth, chatHeight, TRUE);

  RenderPicture();
  InvalidateRect(m_window, nullptr, FALSE);
}

void Win32TableWindow::RenderPicture() {
  // Client pixel (x, y) shows picture pixel (x + left, y + top): the picture belongs to the
  // outer rectangle, part of which is the frame.
  const platform::RgbImage picture = renderTable(m_deal, m_look);
  m_pixels.assign(
      static_cast<std::size_t>(m_clientWidth) * static_cast<std::size_t>(m_clientHeight), 0);
  for (int y = 0; y < m_clientHeight; ++y) {
    const int py = y + m_extents.top;
    if (py < 0 || py >= picture.height) continue;
    std::uint32_t* row =
        &m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_clientWidth)];
    for (int x = 0; x < m_clientWidth; ++x) {
      const int px = x + m_extents.left;
      if (px < 0 || px >= picture.width) continue;
      const std::uint8_t* rgb = picture.at(px, py);
      row[x] = std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
    }
  }
}

void Win32TableWindow::Paint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(m_window, &paint);
  if (m_pixels.empty()) {
    // Not yet fitted to the frame: Create paints again once it is.
    EndPaint(m_window, &paint);
    return;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = m_clientWidth;
  info.bmiHeader.biHeight = -m_clientHeight;  // negative: rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(m_clientWidth), static_cast<DWORD>(m_clientHeight),
                    0, 0, 0, static_cast<UINT>(m_clientHeight), m_pixels.data(), &info,
                    DIB_RGB_COLORS);
  EndPaint(m_window, &paint);
}

}  // namespace

std::unique_ptr<TableWindow> openTableWindow(const std::string& title, int x, int y, CardLook look,
                                             std::string& error) {
  auto window = std::make_unique<Win32TableWindow>(look);
  if (!window->Create(title, x, y, error)) return nullptr;
  return window;
}

}  // namespace tablesim
