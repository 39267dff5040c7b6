// What a calculation run writes: coloured four-column rows, and the nuts alert.
#pragma once

#include <cstdint>
#include <string>

namespace common {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend constexpr bool operator==(Rgb, Rgb) = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};

// One row of the results list.
struct ResultRow {
  std::string column0;
  std::string column1;
  std::string column2;
  std::string column3;
  Rgb textColour;
  Rgb backColour;
  friend bool operator==(const ResultRow&, const ResultRow&) = default;
};

// Where an analysis run reports. The program shows the rows in its results list and plays
// the alert; the command-line tool prints the rows; tests record both. Called from the
// calculation thread; each call returns when its work is done, so rows keep their order.
class ReportHost {
 public:
  virtual ~ReportHost() = default;
  virtual void AddResultRow(ResultRow row) = 0;
  // The nuts alert: a player's hand ranks first to third.
  virtual void PlayNutsSound() = 0;
};

}  // namespace common
