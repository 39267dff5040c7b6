/*
 * Storage for the shared newest-request stamp, 0 until the first request.
 */
#include "common/request_stamp.h"

namespace common {

std::atomic<std::uint32_t> latestRequestStamp{0};

}  // namespace common
