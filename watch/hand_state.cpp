/*
 * Reads and writes the five shared hand values one atomic at a time, prints them, and derives the
 * two pot figures the canvas shows, so a reader running during a Store may see values from either
 * side of it.
 */
#include "watch/hand_state.h"

#include <algorithm>
#include <ostream>

#include "common/decimal_text.h"

namespace watch {

std::ostream& operator<<(std::ostream& out, const HandValues& values) {
  return out << "pot " << values.pot << ", rake " << values.rake << ", blinds " << values.smallBlind
             << "/" << values.bigBlind << ", toCall " << values.toCall;
}

void HandState::Reset() { Store({}); }

HandValues HandState::Load() const {
  return {pot.load(), rake.load(), smallBlind.load(), bigBlind.load(), toCall.load()};
}

void HandState::Store(const HandValues& values) {
  pot.store(values.pot);
  rake.store(values.rake);
  smallBlind.store(values.smallBlind);
  bigBlind.store(values.bigBlind);
  toCall.store(values.toCall);
}

double PotAfterRake(const HandState& state) {
  return std::max(0.0, state.pot.load() - state.rake.load());
}

std::string PotOddsText(const HandState& state) {
  const double pot = state.pot.load();
  if (pot == 0.0) return {};
  const double toCall = state.toCall.load();
  // A toCall of 0 would divide by zero, so the ratio is 1 then; e.g. pot 30, rake 1.5, toCall 10
  // gives (30 - 1.5 + 10) / 10 = 3.85.
  const double ratio = toCall == 0.0 ? 1.0 : (pot - state.rake.load() + toCall) / toCall;
  // "%.02f:1", whatever the locale the toolkit has set.
  return common::fixedDecimal(ratio, 2) + ":1";
}

}  // namespace watch
