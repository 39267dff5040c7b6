#include "platform/debug_output.h"

#include <mutex>
#include <utility>

#include "platform/system_debug_output.h"

namespace platform {
namespace {

// Process-wide: lines come from any thread and a capture diverts all of them.
std::mutex& outputLock() {
  static std::mutex lock;
  return lock;
}

std::function<void(std::string_view)>& currentSink() {
  static std::function<void(std::string_view)> sink;
  return sink;
}

}  // namespace

void debugOutput(std::string_view line) {
  // One lock around both paths, so a line is never split or interleaved with another and a
  // capture sees every line written after its constructor returns.
  std::lock_guard guard(outputLock());
  if (const auto& sink = currentSink()) {
    sink(line);
  } else {
    writeSystemDebugOutput(line);
  }
}

DebugCapture::DebugCapture(std::function<void(std::string_view)> sink) {
  std::lock_guard guard(outputLock());
  m_previousSink = std::exchange(currentSink(), std::move(sink));
}

DebugCapture::~DebugCapture() {
  std::lock_guard guard(outputLock());
  currentSink() = std::move(m_previousSink);
}

}  // namespace platform
