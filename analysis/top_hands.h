// The hand-ranking report: every holding an opponent could have, ranked, with the players'
// places among them, the drawing odds of the streets to come and the top hands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/report.h"

namespace analysis {

// Runs one analysis of the tokens argv[1..] (argv[0] is never read) and writes the report
// through `host`. The grammar: card texts are hole cards, two per player; "--" makes the
// following cards board cards; "-n N" sets the cards per evaluated hand; "-d CARD" a dead
// card; any other token starting with '-', or a card that does not parse, ends the reading.
// The run gives up silently at its checkpoints once common::isSuperseded(requestStamp).
// Takes the argument list by value: it is the run's own and is gone when the call returns.
// Writes "CardEnum - illegal card  count\n" to standard error when the number of cards to
// enumerate per holding is outside 0..9. Always returns 0. Not reentrant: runs are
// serialised by the caller (the calculation lock).
int getTopHands(std::vector<std::string> argv, std::uint32_t requestStamp,
                common::ReportHost& host);

}  // namespace analysis
