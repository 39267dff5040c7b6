// Cards that a scan placed, as the table-sim tests compare and print them.
#pragma once

#include <compare>
#include <sstream>
#include <string>
#include <vector>

#include "tools/table-sim/scenario.h"

namespace tablesim {

struct Placed {
  int rank = 0;
  int suit = 0;
  int slot = 0;
  friend auto operator<=>(const Placed&, const Placed&) = default;
};

// " Ah@0 Kd@1", or " (none)".
inline std::string describe(const std::vector<Placed>& cards) {
  std::ostringstream out;
  for (const auto& c : cards) out << ' ' << cardText({c.rank, c.suit}) << "@" << c.slot;
  return cards.empty() ? " (none)" : out.str();
}

}  // namespace tablesim
