// The --report lines of table-sim as the tests that run the program read them: the events, the
// table they leave, and the chat text that the lines make.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/table-sim/scenario.h"
#include "tools/table-sim/table_layout.h"

namespace tablesim {

// One line of the --report output.
struct Event {
  std::int64_t ms = 0;
  std::string what;  // "chat", "hole", "board", ...
  std::string rest;
};

inline std::vector<Event> parseReport(const std::vector<std::string>& lines) {
  std::vector<Event> events;
  for (const auto& line : lines) {
    std::istringstream in(line);
    Event e;
    in >> e.ms >> e.what;
    std::getline(in, e.rest);
    if (!e.rest.empty() && e.rest.front() == ' ') e.rest.erase(0, 1);
    events.push_back(e);
  }
  return events;
}

// What the table shows after the card events of the report.
inline Deal dealOf(const std::vector<Event>& events) {
  Deal deal;
  for (const auto& e : events) {
    std::istringstream in(e.rest);
    if (e.what == "clear") deal = Deal{};
    if (e.what == "hole") {
      int seat = 0;
      std::string a;
      std::string b;
      in >> seat >> a >> b;
      deal.seats[static_cast<std::size_t>(seat - 1)] =
          std::array<DealtCard, 2>{*parseCard(a), *parseCard(b)};
    }
    if (e.what == "muck") {
      int seat = 0;
      in >> seat;
      deal.seats[static_cast<std::size_t>(seat - 1)].reset();
    }
    if (e.what == "board") {
      int index = 0;
      std::string card;
      in >> index >> card;
      EXPECT_EQ(static_cast<std::size_t>(index), deal.board.size()) << e.rest;
      deal.board.push_back(*parseCard(card));
    }
  }
  return deal;
}

// The hands that the window tests play: two games, every kind of step, a pause before the bet
// after the flop.
inline constexpr const char* kTwoGamesScenario =
    "blinds 5 10\n"
    "game 101\n"
    "small Ann 5\n"
    "big Bob 10\n"
    "hole 1 Ah Kd\n"
    "& hole 4 7c 7d\n"
    "& hole 9 2s 3s\n"
    "call Dan 10\n"
    "check Bob\n"
    "flop Qh Jd Tc\n"
    "wait 1500\n"
    "bet Ann 10\n"
    "fold Dan 4\n"
    "turn 9s\n"
    "river 4h\n"
    "game 102\n"
    "hole 1 Qs Qc\n"
    "& hole 10 5c 6c\n"
    "say Dealer: Eve folds.\n";

// The chat lines of a scenario's steps, in order.
inline std::vector<std::string> chatLines(const std::vector<Step>& steps) {
  std::vector<std::string> lines;
  for (const auto& step : steps) {
    if (step.kind == StepKind::Chat) lines.push_back(step.text);
  }
  return lines;
}

// The index of the first of `lines` that starts with `start`; lines.size() when none does.
inline std::size_t indexOfLine(const std::vector<std::string>& lines, std::string_view start) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with(start)) return i;
  }
  return lines.size();
}

// The chat control's text after the first `count` of `lines`.
inline std::string joinLines(const std::vector<std::string>& lines, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += (i > 0 ? "\r\n" : "") + lines[i];
  return text;
}

}  // namespace tablesim
