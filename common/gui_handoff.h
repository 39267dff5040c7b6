// Running work on the GUI thread from a worker: the one hand-off between them.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace common {

// Runs `work` on the GUI thread and waits until it has run. On the GUI thread itself it runs
// at once. A worker's wait also ends when shutdown is requested: the call then returns false
// and `work` never runs (once it has started it is waited for, so whatever it refers to is
// still alive while it runs). Returns false without running anything when there is no
// application object. Never call it while holding a lock that a GUI handler takes.
// Any thread.
bool runOnGuiThread(std::function<void()> work);

// runOnGuiThread for work with a result; std::nullopt when the call returned false.
template <typename Work, typename Result = std::invoke_result_t<Work&>>
requires(!std::is_void_v<Result>) std::optional<Result> callOnGuiThread(Work work) {
  std::optional<Result> result;
  if (!runOnGuiThread([&] { result.emplace(work()); })) return std::nullopt;
  return result;
}

}  // namespace common
