/*
 * Checks fixedDecimal against printf's %.*f in the C locale: listed cases, infinity, the widest
 * finite double and ten thousand random amounts, then that a comma locale changes nothing.
 */
#include "common/decimal_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <random>
#include <string>

namespace common {
namespace {

std::string printfText(double value, int decimals) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

TEST(FixedDecimal, SpellsNumbersAsPrintfDoesInTheCLocale) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {3.0, 2, "3.00"},   {53.5, 2, "53.50"}, {3.14, 2, "3.14"},
      {2.125, 2, "2.12"}, {2.375, 2, "2.38"}, {1.005, 2, "1.00"},
      {-0.0, 2, "-0.00"}, {-1.5, 2, "-1.50"}, {1e20, 2, "100000000000000000000.00"},
      {0.5, 0, "0"},      {1.5, 0, "2"},      {1.0 / 3.0, 20, "0.33333333333333331483"},
  };
  // 2.125 and 2.375 are exact binary halves and round to the even digit; 1.005 is stored just
  // below itself, so it gives 1.00.
  for (const auto& c : cases) {
    EXPECT_EQ(fixedDecimal(c.value, c.decimals), c.text) << c.value;
  }
  EXPECT_EQ(fixedDecimal(1.0 / 0.0, 2), "inf");
  // The largest double has 309 integer digits, plus the point and two decimals.
  EXPECT_EQ(fixedDecimal(1.7976931348623157e308, 2).size(), 309u + 3u);

  // A fixed seed repeats the same values on each run.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> amounts(-1e6, 1e6);
  for (int i = 0; i < 10000; ++i) {
    const double value = amounts(random);
    ASSERT_EQ(fixedDecimal(value, 2), printfText(value, 2)) << value;
  }
}

// The toolkit sets the user's locale; a decimal comma there must not reach these texts.
TEST(FixedDecimal, IgnoresTheLocale) {
  const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"};
  for (const char* name : commaLocales) {
    // Locales not installed on the machine are skipped.
    if (std::setlocale(LC_NUMERIC, name) == nullptr) continue;
    EXPECT_EQ(fixedDecimal(2.5, 2), "2.50") << name;
  }
  std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
}  // namespace common
