/*
 * Defines the shared watched-window handle, which starts as kNoWindow.
 */
#include "watch/watched_window.h"

namespace watch {

std::atomic<platform::WindowHandle> watchedWindow{platform::kNoWindow};

}  // namespace watch
