// The hand as the dealer's chat tells it, and the two pot figures the table canvas shows.
#pragma once

#include <atomic>
#include <string>

namespace watch {

// Money in the table's unit, exactly as the chat prints it (chips or currency, no rounding).
// One writer thread (the chat reader, through ParseChatLine) and one reader thread (the GUI
// thread, painting); each value is read whole, and a paint may mix values from before and
// after one line.
struct HandState {
  std::atomic<double> pot{0.0};
  std::atomic<double> rake{0.0};
  std::atomic<double> smallBlind{0.0};
  std::atomic<double> bigBlind{0.0};
  // The last bet or raise of the betting round (the big blind before the flop).
  std::atomic<double> toCall{0.0};

  // Sets all five to 0, as watching starts. Call it before the writer thread starts.
  void Reset();
};

// pot - rake, the figure after "Pot size: ". Any thread.
double PotAfterRake(const HandState& state);

// The pot odds as "%.02f:1" text, e.g. "3.14:1": the ratio (pot - rake + toCall) / toCall,
// or 1 while toCall is 0; empty while pot is 0. Any thread.
std::string PotOddsText(const HandState& state);

}  // namespace watch
