// The report's small vocabulary: card text of the table's cards, starting-hand names and
// groups, ordinal suffixes. Plain functions, any thread.
#pragma once

#include <string>
#include <string_view>

namespace analysis {

// Two-character text of a table card: rank 2..9 the digit, 10 "T", 11 "J", 12 "Q", 13 "K",
// 14 "A"; suit 0 "c", 1 "d", 2 "h", 3 "s". (14, 3) is "As". A rank or suit outside those
// ranges prints as '?'.
std::string CardText(int rank, int suit);

// Starting-hand name of a mask text such as "Kd Ah": the higher rank character first, then
// the other ("AK"), with "s" appended when the suits match ("AKs"); pairs "QQ". Reads
// characters 1-2 and 4-5 only; a text of fewer than five characters gives "".
std::string StartingHandName(std::string_view text);

// The number (1..8) of the first starting-hand group listing the name as a whole entry,
// or 0 when none does.
int startingHandGroup(std::string_view name);

// "st", "nd", "rd" or "th" for a rank n >= 1: 1st, 2nd, 3rd, 4th, 11th, 21st, 111th.
std::string_view ordinalSuffix(int n);

}  // namespace analysis
