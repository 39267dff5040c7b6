// Speed of the screen captures the card scanner makes once a second: the hole cards of a seat
// and the board, each through XShm and through XGetImage. Needs an X server: without $DISPLAY
// the program starts itself again on a private virtual one (scripts/run-under-xvfb).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/windows.h"
#include "platform/x11/screen_capture.h"
#include "watch/card_scan.h"

namespace {

using platform::x11::CaptureMethod;

// Where a table window's outer rectangle might begin on the screen.
constexpr int kWindowLeft = 100;
constexpr int kWindowTop = 80;

void capture(benchmark::State& state, const watch::Region& region, CaptureMethod method) {
  const platform::ScreenRect rect{kWindowLeft + region.x1, kWindowTop + region.y1,
                                  kWindowLeft + region.x2, kWindowTop + region.y2};
  // The first capture connects and, for XShm, sets up the shared segment.
  if (platform::x11::captureScreenWith(rect, method).empty()) {
    state.SkipWithError("nothing captured: no X server?");
    return;
  }
  for (auto _ : state) {
    const platform::RgbImage image = platform::x11::captureScreenWith(rect, method);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.counters["pixels"] = region.width() * region.height();
}

// Seat 1's rectangle is the largest of the ten (56 x 50).
BENCHMARK_CAPTURE(capture, SeatXShm, watch::seatHoleRegions[0], CaptureMethod::kAutomatic)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(capture, SeatXGetImage, watch::seatHoleRegions[0], CaptureMethod::kGetImage)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(capture, BoardXShm, watch::boardRegion, CaptureMethod::kAutomatic)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(capture, BoardXGetImage, watch::boardRegion, CaptureMethod::kGetImage)
    ->Unit(benchmark::kMicrosecond);

// Starts this program again under scripts/run-under-xvfb, with the same arguments.
int rerunUnderXvfb(int argc, char** argv) {
  if (std::getenv("FOLDWATCH_CAPTURE_BENCH_RERUN") != nullptr) {
    std::fprintf(stderr, "capture_bench: still no $DISPLAY under %s\n", FOLDWATCH_RUN_UNDER_XVFB);
    return 1;
  }
  setenv("FOLDWATCH_CAPTURE_BENCH_RERUN", "1", 1);
  std::vector<char*> arguments = {const_cast<char*>(FOLDWATCH_RUN_UNDER_XVFB),
                                  const_cast<char*>("/proc/self/exe")};
  std::string self(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length > 0) {
    self.resize(static_cast<std::size_t>(length));
    arguments[1] = self.data();
  }
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  arguments.push_back(nullptr);
  std::fprintf(stderr, "capture_bench: no $DISPLAY, running on a virtual X server\n");
  execv(FOLDWATCH_RUN_UNDER_XVFB, arguments.data());
  std::perror("capture_bench: " FOLDWATCH_RUN_UNDER_XVFB);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return rerunUnderXvfb(argc, argv);
  benchmark::AddCustomContext("display", display);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
