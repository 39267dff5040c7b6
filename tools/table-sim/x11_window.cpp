#include "tools/table-sim/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "tools/table-sim/console.h"

namespace tablesim {

namespace {

// The chat strip shows this many of the last lines at most; the property holds them all.
constexpr std::size_t kChatLinesKept = 64;
constexpr int kChatMargin = 4;

constexpr int kMapTimeoutMs = 5000;
// openbox answers a frame-extents request and sets the property on mapping within a few
// milliseconds; a window manager that never sets it must not hold the program up for long.
constexpr int kExtentsTimeoutMs = 2000;
constexpr int kExtentsRetryMs = 50;
constexpr int kPlaceTimeoutMs = 2000;

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// X errors (a window manager's window gone while we look at it) are not fatal here: the
// program sees the missing value and carries on.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// How to place an 8-bit channel into a pixel of a TrueColor visual with channel mask `mask`.
struct Channel {
  int shift = 0;
  int bits = 0;
};

Channel channelOf(unsigned long mask) {
  Channel c;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++c.shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++c.bits;
  }
  return c;
}

unsigned long place(std::uint8_t value, const Channel& c) {
  const unsigned long v = c.bits >= 8 ? static_cast<unsigned long>(value) << (c.bits - 8)
                                      : static_cast<unsigned long>(value) >> (8 - c.bits);
  return v << c.shift;
}

}  // namespace

std::unique_ptr<TableWindow> openTableWindow(const std::string& title, int x, int y, CardLook look,
                                             std::string& error) {
  return X11TableWindow::Open(title, x, y, look, error);
}

std::unique_ptr<X11TableWindow> X11TableWindow::Open(const std::string& title, int x, int y,
                                                     CardLook look, std::string& error) {
  std::unique_ptr<X11TableWindow> window(new X11TableWindow());
  window->m_look = look;
  if (!window->Create(title, x, y, error)) return nullptr;
  return window;
}

X11TableWindow::~X11TableWindow() {
  if (m_display == nullptr) return;
  if (m_image != nullptr) {
    m_image->data = nullptr;  // the bytes are m_imageBytes'
    XDestroyImage(m_image);
  }
  if (m_font != nullptr) XFreeFont(m_display, m_font);
  if (m_gc != nullptr) XFreeGC(m_display, m_gc);
  if (m_window != 0) XDestroyWindow(m_display, m_window);
  XCloseDisplay(m_display);
}

bool X11TableWindow::Create(const std::string& title, int x, int y, std::string& error) {
  m_display = XOpenDisplay(nullptr);
  if (m_display == nullptr) {
    error = "cannot open the X display (is DISPLAY set?)";
    return false;
  }
  XSetErrorHandler(ignoreError);
  const int screen = DefaultScreen(m_display);
  Visual* visual = DefaultVisual(m_display, screen);
  if (visual->c_class != TrueColor || DefaultDepth(m_display, screen) < 24) {
    error = "the display's default visual is not 24-bit TrueColor";
    return false;
  }
  const Window root = RootWindow(m_display, screen);
  m_wmProtocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
  m_wmDelete = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
  m_frameExtents = XInternAtom(m_display, "_NET_FRAME_EXTENTS", False);
  m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
  m_richText = XInternAtom(m_display, "_RICHEDIT_TEXT", False);

  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0;
  attributes.event_mask = ExposureMask | StructureNotifyMask | PropertyChangeMask;
  m_window = XCreateWindow(m_display, root, x, y, kWindowWidth, kWindowHeight, 0, CopyFromParent,
                           InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);

  // Titles: _NET_WM_NAME in UTF-8 for window managers and our watcher; WM_NAME as Latin-1
  // text when the title is ASCII, else in UTF-8 as most clients do.
  const auto* titleBytes = reinterpret_cast<const unsigned char*>(title.data());
  const int titleLength = static_cast<int>(title.size());
  const bool ascii =
      std::all_of(title.begin(), title.end(), [](char c) { return (c & 0x80) == 0; });
  XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_NAME", False), m_utf8, 8,
                  PropModeReplace, titleBytes, titleLength);
  XChangeProperty(m_display, m_window, XA_WM_NAME, ascii ? XA_STRING : m_utf8, 8, PropModeReplace,
                  titleBytes, titleLength);
  XClassHint windowClass{const_cast<char*>("table-sim"), const_cast<char*>("TableSim")};
  XSetClassHint(m_display, m_window, &windowClass);
  XSetWMProtocols(m_display, m_window, &m_wmDelete, 1);
  const long pid = getpid();
  XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL,
                  32, PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);

  m_gc = XCreateGC(m_display, m_window, 0, nullptr);
  m_font = XLoadQueryFont(m_display, "fixed");
  if (m_font != nullptr) XSetFont(m_display, m_gc, m_font->fid);

  // The chat control. Its place is fixed in picture coordinates; FitToExtents moves it.
  XSetWindowAttributes chatAttributes{};
  chatAttributes.background_pixel = WhitePixel(m_display, screen);
  chatAttributes.event_mask = ExposureMask;
  m_chat = XCreateWindow(m_display, m_window, kChatLeft, kChatTop, kChatRight - kChatLeft,
                         kChatBottom - kChatTop, 0, CopyFromParent, InputOutput, CopyFromParent,
                         CWBackPixel | CWEventMask, &chatAttributes);
  XClassHint chatClass{const_cast<char*>("RICHEDIT"), const_cast<char*>("RICHEDIT")};
  XSetClassHint(m_display, m_chat, &chatClass);
  XChangeProperty(m_display, m_chat, m_richText, m_utf8, 8, PropModeReplace, nullptr, 0);
  XMapWindow(m_display, m_chat);

  // Under a window manager ask for the frame before mapping, so that the window is mapped at
  // its final client size; the answer comes as the property on our window.
  const bool managed = HasWindowManager();
  if (managed) {
    // openbox names itself on the root a moment before it answers requests, and one sent
    // before then is lost: ask again every so often.
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = m_window;
    request.xclient.message_type = XInternAtom(m_display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    const std::int64_t end = nowMs() + kExtentsTimeoutMs;
    bool answered = false;
    while (!answered && nowMs() < end) {
      XSendEvent(m_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                 &request);
      answered = WaitFor(kExtentsRetryMs, [&](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.atom == m_frameExtents;
      });
    }
    ReadExtents();
  }

  // The position is the outer one: with NorthWest gravity a window manager puts the frame's
  // top-left corner at (x, y). USPosition makes it honour it instead of placing the window.
  XSizeHints hints{};
  hints.flags = USPosition | PPosition | PWinGravity;
  hints.x = x;
  hints.y = y;
  hints.win_gravity = NorthWestGravity;
  XSetWMNormalHints(m_display, m_window, &hints);
  FitToExtents();

  XMapWindow(m_display, m_window);
  if (!WaitFor(kMapTimeoutMs,
               [&](const XEvent& e) { return e.type == MapNotify && e.xmap.window == m_window; })) {
    error = "the window was not mapped within 5 s";
    return false;
  }
  m_mapped = true;
  if (managed) {
    // The frame may differ from the one promised (or the promise may not have come).
    const auto hasExtents = [&] {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0;
      unsigned long after = 0;
      unsigned char* data = nullptr;
      const bool present =
          XGetWindowProperty(m_display, m_window, m_frameExtents, 0, 4, False, XA_CARDINAL, &type,
                             &format, &count, &after, &data) == Success &&
          type == XA_CARDINAL && count == 4;
      if (data != nullptr) XFree(data);
      return present;
    };
    if (!hasExtents()) {
      WaitFor(kExtentsTimeoutMs, [&](const XEvent& e) {
        return e.type == PropertyNotify && e.xproperty.atom == m_frameExtents;
      });
    }
    const FrameExtents before = m_extents;
    ReadExtents();
    if (!(before == m_extents)) FitToExtents();
    // Some window managers place the frame where they like on mapping: move it once more, and
    // wait until the server reports it at the asked place.
    const std::int64_t end = nowMs() + kPlaceTimeoutMs;
    bool moved = false;
    while (!(outerPosition() == Point{x, y}) && nowMs() < end) {
      if (!moved && nowMs() + kPlaceTimeoutMs / 2 > end) {
        XMoveWindow(m_display, m_window, x, y);
        moved = true;
      }
      WaitFor(20, [](const XEvent&) { return false; });
    }
  }
  RenderPicture();
  PutPicture(0, 0, m_image->width, m_image->height);
  DrawChat();
  Sync();
  return true;
}

void X11TableWindow::WaitForEvents(int timeoutMs) {
  // Xlib may hold events already read from the connection, which poll cannot see.
  if (XPending(m_display) > 0) return;
  pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0},
                   {static_cast<int>(stopWaitable()), POLLIN, 0}};
  poll(fds, 2, timeoutMs < 0 ? -1 : timeoutMs);
}

bool X11TableWindow::WaitFor(int timeoutMs, const std::function<bool(const XEvent&)>& done) {
  const std::int64_t end = nowMs() + timeoutMs;
  while (true) {
    while (XPending(m_display) > 0) {
      XEvent event;
      XNextEvent(m_display, &event);
      Handle(event);
      if (done(event)) return true;
    }
    const std::int64_t left = end - nowMs();
    if (left <= 0) return false;
    pollfd p{ConnectionNumber(m_display), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left));
  }
}

bool X11TableWindow::HasWindowManager() {
  // EWMH: the root names a window that names itself in the same property.
  const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
  const auto supportingWindow = [&](Window w) -> Window {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(m_display, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
      found = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) XFree(data);
    return found;
  };
  const Window wm = supportingWindow(DefaultRootWindow(m_display));
  return wm != 0 && supportingWindow(wm) == wm;
}

void X11TableWindow::ReadExtents() {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  FrameExtents extents;
  if (XGetWindowProperty(m_display, m_window, m_frameExtents, 0, 4, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      type == XA_CARDINAL && format == 32 && count == 4) {
    // Format-32 properties come as longs.
    const auto* values = reinterpret_cast<const long*>(data);
    const auto sane = [](long v) { return static_cast<int>(std::clamp(v, 0L, 200L)); };
    extents = {sane(values[0]), sane(values[1]), sane(values[2]), sane(values[3])};
  }
  if (data != nullptr) XFree(data);
  m_extents = extents;
}

void X11TableWindow::FitToExtents() {
  const int width = std::max(1, kWindowWidth - m_extents.left - m_extents.right);
  const int height = std::max(1, kWindowHeight - m_extents.top - m_extents.bottom);
  XSizeHints hints{};
  long supplied = 0;
  XGetWMNormalHints(m_display, m_window, &hints, &supplied);
  hints.flags |= PSize | PMinSize | PMaxSize;
  hints.width = hints.min_width = hints.max_width = width;
  hints.height = hints.min_height = hints.max_height = height;
  XSetWMNormalHints(m_display, m_window, &hints);
  XResizeWindow(m_display, m_window, static_cast<unsigned>(width), static_cast<unsigned>(height));

  const int chatX = kChatLeft - m_extents.left;
  const int chatY = kChatTop - m_extents.top;
  const int chatWidth = std::max(1, std::min(kChatRight - m_extents.left, width) - chatX);
  const int chatHeight = std::max(1, std::min(kChatBottom - m_extents.top, height) - chatY);
  XMoveResizeWindow(m_display, m_chat, chatX, chatY, static_cast<unsigned>(chatWidth),
                    static_cast<unsigned>(chatHeight));

  if (m_image != nullptr) {
    m_image->data = nullptr;
    XDestroyImage(m_image);
  }
  const int screen = DefaultScreen(m_display);
  m_image =
      XCreateImage(m_display, DefaultVisual(m_display, screen),
                   static_cast<unsigned>(DefaultDepth(m_display, screen)), ZPixmap, 0, nullptr,
                   static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  m_imageBytes.assign(
      static_cast<std::size_t>(m_image->bytes_per_line) * static_cast<std::size_t>(height), 0);
  m_image->data = m_imageBytes.data();
  if (m_mapped) {
    RenderPicture();
    PutPicture(0, 0, width, height);
  }
}

void X11TableWindow::RenderPicture() {
  // Client pixel (x, y) shows picture pixel (x + left, y + top): the picture belongs to the
  // outer rectangle, part of which is the window manager's frame.
  const platform::RgbImage picture = renderTable(m_deal, m_look);
  const Channel red = channelOf(m_image->red_mask);
  const Channel green = channelOf(m_image->green_mask);
  const Channel blue = channelOf(m_image->blue_mask);
  for (int y = 0; y < m_image->height; ++y) {
    const int py = y + m_extents.top;
    for (int x = 0; x < m_image->width; ++x) {
      const int px = x + m_extents.left;
      unsigned long pixel = 0;
      if (px < picture.width && py < picture.height) {
        const std::uint8_t* rgb = picture.at(px, py);
        pixel = place(rgb[0], red) | place(rgb[1], green) | place(rgb[2], blue);
      }
      XPutPixel(m_image, x, y, pixel);
    }
  }
}

void X11TableWindow::PutPicture(int x, int y, int width, int height) {
  x = std::clamp(x, 0, m_image->width);
  y = std::clamp(y, 0, m_image->height);
  width = std::min(width, m_image->width - x);
  height = std::min(height, m_image->height - y);
  if (width <= 0 || height <= 0) return;
  XPutImage(m_display, m_window, m_gc, m_image, x, y, x, y, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
}

void X11TableWindow::ShowDeal(const Deal& deal) {
  m_deal = deal;
  RenderPicture();
  PutPicture(0, 0, m_image->width, m_image->height);
}

void X11TableWindow::AppendChat(std::string_view line) {
  if (!m_chatText.empty()) m_chatText += "\r\n";
  m_chatText += line;
  // The whole chat every time, as a chat control's text is read whole.
  XChangeProperty(m_display, m_chat, m_richText, m_utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(m_chatText.data()),
                  static_cast<int>(m_chatText.size()));
  m_chatLines.emplace_back(line);
  if (m_chatLines.size() > kChatLinesKept) {
    m_chatLines.erase(
        m_chatLines.begin(),
        m_chatLines.begin() + static_cast<std::ptrdiff_t>(m_chatLines.size() - kChatLinesKept));
  }
  DrawChat();
}

void X11TableWindow::DrawChat() {
  if (m_font == nullptr) return;  // no core font on this server: the property still holds all
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(m_display, m_chat, &attributes)) return;
  XClearWindow(m_display, m_chat);
  const int lineHeight = m_font->ascent + m_font->descent;
  const int fits = std::max(0, (attributes.height - 2 * kChatMargin) / lineHeight);
  const std::size_t shown = std::min(m_chatLines.size(), static_cast<std::size_t>(fits));
  XSetForeground(m_display, m_gc, BlackPixel(m_display, DefaultScreen(m_display)));
  int baseline = kChatMargin + m_font->ascent;
  for (std::size_t i = m_chatLines.size() - shown; i < m_chatLines.size(); ++i) {
    XDrawString(m_display, m_chat, m_gc, kChatMargin, baseline, m_chatLines[i].data(),
                static_cast<int>(m_chatLines[i].size()));
    baseline += lineHeight;
  }
}

void X11TableWindow::Sync() { XSync(m_display, False); }

Point X11TableWindow::outerPosition() const {
  int x = 0;
  int y = 0;
  Window child = 0;
  XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
  return {x - m_extents.left, y - m_extents.top};
}

void X11TableWindow::HandleEvents() {
  while (XPending(m_display) > 0) {
    XEvent event;
    XNextEvent(m_display, &event);
    Handle(event);
  }
}

void X11TableWindow::Handle(const XEvent& event) {
  switch (event.type) {
    case Expose:
      if (event.xexpose.window == m_window && m_image != nullptr) {
        PutPicture(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
      } else if (event.xexpose.window == m_chat && event.xexpose.count == 0) {
        DrawChat();
      }
      break;
    case ClientMessage:
      if (event.xclient.message_type == m_wmProtocols &&
          static_cast<Atom>(event.xclient.data.l[0]) == m_wmDelete) {
        m_closeRequested = true;
      }
      break;
    case PropertyNotify:
      // A new frame (another theme, a restarted window manager): keep the outer size and the
      // picture's place in it.
      if (m_mapped && event.xproperty.window == m_window &&
          event.xproperty.atom == m_frameExtents) {
        const FrameExtents before = m_extents;
        ReadExtents();
        if (!(before == m_extents)) FitToExtents();
      }
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window == m_window) m_closeRequested = true;
      break;
    default: break;
  }
}

}  // namespace tablesim
