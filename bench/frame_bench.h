// What the benchmarks of the real frame share: an event pump that notices a condition within a
// millisecond, and a main that opens the frame as the program's start-up does and runs the
// benchmarks beside it.
#pragma once

#include <functional>

namespace app {
class MainFrame;
}

namespace framebench {

// Dispatches the toolkit's events until `done()` holds, waiting at most 1 ms between checks
// (a condition that turns true without an event, such as a run's end, is seen at once).
void pumpUntil(const std::function<bool()>& done);

// Starts the toolkit, opens the main frame (app::StartUp), calls `prepare` with it, runs the
// benchmarks named on the command line, ends the frame's workers, calls `finish` and ends the
// process with status 0 (destroying the frame would end it with status 1). Returns 2 when the
// toolkit cannot start.
int runWithFrame(int argc, char** argv, const std::function<void(app::MainFrame&)>& prepare = {},
                 const std::function<void()>& finish = {});

}  // namespace framebench
