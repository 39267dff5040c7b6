// A small Win32 stand-in for a poker client's table window, for the Win32 platform tests: a
// titled top-level window whose client area shows a known picture, a decoy child, and a
// "RICHEDIT" child whose text grows line by line. It writes what it shows to a report file.
//
//   win32-table-client [--title TEXT] [--at X Y | --client-at X Y] [--size W H]
//                      [--text-file FILE] [--lines FILE] [--interval MS]
//                      [--report FILE] [--lifetime MS]
//
// --at places the window's outer top-left corner, --client-at its client area's; --size is
// the client area's size. --text-file sets the chat's first text as is; --lines appends the
// file's lines one every --interval milliseconds, each followed by "\r\n". The report is
// rewritten whole (through a temporary file) after the window is ready and after each line.
// The program ends when its window is closed, or after --lifetime milliseconds.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/tests/win32_table_pattern.h"
#include "tools/win32-chat/chat_control.h"

namespace {

constexpr char kWindowClass[] = "FoldwatchWin32TableClient";
constexpr UINT_PTR kLineTimer = 1;
constexpr UINT_PTR kLifetimeTimer = 2;
// The children sit at the right of the client area, leaving the left part to the picture.
constexpr int kChildWidth = 300;
constexpr int kChildMargin = 10;
constexpr int kDecoyHeight = 24;

struct Options {
  std::string title = "Table 12 - Hold'em - Limit";
  std::optional<POINT> at;
  std::optional<POINT> clientAt;
  int clientWidth = 640;
  int clientHeight = 400;
  std::string textFile;
  std::string linesFile;
  UINT intervalMs = 50;
  std::string reportFile;
  UINT lifetimeMs = 120000;
};

struct Client {
  Options options;
  HWND window = nullptr;
  HWND decoy = nullptr;
  std::string decoyClass;
  HWND chat = nullptr;
  std::vector<std::string> lines;
  std::size_t linesShown = 0;
  std::vector<std::uint32_t> picture;  // the client area, 32-bit rows from the top
};

Client theClient;

bool readFile(const std::string& path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The file's lines, cut at "\n" with a "\r" before it dropped; no empty last line.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool parseInt(const char* text, int& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0') return false;
  value = static_cast<int>(parsed);
  return true;
}

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    const int left = argc - i - 1;
    int a = 0;
    int b = 0;
    if (name == "--title" && left >= 1) {
      options.title = argv[++i];
    } else if ((name == "--at" || name == "--client-at" || name == "--size") && left >= 2) {
      if (!parseInt(argv[i + 1], a) || !parseInt(argv[i + 2], b)) return false;
      i += 2;
      if (name == "--at") {
        options.at = POINT{a, b};
      } else if (name == "--client-at") {
        options.clientAt = POINT{a, b};
      } else {
        if (a <= 0 || b <= 0) return false;
        options.clientWidth = a;
        options.clientHeight = b;
      }
    } else if ((name == "--interval" || name == "--lifetime") && left >= 1) {
      if (!parseInt(argv[++i], a) || a <= 0) return false;
      (name == "--interval" ? options.intervalMs : options.lifetimeMs) = static_cast<UINT>(a);
    } else if (name == "--text-file" && left >= 1) {
      options.textFile = argv[++i];
    } else if (name == "--lines" && left >= 1) {
      options.linesFile = argv[++i];
    } else if (name == "--report" && left >= 1) {
      options.reportFile = argv[++i];
    } else {
      return false;
    }
  }
  return true;
}

unsigned long long handleValue(HWND hwnd) {
  return static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(hwnd));
}

std::string rectText(const RECT& rect) {
  return std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
         std::to_string(rect.right) + " " + std::to_string(rect.bottom);
}

// One "key values" line per fact, in screen coordinates; replaced whole, so a reader never
// sees half a report.
void writeReport(const Client& client) {
  if (client.options.reportFile.empty()) return;
  RECT windowRect{};
  GetWindowRect(client.window, &windowRect);
  POINT origin{0, 0};
  ClientToScreen(client.window, &origin);
  const RECT clientRect{origin.x, origin.y, origin.x + client.options.clientWidth,
                        origin.y + client.options.clientHeight};
  RECT decoyRect{};
  GetWindowRect(client.decoy, &decoyRect);
  RECT chatRect{};
  GetWindowRect(client.chat, &chatRect);

  std::ostringstream report;
  report << "window " << handleValue(client.window) << "\n"
         << "window-rect " << rectText(windowRect) << "\n"
         << "client-rect " << rectText(clientRect) << "\n"
         << "decoy " << handleValue(client.decoy) << " " << client.decoyClass << "\n"
         << "decoy-rect " << rectText(decoyRect) << "\n"
         << "chat " << handleValue(client.chat) << "\n"
         << "chat-rect " << rectText(chatRect) << "\n"
         << "lines-shown " << client.linesShown << "\n";
  const std::string temporary = client.options.reportFile + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << report.str();
    if (!out) return;
  }
  MoveFileExA(temporary.c_str(), client.options.reportFile.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void appendLine(Client& client, const std::string& line) {
  winchat::appendText(client.chat, line + "\r\n");
}

void paint(Client& client, HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  const int width = client.options.clientWidth;
  const int height = client.options.clientHeight;
  if (client.picture.empty()) {
    client.picture.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const auto rgb = tableclient::patternColour(x, y);
        client.picture[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)] =
            std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
      }
    }
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                    static_cast<UINT>(height), client.picture.data(), &info, DIB_RGB_COLORS);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Client& client = theClient;
  switch (message) {
    case WM_ERASEBKGND: return 1;  // the picture covers everything
    case WM_PAINT: paint(client, hwnd); return 0;
    case WM_TIMER:
      if (wParam == kLineTimer) {
        if (client.linesShown < client.lines.size()) {
          appendLine(client, client.lines[client.linesShown]);
          ++client.linesShown;
          writeReport(client);
        }
        if (client.linesShown == client.lines.size()) KillTimer(hwnd, kLineTimer);
      } else if (wParam == kLifetimeTimer) {
        DestroyWindow(hwnd);
      }
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

bool createWindows(Client& client, HINSTANCE instance) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassA(&windowClass)) return false;

  const Options& options = client.options;
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT outer{0, 0, options.clientWidth, options.clientHeight};
  AdjustWindowRect(&outer, style, FALSE);
  const POINT at = options.at.value_or(POINT{100, 100});
  client.window = CreateWindowExA(0, kWindowClass, options.title.c_str(), style, at.x, at.y,
                                  outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                  nullptr, instance, nullptr);
  if (!client.window) return false;

  // The frame's size is the system's; measure it and make the client area what was asked.
  RECT clientRect{};
  GetClientRect(client.window, &clientRect);
  RECT windowRect{};
  GetWindowRect(client.window, &windowRect);
  POINT origin{0, 0};
  ClientToScreen(client.window, &origin);
  const int frameWidth = (windowRect.right - windowRect.left) - clientRect.right;
  const int frameHeight = (windowRect.bottom - windowRect.top) - clientRect.bottom;
  int x = windowRect.left;
  int y = windowRect.top;
  if (options.clientAt) {
    x = options.clientAt->x - (origin.x - windowRect.left);
    y = options.clientAt->y - (origin.y - windowRect.top);
  }
  SetWindowPos(client.window, nullptr, x, y, options.clientWidth + frameWidth,
               options.clientHeight + frameHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(client.window, SW_SHOWNORMAL);
  UpdateWindow(client.window);

  // The decoy first, so a search that took any child would find it: a rich edit control too,
  // but of another class.
  const int childLeft = options.clientWidth - kChildWidth - kChildMargin;
  if (!winchat::loadRichEdit()) return false;
  for (const char* decoyClass : {"RichEdit20A", "EDIT"}) {
    client.decoy =
        CreateWindowExA(0, decoyClass, "decoy", WS_CHILD | WS_VISIBLE, childLeft, kChildMargin,
                        kChildWidth, kDecoyHeight, client.window, nullptr, instance, nullptr);
    if (client.decoy) {
      client.decoyClass = decoyClass;
      break;
    }
  }
  if (!client.decoy) return false;

  const int chatTop = 2 * kChildMargin + kDecoyHeight;
  client.chat = winchat::createChatControl(client.window, childLeft, chatTop, kChildWidth,
                                           options.clientHeight - chatTop - kChildMargin);
  return client.chat != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  Client& client = theClient;
  if (!parseOptions(argc, argv, client.options)) {
    std::fprintf(stderr,
                 "usage: win32-table-client [--title TEXT] [--at X Y | --client-at X Y] "
                 "[--size W H] [--text-file FILE] [--lines FILE] [--interval MS] "
                 "[--report FILE] [--lifetime MS]\n");
    return 2;
  }
  std::string text;
  if (!client.options.textFile.empty() && !readFile(client.options.textFile, text)) {
    std::fprintf(stderr, "win32-table-client: cannot read %s\n", client.options.textFile.c_str());
    return 1;
  }
  std::string script;
  if (!client.options.linesFile.empty() && !readFile(client.options.linesFile, script)) {
    std::fprintf(stderr, "win32-table-client: cannot read %s\n", client.options.linesFile.c_str());
    return 1;
  }
  client.lines = splitLines(script);

  if (!createWindows(client, GetModuleHandleA(nullptr))) {
    std::fprintf(stderr, "win32-table-client: cannot create the windows (error %lu)\n",
                 GetLastError());
    return 1;
  }
  if (!text.empty())
    SendMessageA(client.chat, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  writeReport(client);
  if (!client.lines.empty())
    SetTimer(client.window, kLineTimer, client.options.intervalMs, nullptr);
  SetTimer(client.window, kLifetimeTimer, client.options.lifetimeMs, nullptr);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
