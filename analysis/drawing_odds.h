// Drawing odds: over every run of the board cards still to come, how often the first
// player's hand type beats the type the board alone makes, by hand type.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "analysis/analysis_state.h"
#include "cards/card_mask.h"
#include "cards/hand_value.h"
#include "common/report.h"

namespace analysis {

enum class Street { Flop, Turn, River };

// Whether a street's section runs for this state: FLOP on an empty board with a player
// (left out without one), TURN up to three board cards, RIVER up to four, both with a player.
bool sectionRuns(Street street, const AnalysisState& state);

// Cards per run of the section: 3 for FLOP, 4 - boardCount for TURN, 5 - boardCount for RIVER.
int runCardCount(Street street, const AnalysisState& state);

// What a section counts: the runs enumerated, and by hand type the runs in which the first
// player's hand type beats the type the board alone makes (so byType need not add up to total).
struct RunCounts {
  std::uint64_t total = 0;
  std::array<std::uint64_t, cards::kHandTypeCount> byType{};
  friend bool operator==(const RunCounts&, const RunCounts&) = default;
};

// The section's counts for the first player of `state`.
RunCounts countDrawingOdds(Street street, const AnalysisState& state);

// Writes the section's header and one line per hand type with a count, except a type that
// every run reaches. `title` is "FLOP", "TURN" or "RIVER".
void reportDrawingOdds(const RunCounts& counts, std::string_view title, common::ReportHost& host);

// The counting itself: over every `runCards`-card run R avoiding `excluded`, add 1 to the
// total, and to byType[t] when t = type(hole | board | R) beats type(board | R). Equal to
// that plain enumeration, but counted by rank multisets of the runs, with only the runs
// that can make a flush enumerated one by one. Any thread.
RunCounts countImprovingRuns(cards::CardMask hole, cards::CardMask board, cards::CardMask excluded,
                             int runCards);

}  // namespace analysis
