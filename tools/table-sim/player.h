// Plays steps against the clock and keeps what the table shows. It holds the one rule that
// keeps a watcher's view consistent: every card is taken off the table before a game line is
// written, and no card is shown sooner than kCardsAfterGameMs after it. Plain C++, no display.
#pragma once

#include <cstdint>
#include <optional>

#include "tools/table-sim/scenario.h"
#include "tools/table-sim/table_layout.h"

namespace tablesim {

// The least time from writing a game line to showing the hand's first card. The watcher
// empties its card places half a second after the game line and scans once a second.
inline constexpr std::int64_t kCardsAfterGameMs = 1500;

struct Pace {
  int lineIntervalMs = 500;  // between two paced steps
  double speed = 1.0;        // divides every interval and pause (not kCardsAfterGameMs)
};

// One step to show, not before `dueMs`. Never a pause.
struct Action {
  Step step;
  std::int64_t dueMs = 0;
};

class Player {
 public:
  // `source` must outlive the player. Times are milliseconds on the caller's clock; the first
  // step is due one interval after `startMs`.
  Player(StepSource& source, Pace pace, std::int64_t startMs);

  // The next step to show and when; the same one again until Shown is called; nothing at the
  // end. A game line while cards are on the table comes after a Clear step made here; a card
  // is due kCardsAfterGameMs after the last game line was shown, at the earliest.
  std::optional<Action> Next();

  // The action Next returned was shown at `shownMs` (for a chat line: once it was written).
  // The next step's interval counts from here.
  void Shown(std::int64_t shownMs);

  // What the table shows after the actions marked shown.
  const Deal& deal() const { return m_deal; }

 private:
  StepSource& m_source;
  Pace m_pace;
  std::optional<Action> m_pending;
  std::optional<Step> m_deferred;  // a game line waiting for its Clear to be shown
  double m_gapMs = 0;              // unscaled time owed since the last shown step
  std::int64_t m_lastShownMs;
  std::optional<std::int64_t> m_lastGameMs;
  Deal m_deal;
};

bool isEmpty(const Deal& deal);

}  // namespace tablesim
