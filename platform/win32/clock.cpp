// Windows: the millisecond clock is the multimedia timer's count since system start.
#include "platform/clock.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <mmsystem.h>  // needs windows.h first

namespace platform {

std::uint32_t millisecondClock() { return static_cast<std::uint32_t>(timeGetTime()); }

}  // namespace platform
