// The stamp of the newest calculation request, against which running analyses check
// whether they have been overtaken.
#pragma once

#include <atomic>
#include <cstdint>

namespace common {

// Millisecond-clock stamp of the most recently created calculation request; 0 at start.
// Written by whoever creates a request (GUI thread), read by the running analysis.
extern std::atomic<std::uint32_t> latestRequestStamp;

// True when a request newer than `requestStamp` exists (unsigned comparison, as the stamps
// are). Any thread.
inline bool isSuperseded(std::uint32_t requestStamp) {
  return latestRequestStamp.load(std::memory_order_relaxed) > requestStamp;
}

}  // namespace common
