// What the test programs that drive real windows share: the event pump and the messages the
// toolkit logged.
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

// Makes the toolkit collect its error and warning messages instead of showing them in message
// boxes. Once, after the toolkit has started. GUI thread.
void CollectLoggedProblems();

// The messages collected since the last call. Any thread.
std::vector<std::string> TakeLoggedProblems();

}  // namespace guitest
