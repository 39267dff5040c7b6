// What the table canvas shows of the current hand's pot. The chat watcher provides it; the
// canvas reads it when it paints.
#pragma once

#include <string>

namespace common {

class PotFigures {
 public:
  virtual ~PotFigures() = default;
  // The chips in the pot as the chat has counted them (0 before the first hand).
  virtual double Pot() const = 0;
  // The pot less the room's rake.
  virtual double PotAfterRake() const = 0;
  // The pot odds as "%.02f:1", empty while the pot is 0.
  virtual std::string PotOddsText() const = 0;
};

}  // namespace common
