// The command line of table-sim. Plain C++.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tools/table-sim/card_looks.h"
#include "tools/table-sim/random_dealer.h"

namespace tablesim {

struct Options {
  std::string title = "Table 12 - Hold'em - Limit";
  int x = 460;  // the outer top-left corner; right of Foldwatch
  int y = 40;
  std::string scenarioFile;  // empty: random hands
  RandomOptions random;
  int lineIntervalMs = 500;
  double speed = 1.0;
  CardLook look = CardLook::kDefault;
  bool report = false;
  std::optional<std::int64_t> exitAfterMs;
  bool exitAtEnd = false;
  bool help = false;
};

struct OptionsResult {
  Options options;
  std::string error;  // empty when the command line is good
};

// `args` without the program name.
OptionsResult parseOptions(std::span<const std::string_view> args);

// The --help text.
std::string usageText();

}  // namespace tablesim
