// Copying the root window's pixels: through a shared-memory segment (the MIT-SHM extension)
// when the server can attach one, else through XGetImage.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>

#include "platform/rgb_image.h"
#include "platform/windows.h"

namespace platform::x11 {

// How a capture reads the server's pixels.
enum class CaptureMethod {
  kAutomatic,  // XShm where the server can attach our segment, else XGetImage
  kGetImage,   // always XGetImage
};

// The XShm state of one connection: whether the server can attach our segments (found out
// on the first capture), and the segment kept from one capture to the next.
struct CaptureState {
  enum class Shm { kUntried, kUsable, kUnusable };
  Shm shm = Shm::kUntried;
  XShmSegmentInfo segment{};
  std::size_t segmentBytes = 0;  // 0: no segment

  CaptureState() = default;
  CaptureState(const CaptureState&) = delete;
  CaptureState& operator=(const CaptureState&) = delete;
  // Detaches and frees the segment; call while `display` is still open. The XShm verdict is
  // forgotten too: a new connection may go to another server.
  void Release(Display* display);
};

// captureScreen with a chosen method; the benchmark compares the two.
platform::RgbImage captureScreenWith(const ScreenRect& rect, CaptureMethod method);

// Copies a ZPixmap image of a TrueColor or DirectColor visual into `out` with its top-left
// pixel at (x, y), each pixel's channels taken through the image's masks and scaled to 8 bits
// (a 5-bit channel's 31 becomes 255). false, with nothing written, when the image has no
// colour masks (a colour-mapped visual) or does not fit inside `out` there.
bool copyPixels(const XImage& image, platform::RgbImage& out, int x, int y);

}  // namespace platform::x11
