// What the GUI tests share: the event pump and the messages the toolkit logged.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace guitest {

// Processes GUI events until `done()` holds or `timeout` passes; returns done(). Blocks in
// the event loop between checks rather than sleeping. GUI thread.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Error and warning messages the toolkit logged since the last call (they are collected
// instead of being shown in message boxes). GUI thread.
std::vector<std::string> TakeLoggedProblems();

}  // namespace guitest
