/*
 * Checks that parseOptions turns a list of command-line arguments into Options: the values it
 * gives with no arguments, the value each flag sets when given, and a non-empty error for each
 * malformed or conflicting list. Each test only calls parse and reads the returned OptionsResult,
 * where an empty error string means the arguments were taken.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tools/table-sim/options.h"

namespace tablesim {
namespace {

OptionsResult parse(const std::vector<std::string_view>& args) { return parseOptions(args); }

TEST(OptionsTest, DefaultsPlayRandomHandsAtTheDefaultTable) {
  const auto result = parse({});
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.options.title, "Table 12 - Hold'em - Limit");
  // Only a lower bound is pinned for the default x, not its exact value.
  EXPECT_GE(result.options.x, 440);
  EXPECT_TRUE(result.options.scenarioFile.empty());
  EXPECT_FALSE(result.options.report);
  EXPECT_FALSE(result.options.exitAfterMs.has_value());
  EXPECT_EQ(result.options.look, CardLook::kDefault);
}

TEST(OptionsTest, EveryOptionIsTaken) {
  const auto result =
      parse({"--title", "Table 7 - Hold'em", "--position", "500,-20", "--random", "--seed", "42",
             "--hands", "3", "--players", "10", "--speed", "2.5", "--line-interval-ms", "80",
             "--report", "--exit-after-ms", "9000", "--exit-at-end"});
  ASSERT_EQ(result.error, "");
  const Options& o = result.options;
  EXPECT_EQ(o.title, "Table 7 - Hold'em");
  EXPECT_EQ(o.x, 500);
  EXPECT_EQ(o.y, -20);
  EXPECT_EQ(o.random.seed, 42u);
  EXPECT_EQ(o.random.hands, 3);
  EXPECT_EQ(o.random.players, 10);
  EXPECT_DOUBLE_EQ(o.speed, 2.5);
  EXPECT_EQ(o.lineIntervalMs, 80);
  EXPECT_TRUE(o.report);
  EXPECT_EQ(o.exitAfterMs, 9000);
  EXPECT_TRUE(o.exitAtEnd);

  const auto scenario = parse({"--scenario", "demo.txt", "--look", "alt"});
  EXPECT_EQ(scenario.error, "");
  EXPECT_EQ(scenario.options.scenarioFile, "demo.txt");
  EXPECT_EQ(scenario.options.look, CardLook::kAlt);
  // With --look given twice the later one wins, here default over alt.
  EXPECT_EQ(parse({"--look", "alt", "--look", "default"}).options.look, CardLook::kDefault);
}

TEST(OptionsTest, MistakesAreRefused) {
  // Each list must be refused on its own: a missing or empty value, a position without exactly two
  // integers, 1 or 11 players, negative counts, a zero or NaN speed, a look spelt with a capital
  // or unknown, and --scenario combined with --random or --seed in either order.
  const std::vector<std::vector<std::string_view>> cases = {
      {"--bogus"},
      {"--title"},
      {"--title", ""},
      {"--position", "500"},
      {"--position", "500,x"},
      {"--position", "500,40,3"},
      {"--players", "1"},
      {"--players", "11"},
      {"--hands", "-1"},
      {"--seed", "-3"},
      {"--speed", "0"},
      {"--speed", "nan"},
      {"--line-interval-ms", "fast"},
      {"--exit-after-ms", "-1"},
      {"--look"},
      {"--look", "Alt"},
      {"--look", "fancy"},
      {"--scenario", "a.txt", "--random"},
      {"--seed", "3", "--scenario", "a.txt"},
  };
  for (const auto& args : cases) {
    std::string line;
    // The joined arguments label the failing case in the test output.
    for (const auto a : args) line += std::string(a) + " ";
    EXPECT_NE(parse(args).error, "") << line;
  }
}

}  // namespace
}  // namespace tablesim
