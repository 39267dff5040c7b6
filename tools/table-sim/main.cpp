// table-sim: a poker client of our own for Foldwatch's tests and demo (see --help).
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/table-sim/console.h"
#include "tools/table-sim/options.h"
#include "tools/table-sim/player.h"
#include "tools/table-sim/random_dealer.h"
#include "tools/table-sim/scenario.h"
#include "tools/table-sim/table_window.h"

namespace {

using tablesim::StepKind;

// main constructs this first, so every report time counts from the program's start.
class Clock {
 public:
  std::int64_t ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 m_start)
        .count();
  }

 private:
  std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// The --report lines; nothing without --report.
class Reporter {
 public:
  explicit Reporter(bool on) : m_on(on) {}
  void Line(std::int64_t ms, const std::string& what) const {
    if (!m_on) return;
    std::printf("%" PRId64 " %s\n", ms, what.c_str());
    // Flushing after each line lets a reader on a pipe see each event as it happens, not when a
    // buffer fills.
    std::fflush(stdout);
  }

 private:
  bool m_on;
};

// Lowercase hex with a "0x" prefix: 255 gives "0xff".
std::string hex(std::uint64_t id) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%" PRIx64, id);
  return text;
}

// Shows one action on the window and reports it. Cards are reported with the time before
// they are drawn and chat lines with the time after the server has them, so a report's
// distance from a game line to a card is never more than the real one.
void perform(const tablesim::Action& action, tablesim::Player& player,
             tablesim::TableWindow& window, const Clock& clock, const Reporter& report) {
  const tablesim::Step& step = action.step;
  // A chat line is appended and synced before the clock is read, so its time is no earlier than
  // the moment the window holds it.
  if (step.kind == StepKind::Chat) {
    window.AppendChat(step.text);
    window.Sync();
    const std::int64_t shown = clock.ms();
    player.Shown(shown);
    report.Line(shown, "chat " + step.text);
    return;
  }
  // For cards, the clock is read before drawing, the other half of the bound described above.
  const std::int64_t shown = clock.ms();
  // The board size is taken before Shown. The loop at 847 then reports only the indices past it: a
  // flop that takes the board from 0 to 3 cards reports indices 0, 1 and 2.
  const std::size_t boardBefore = player.deal().board.size();
  player.Shown(shown);
  window.ShowDeal(player.deal());
  window.Sync();
  switch (step.kind) {
    case StepKind::Hole:
      report.Line(shown, "hole " + std::to_string(step.seat) + " " +
                             tablesim::cardText(step.cards[0]) + " " +
                             tablesim::cardText(step.cards[1]));
      break;
    case StepKind::Muck: report.Line(shown, "muck " + std::to_string(step.seat)); break;
    case StepKind::Board:
      for (std::size_t i = boardBefore; i < player.deal().board.size(); ++i) {
        report.Line(
            shown, "board " + std::to_string(i) + " " + tablesim::cardText(player.deal().board[i]));
      }
      break;
    case StepKind::Clear: report.Line(shown, "clear"); break;
    case StepKind::Chat:
    case StepKind::Pause: break;
  }
}

// Read in binary, so the scenario text reaches the parser unchanged. Nullopt when the file cannot
// be opened or a read fails.
std::optional<std::string> readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

}  // namespace

// Exit status 2 for a bad command line, 1 when the program cannot start, 0 for every end of the
// loop.
int main(int argc, char** argv) {
  const Clock clock;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const auto parsed = tablesim::parseOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "table-sim: %s\n", parsed.error.c_str());
    return 2;
  }
  const tablesim::Options& options = parsed.options;
  if (options.help) {
    std::fputs(tablesim::usageText().c_str(), stdout);
    return 0;
  }

  std::unique_ptr<tablesim::StepSource> source;
  if (!options.scenarioFile.empty()) {
    const auto text = readFile(options.scenarioFile);
    if (!text) {
      std::fprintf(stderr, "table-sim: cannot read %s\n", options.scenarioFile.c_str());
      return 1;
    }
    auto scenario = tablesim::parseScenario(*text);
    if (!scenario.error.empty()) {
      std::fprintf(stderr, "table-sim: %s: %s\n", options.scenarioFile.c_str(),
                   scenario.error.c_str());
      return 1;
    }
    source = std::make_unique<tablesim::ScenarioSource>(std::move(scenario.steps));
  } else {
    source = std::make_unique<tablesim::RandomDealer>(options.random);
  }

  // This has to come before the window opens, because the window's wait uses stopWaitable.
  if (!tablesim::setUpConsole()) {
    std::fprintf(stderr, "table-sim: cannot watch for stop requests\n");
    return 1;
  }
  std::string error;
  const auto window =
      tablesim::openTableWindow(options.title, options.x, options.y, options.look, error);
  if (!window) {
    std::fprintf(stderr, "table-sim: %s\n", error.c_str());
    return 1;
  }
  const Reporter report(options.report);
  const auto extents = window->extents();
  const auto outer = window->outerPosition();
  // Nothing is printed before this line, so a test can read the window's handles and frame from it
  // before any event.
  report.Line(clock.ms(),
              "ready window=" + hex(window->handle()) + " chat=" + hex(window->chatHandle()) +
                  " frame=" + std::to_string(extents.left) + "," + std::to_string(extents.right) +
                  "," + std::to_string(extents.top) + "," + std::to_string(extents.bottom) +
                  " outer=" + std::to_string(outer.x) + "," + std::to_string(outer.y) +
                  " title=" + options.title);

  tablesim::Player player(*source, {options.lineIntervalMs, options.speed}, clock.ms());
  bool ended = false;
  std::string reason;
  // Each pass checks the window's close, then a stop request, then the time limit, before the next
  // step. So a close or a signal ends the loop even while steps are due.
  while (reason.empty()) {
    window->HandleEvents();
    if (window->closeRequested()) {
      reason = "closed";
      break;
    }
    if (tablesim::stopRequested()) {
      reason = "signal";
      break;
    }
    const std::int64_t now = clock.ms();
    if (options.exitAfterMs && now >= *options.exitAfterMs) {
      reason = "time";
      break;
    }
    // Once the source is used up, Next is no longer called, and "end" is reported only once.
    const auto action = ended ? std::nullopt : player.Next();
    if (!action && !ended) {
      ended = true;
      report.Line(now, "end");
      if (options.exitAtEnd) {
        reason = "end";
        break;
      }
    }
    if (action && now >= action->dueMs) {
      perform(*action, player, *window, clock, report);
      // The loop goes round again right after a step, so stop checks come first and a run of
      // overdue steps is shown without waiting.
      continue;
    }
    // -1 means no deadline: there is neither a step nor a time limit, so only events or a stop
    // request end the wait.
    std::int64_t wait = -1;
    if (action) wait = action->dueMs - now;
    if (options.exitAfterMs) {
      const std::int64_t left = *options.exitAfterMs - now;
      wait = wait < 0 ? left : std::min(wait, left);
    }
    // Waits are capped at 60 s, which keeps the int cast in range. A step due in 120000 ms is
    // reached after two capped waits.
    window->WaitForEvents(wait < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(wait, 60'000)));
  }
  report.Line(clock.ms(), "exit " + reason);
  return 0;
}
