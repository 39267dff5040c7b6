// Background shades of the report's rows.
#pragma once

#include "common/report.h"

namespace analysis {

// Rank lines, hand lines, top-hands entries, drawing-odds headers.
inline constexpr common::Rgb kStandardShade{213, 225, 239};
// The "Top Hands" title line (white text).
inline constexpr common::Rgb kTitleShade{49, 106, 197};
// The "Best hand: " lines.
inline constexpr common::Rgb kBestHandShade{236, 233, 216};

}  // namespace analysis
