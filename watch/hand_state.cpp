#include "watch/hand_state.h"

#include "common/decimal_text.h"

namespace watch {

void HandState::Reset() {
  pot.store(0.0);
  rake.store(0.0);
  smallBlind.store(0.0);
  bigBlind.store(0.0);
  toCall.store(0.0);
}

double PotAfterRake(const HandState& state) { return state.pot.load() - state.rake.load(); }

std::string PotOddsText(const HandState& state) {
  const double pot = state.pot.load();
  if (pot == 0.0) return {};
  const double toCall = state.toCall.load();
  const double ratio = toCall == 0.0 ? 1.0 : (pot - state.rake.load() + toCall) / toCall;
  // "%.02f:1", whatever the locale the toolkit has set.
  return common::fixedDecimal(ratio, 2) + ":1";
}

}  // namespace watch
