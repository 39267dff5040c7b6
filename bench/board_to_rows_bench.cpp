// From a board card appearing on the simulated table to the last result row on screen: the
// real frame in this program, table-sim dealing random hands beside it, seat 1 watched. Each
// iteration waits for table-sim's next board card (its report line is written just before
// the card is drawn) and stops the clock once the card is in its slot, every calculation run
// has ended and the list is painted. The scanner looks once a second, so the figure is about
// half a second of waiting for the next tick plus the scan and the run.
// Needs an X display and the build's table-sim (make bench provides both).
#include <benchmark/benchmark.h>
#include <wx/combobox.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/calculation_thread.h"
#include "app/main_frame.h"
#include "app/results_list.h"
#include "bench/frame_bench.h"
#include "cards/card.h"
#include "table/canvas.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct BoardCard {
  int index = -1;  // 0..4
  int rank = 0;
  int suit = 0;
};

// The last "board" line of the report and how many there are so far.
std::pair<int, BoardCard> lastBoardCard(const fs::path& report) {
  std::ifstream in(report);
  int count = 0;
  BoardCard card;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string time, kind, text;
    int index = 0;
    if (!(words >> time >> kind) || kind != "board" || !(words >> index >> text)) continue;
    if (text.size() != 2) continue;
    ++count;
    card.index = index;
    card.rank = static_cast<int>(cards::kRankChars.find(text[0])) + 2;
    card.suit = static_cast<int>(std::string("cdhs").find(text[1]));
  }
  return {count, card};
}

fs::path gReport;

void BM_BoardCardToLastRow(benchmark::State& state) {
  table::MyCanvas* canvas = table::TheCanvas();
  app::ResultsList* list = app::GetResultsList();
  for (auto _ : state) {
    const int seen = lastBoardCard(gReport).first;
    BoardCard card;
    Clock::time_point shown;
    framebench::pumpUntil([&] {
      const auto [count, last] = lastBoardCard(gReport);
      if (count <= seen) return false;
      card = last;
      shown = Clock::now();
      return true;
    });
    framebench::pumpUntil([&] {
      return canvas->State().Card(2 + card.index) == common::CanvasCard{card.rank, card.suit} &&
             app::CalculationsInProgress() == 0;
    });
    list->Update();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - shown).count());
  }
}
BENCHMARK(BM_BoardCardToLastRow)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  char pattern[] = "/tmp/foldwatch-board-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 2;
  const fs::path work = pattern;
  setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (work / "cache").c_str(), 1);
  setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  gReport = work / "table.log";

  // table-sim dealing random hands, its report to a file.
  std::string program = (fs::path(FOLDWATCH_BUILD_DIR) / "tools/table-sim/table-sim").string();
  std::string randomFlag = "--random", reportFlag = "--report";
  std::vector<char*> args = {program.data(), randomFlag.data(), reportFlag.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, gReport.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t table = 0;
  if (posix_spawn(&table, program.c_str(), &actions, nullptr, args.data(), environ) != 0) {
    std::fprintf(stderr, "board_to_rows_bench: cannot start %s\n", program.c_str());
    return 2;
  }

  const auto stopTable = [&] {
    kill(table, SIGTERM);
    waitpid(table, nullptr, 0);
    std::error_code error;
    fs::remove_all(work, error);
    if (error)
      std::fprintf(stderr, "warning: %s was not removed: %s\n", work.c_str(),
                   error.message().c_str());
  };
  // Seat 1 (a measurement, not a user: the seat box is set directly).
  const int status = framebench::runWithFrame(
      argc, argv,
      [](app::MainFrame& frame) {
        if (auto* seat = wxDynamicCast(frame.FindWindow(app::ID_SEAT_CHOICE), wxComboBox)) {
          seat->SetSelection(0);
        }
      },
      stopTable);
  stopTable();  // reached only when the toolkit could not start
  return status;
}
