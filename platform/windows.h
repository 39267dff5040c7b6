// Top-level windows, their child controls and the screen's pixels: what the table watchers
// need to find the poker client's table, read its dealer chat and look at its cards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/rgb_image.h"

namespace platform {

// A window of the system: an X11 window id or a Win32 HWND, widened to 64 bits. 0 = none.
// On X11, which reuses ids, the high 32 bits tell apart the windows that have had one id (the
// low 32 bits): the count of them this process has seen destroyed (see isWindow). A plain
// window id is the handle of the first window of that id seen here.
using WindowHandle = std::uint64_t;
inline constexpr WindowHandle kNoWindow = 0;

// A rectangle in screen pixels: left/top inclusive, right/bottom exclusive (Win32's RECT).
struct ScreenRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const ScreenRect&) const = default;
};

// One top-level window as the system enumerates it. The title is the window's text as the
// system gives it (UTF-8 on X11, the ANSI code page on Windows), cut to `maxTitleBytes` - 1
// bytes when longer (on X11 to fewer when that would split a UTF-8 character).
struct TopLevelWindow {
  WindowHandle handle = kNoWindow;
  std::string title;
};

// Every top-level window in the system's enumeration order (X11: _NET_CLIENT_LIST under a
// window manager, else the root's mapped children in stacking order; Windows: EnumWindows).
// Titles are read into a buffer of `maxTitleBytes` bytes, so at most maxTitleBytes - 1 bytes
// of each are kept. Empty when the display cannot be reached. Any thread.
std::vector<TopLevelWindow> enumerateTopLevelWindows(std::size_t maxTitleBytes = 1024);

// True when `window` names a window that exists now, and (X11, which reuses ids) that it is
// still the window this process first saw under that handle: once a window seen here has been
// destroyed, its handle is not taken for a live window again, even when a new window gets
// its id (that window is enumerated with another handle). False for kNoWindow. Any thread.
bool isWindow(WindowHandle window);

// The title of `window`, cut to maxTitleBytes - 1 bytes; empty when the window has gone or
// for kNoWindow. Any thread.
std::string windowTitle(WindowHandle window, std::size_t maxTitleBytes = 2048);

// The window's class name (X11: WM_CLASS's class part; Windows: GetClassName, at most 255
// bytes); empty when the window has gone, has none, or for kNoWindow. Any thread.
std::string windowClass(WindowHandle window);

// The window's outer rectangle (frame included) in screen coordinates; nullopt when the
// window has gone or its geometry cannot be read. Any thread.
std::optional<ScreenRect> windowRect(WindowHandle window);

// The first direct child of `parent` whose window class is `className` (case-sensitive on
// X11 against WM_CLASS's class part; as FindWindowEx on Windows); with parent kNoWindow, the
// first such top-level window. kNoWindow when there is none. Any thread.
WindowHandle findChildByClass(WindowHandle parent, const std::string& className);

// The length in bytes of a control's text (the get-text-length message); 0 when the control
// has gone. Any thread; on Windows the control's own thread answers, and a control whose
// thread does not answer within 2 s counts as gone (here and in controlText).
std::size_t controlTextLength(WindowHandle control);

// Copies a control's text into `buffer` (the get-text message): at most bufferSize - 1 bytes
// and a terminating NUL, never past the buffer; an empty text (just the NUL) when the
// control has gone. Returns the number of bytes copied, NUL excluded. Writes nothing when
// bufferSize is 0. Any thread.
std::size_t controlText(WindowHandle control, char* buffer, std::size_t bufferSize);

// The pixels of `rect` on the screen, an image of exactly rect's size whose pixel (0, 0) is
// the screen's (rect.left, rect.top). The parts of the rectangle that lie off the screen are
// black, never shifted. Empty when nothing can be read (no display, an empty or inverted
// rectangle). Any thread.
platform::RgbImage captureScreen(const ScreenRect& rect);

}  // namespace platform
