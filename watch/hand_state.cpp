#include "watch/hand_state.h"

#include <algorithm>
#include <array>
#include <cstdio>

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
  // The largest double printed with two decimals takes 309 digits, a sign and ".00:1".
  std::array<char, 400> text;
  const int length = std::snprintf(text.data(), text.size(), "%.02f:1", ratio);
  if (length < 0) return {};
  return std::string(text.data(), std::min<std::size_t>(length, text.size() - 1));
}

}  // namespace watch
