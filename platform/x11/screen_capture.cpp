#include "platform/x11/screen_capture.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>

#include "platform/x11/display_connection.h"

namespace platform::x11 {
namespace {

// X coordinates are 16-bit, so no screen is larger than this on a side; and a capture of more
// pixels than this (192 MB of RGB) is refused rather than risked.
constexpr long long kMaxSide = 32767;
constexpr long long kMaxPixels = 1LL << 26;

// One colour channel of a pixel value, found through its mask and scaled to 0..255.
class Channel {
 public:
  explicit Channel(unsigned long mask)
      : m_mask(mask), m_shift(std::countr_zero(mask)), m_bits(std::popcount(mask)) {}
  std::uint8_t operator()(unsigned long pixel) const {
    const unsigned long value = (pixel & m_mask) >> m_shift;
    if (m_bits >= 8) return static_cast<std::uint8_t>(value >> (m_bits - 8));
    // Fewer bits: the channel's full value maps to 255, the rest in proportion (rounded).
    const unsigned long full = (1ul << m_bits) - 1;
    return static_cast<std::uint8_t>((value * 255 + full / 2) / full);
  }

 private:
  unsigned long m_mask;
  int m_shift;
  int m_bits;
};

bool isPlainBgrx(const XImage& image) {
  return image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xff0000 &&
         image.green_mask == 0xff00 && image.blue_mask == 0xff;
}

// The server-side part of the intersection of the requested rectangle with the screen.
struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A new shared segment of `bytes` bytes attached by the server, or false when the server
// cannot attach it (a remote connection, or no shared memory). The segment is marked for
// removal at once, so that it goes away with the last process that has it attached, even if
// this one is killed.
bool attachSegment(const DisplayConnection::Session& session, CaptureState& state,
                   std::size_t bytes) {
  XShmSegmentInfo& segment = state.segment;
  segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment.shmid < 0) return false;
  void* address = shmat(segment.shmid, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(segment.shmid, IPC_RMID, nullptr);
    return false;
  }
  segment.shmaddr = static_cast<char*>(address);
  segment.readOnly = False;
  // The attach request has no reply; an error (BadAccess from a server on another machine)
  // shows only in our handler's count, after a round trip.
  const unsigned long errorsBefore = session.errorCount();
  const bool sent = XShmAttach(session.display(), &segment) != 0;
  XSync(session.display(), False);
  shmctl(segment.shmid, IPC_RMID, nullptr);
  if (!sent || session.errorCount() != errorsBefore) {
    shmdt(segment.shmaddr);
    segment = XShmSegmentInfo{};
    return false;
  }
  state.segmentBytes = bytes;
  return true;
}

// Reads `area` of the root window through the shared segment into `out` at (outX, outY).
// false when XShm cannot be used (then the caller reads with XGetImage).
bool readWithShm(const DisplayConnection::Session& session, const Area& area,
                 platform::RgbImage& out, int outX, int outY) {
  CaptureState& state = session.capture();
  Display* display = session.display();
  if (state.shm == CaptureState::Shm::kUnusable) return false;
  if (state.shm == CaptureState::Shm::kUntried && !XShmQueryExtension(display)) {
    state.shm = CaptureState::Shm::kUnusable;
    return false;
  }
  const int screen = DefaultScreen(display);
  XImage* image = XShmCreateImage(display, DefaultVisual(display, screen),
                                  static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap,
                                  nullptr, &state.segment, static_cast<unsigned>(area.width),
                                  static_cast<unsigned>(area.height));
  if (image == nullptr) return false;
  const std::size_t bytes =
      static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(area.height);
  // The segment only grows: the seat and board captures alternate, and the larger one then
  // serves both.
  if (bytes > state.segmentBytes) {
    state.Release(display);
    if (!attachSegment(session, state, bytes)) {
      state.shm = CaptureState::Shm::kUnusable;
      XDestroyImage(image);
      return false;
    }
  }
  state.shm = CaptureState::Shm::kUsable;
  image->data = state.segment.shmaddr;
  const bool read = XShmGetImage(display, session.root(), image, area.x, area.y, AllPlanes) != 0;
  const bool copied = read && copyPixels(*image, out, outX, outY);
  // The pixels and the segment record are the segment's, not the image's to free.
  image->data = nullptr;
  image->obdata = nullptr;
  XDestroyImage(image);
  if (!read) {
    // The attach failed unnoticed (another error handler took its error) or the segment was
    // lost: XGetImage from now on.
    state.Release(display);
    state.shm = CaptureState::Shm::kUnusable;
  }
  return copied;
}

bool readWithGetImage(const DisplayConnection::Session& session, const Area& area,
                      platform::RgbImage& out, int outX, int outY) {
  XImage* image = XGetImage(session.display(), session.root(), area.x, area.y,
                            static_cast<unsigned>(area.width), static_cast<unsigned>(area.height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  const bool copied = copyPixels(*image, out, outX, outY);
  XDestroyImage(image);
  return copied;
}

}  // namespace

void CaptureState::Release(Display* display) {
  if (segmentBytes != 0) {
    XShmDetach(display, &segment);
    shmdt(segment.shmaddr);
    segment = XShmSegmentInfo{};
    segmentBytes = 0;
  }
  shm = Shm::kUntried;
}

bool copyPixels(const XImage& image, platform::RgbImage& out, int x, int y) {
  if (image.format != ZPixmap || image.red_mask == 0 || image.green_mask == 0 ||
      image.blue_mask == 0) {
    return false;
  }
  if (x < 0 || y < 0 || image.width < 0 || image.height < 0 || image.width > out.width - x ||
      image.height > out.height - y) {
    return false;
  }
  if (isPlainBgrx(image)) {
    // The common case (24-bit depth in 32-bit pixels, least significant byte first): bytes
    // blue, green, red, unused.
    for (int row = 0; row < image.height; ++row) {
      const auto* source = reinterpret_cast<const std::uint8_t*>(image.data) +
                           static_cast<std::size_t>(row) * image.bytes_per_line;
      std::uint8_t* target = out.at(x, y + row);
      for (int column = 0; column < image.width; ++column, source += 4, target += 3) {
        target[0] = source[2];
        target[1] = source[1];
        target[2] = source[0];
      }
    }
    return true;
  }
  const Channel red(image.red_mask);
  const Channel green(image.green_mask);
  const Channel blue(image.blue_mask);
  // XGetPixel knows every pixel size and byte order; it takes a non-const image only because
  // Xlib's image functions are declared so.
  auto* readable = const_cast<XImage*>(&image);
  for (int row = 0; row < image.height; ++row) {
    std::uint8_t* target = out.at(x, y + row);
    for (int column = 0; column < image.width; ++column, target += 3) {
      const unsigned long pixel = XGetPixel(readable, column, row);
      target[0] = red(pixel);
      target[1] = green(pixel);
      target[2] = blue(pixel);
    }
  }
  return true;
}

platform::RgbImage captureScreenWith(const ScreenRect& rect, CaptureMethod method) {
  // In 64 bits: right - left of two ints may not fit in one.
  const long long width = static_cast<long long>(rect.right) - rect.left;
  const long long height = static_cast<long long>(rect.bottom) - rect.top;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
      width * height > kMaxPixels) {
    return {};
  }
  auto session = displayConnection().Lock(DisplayConnection::Events::kLeave);
  if (!session) return {};

  Window root = None;
  int rootX = 0;
  int rootY = 0;
  unsigned screenWidth = 0;
  unsigned screenHeight = 0;
  unsigned border = 0;
  unsigned depth = 0;
  if (!XGetGeometry(session->display(), session->root(), &root, &rootX, &rootY, &screenWidth,
                    &screenHeight, &border, &depth)) {
    return {};
  }

  platform::RgbImage image;
  try {
    image = platform::RgbImage(static_cast<int>(width), static_cast<int>(height));  // black
  } catch (const std::bad_alloc&) {
    return {};
  }
  // The part on the screen is read into its own place; the rest stays black.
  const long long left = std::max<long long>(rect.left, 0);
  const long long top = std::max<long long>(rect.top, 0);
  const long long right = std::min<long long>(rect.right, screenWidth);
  const long long bottom = std::min<long long>(rect.bottom, screenHeight);
  if (left >= right || top >= bottom) return image;
  const Area area{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                  static_cast<int>(bottom - top)};
  const int outX = static_cast<int>(left - rect.left);
  const int outY = static_cast<int>(top - rect.top);
  const bool read =
      (method == CaptureMethod::kAutomatic && readWithShm(*session, area, image, outX, outY)) ||
      readWithGetImage(*session, area, image, outX, outY);
  if (!read) return {};
  return image;
}

}  // namespace platform::x11

namespace platform {

platform::RgbImage captureScreen(const ScreenRect& rect) {
  return x11::captureScreenWith(rect, x11::CaptureMethod::kAutomatic);
}

}  // namespace platform
