// The hand as the dealer's chat tells it, and the two pot figures the table canvas shows.
#pragma once

#include <atomic>
#include <iosfwd>
#include <string>

namespace watch {

// The five values of a hand as plain numbers, in the table's unit, exactly as the chat prints
// them (chips or currency, no rounding).
struct HandValues {
  double pot = 0.0;
  double rake = 0.0;
  double smallBlind = 0.0;
  double bigBlind = 0.0;
  // The last bet or raise of the betting round (the big blind before the flop).
  double toCall = 0.0;

  bool operator==(const HandValues&) const = default;
};

// "pot 30, rake 1.5, blinds 5/10, toCall 10", for test failures and diagnostics.
std::ostream& operator<<(std::ostream& out, const HandValues& values);

// The hand values shared by one writer thread (the chat reader, through ParseChatLine) and
// one reader thread (the GUI thread, painting); each value is read whole, and a paint may mix
// values from before and after one line.
struct HandState {
  std::atomic<double> pot{0.0};
  std::atomic<double> rake{0.0};
  std::atomic<double> smallBlind{0.0};
  std::atomic<double> bigBlind{0.0};
  std::atomic<double> toCall{0.0};

  // Sets all five to 0, as watching starts. Call it before the writer thread starts.
  void Reset();
  // The five values, each read whole (another thread may change them in between). Any thread.
  HandValues Load() const;
  // Stores the five values one by one. The writer thread only.
  void Store(const HandValues& values);
};

// pot - rake, the figure after "Pot size: ", never below 0 (a missing small blind can take
// the pot below a rake already counted). Any thread.
double PotAfterRake(const HandState& state);

// The pot odds as "%.02f:1" text, e.g. "3.14:1": the ratio (pot - rake + toCall) / toCall,
// or 1 while toCall is 0; empty while pot is 0. Any thread.
std::string PotOddsText(const HandState& state);

}  // namespace watch
