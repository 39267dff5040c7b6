/*
 * Turns the command-line words into an Options value and gives the help text. Words are read left
 * to right: the four flags set a field, the value options take the next word and check it, and
 * anything else is refused. The first bad word ends parsing, and its error is prefixed with that
 * option. Once every word is read, a scenario file combined with any random-dealer option is
 * refused, whatever order they came in.
 */
#include "tools/table-sim/options.h"

#include <charconv>
#include <cmath>

namespace tablesim {

namespace {

// Accepts a number only when all of `text` parses. "12x", an empty string, or a value out of range
// for T (such as "4294967296" for std::uint32_t) all give nullopt. from_chars takes no leading '+'
// or whitespace, so " 5" and "+5" are refused too.
template <typename T>
std::optional<T> number(std::string_view text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

OptionsResult parseOptions(std::span<const std::string_view> args) {
  OptionsResult result;
  Options& o = result.options;
  // Both are kept only for the check after the loop. randomOnly is set by --seed, --hands and
  // --players, which have no effect without the random dealer.
  bool random = false;
  bool randomOnly = false;  // --seed, --hands or --players given
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // `arg` stays the option's own word even after `i` moves on to its value. So a bad value
    // reads, for example, "--speed: needs a factor from 0.01 to 1000".
    const auto fail = [&](const std::string& what) {
      result.error = std::string(arg) + ": " + what;
      return result;
    };
    // Parsing goes on after --help, so a later bad word still sets an error, and main reports that
    // error before it looks at `help`.
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      continue;
    }
    if (arg == "--report") {
      o.report = true;
      continue;
    }
    if (arg == "--random") {
      random = true;
      continue;
    }
    if (arg == "--exit-at-end") {
      o.exitAtEnd = true;
      continue;
    }
    const bool takesValue = arg == "--title" || arg == "--position" || arg == "--scenario" ||
                            arg == "--seed" || arg == "--hands" || arg == "--players" ||
                            arg == "--speed" || arg == "--line-interval-ms" ||
                            arg == "--exit-after-ms" || arg == "--look";
    // Any word that is neither a flag nor a value option ends up here, including a stray value
    // such as "460,40" given without --position.
    if (!takesValue) return fail("unknown option (see --help)");
    // An option that is the last word has no value to take.
    if (i + 1 >= args.size()) return fail("needs a value");
    const std::string_view value = args[++i];
    if (arg == "--title") {
      if (value.empty()) return fail("needs a title");
      o.title = value;
    } else if (arg == "--position") {
      // Without a comma, substr(0, npos) is the whole word and y stays nullopt, so "460" fails
      // like "460,x". "460,40" gives x 460 and y 40, and each must lie within -10000 to 10000.
      const std::size_t comma = value.find(',');
      const auto x = number<int>(value.substr(0, comma));
      const auto y =
          comma == std::string_view::npos ? std::nullopt : number<int>(value.substr(comma + 1));
      if (!x || !y || *x < -10000 || *x > 10000 || *y < -10000 || *y > 10000) {
        return fail("needs X,Y in pixels, e.g. 460,40");
      }
      o.x = *x;
      o.y = *y;
    } else if (arg == "--scenario") {
      if (value.empty()) return fail("needs a file name");
      o.scenarioFile = value;
    } else if (arg == "--seed") {
      const auto seed = number<std::uint32_t>(value);
      if (!seed) return fail("needs a whole number from 0 to 4294967295");
      o.random.seed = *seed;
      randomOnly = true;
    } else if (arg == "--hands") {
      const auto hands = number<int>(value);
      // Zero is allowed and means hands without end, as the help text says.
      if (!hands || *hands < 0) return fail("needs a number of hands, 0 for no end");
      o.random.hands = *hands;
      randomOnly = true;
    } else if (arg == "--players") {
      const auto players = number<int>(value);
      // The upper bound is kSeatCount from options.h.
      if (!players || *players < 2 || *players > kSeatCount) return fail("needs 2 to 10");
      o.random.players = *players;
      randomOnly = true;
    } else if (arg == "--speed") {
      const auto speed = number<double>(value);
      // from_chars can read "inf" or "nan" into a double. NaN fails every comparison, so the range
      // test alone would let it through; isfinite refuses both.
      if (!speed || !std::isfinite(*speed) || *speed < 0.01 || *speed > 1000) {
        return fail("needs a factor from 0.01 to 1000");
      }
      o.speed = *speed;
    } else if (arg == "--line-interval-ms") {
      const auto ms = number<int>(value);
      if (!ms || *ms < 0 || *ms > 600'000) return fail("needs milliseconds from 0 to 600000");
      o.lineIntervalMs = *ms;
    } else if (arg == "--exit-after-ms") {
      // Zero is accepted. It makes main's first loop pass end at once with reason "time".
      const auto ms = number<std::int64_t>(value);
      if (!ms || *ms < 0) return fail("needs milliseconds");
      o.exitAfterMs = *ms;
    } else if (arg == "--look") {
      const auto look = cardLookNamed(value);
      if (!look) return fail("needs default or alt");
      o.look = *look;
    }
  }
  // This check comes after the loop so that order does not matter: "--random --scenario f" and
  // "--scenario f --seed 3" are both refused.
  if (!o.scenarioFile.empty() && (random || randomOnly)) {
    result.error = "--scenario and --random (--seed, --hands, --players) exclude each other";
  }
  return result;
}

std::string usageText() {
  // In a raw string, the "\r\n" in the text stays a backslash and letters, so the help prints
  // those four characters rather than a line end.
  return R"(Usage: table-sim [OPTION]...
A simulated poker client for Foldwatch's tests and demo: a window titled like a table, whose
cards are drawn at the places Foldwatch scans and whose "RICHEDIT" child shows the dealer
chat and holds all of it (lines joined by "\r\n", the last one without a line end): in its
_RICHEDIT_TEXT property (UTF8_STRING) on X11, as the text of a rich edit control on Windows.

  --title TEXT           window title (default "Table 12 - Hold'em - Limit")
  --position X,Y         outer top-left corner, frame included (default 460,40)
  --scenario FILE        play the scripted hands of FILE (format: tools/table-sim/README.md)
  --random               play random fixed-limit hands (the default without --scenario)
    --seed N             random seed (default 1)
    --hands N            number of hands, 0 for no end (default 0)
    --players N          players at the table, 2 to 10; seat 1 always plays (default 6)
  --line-interval-ms MS  time between two chat lines or card changes (default 500)
  --speed FACTOR         divides every interval and pause (default 1); the 1.5 s between a
                         game line and the hand's first card is kept whatever the speed
  --look LOOK            the cards' look: default (Foldwatch's own card art, which its
                         built-in templates match) or alt (other glyphs, suits, colours and
                         corner mark, which no built-in template matches)
  --report               print to standard output what is shown, one line per event, each
                         starting with the milliseconds since the program started:
                           T ready window=0xW chat=0xC frame=L,R,T,B outer=X,Y title=TITLE
                           T chat TEXT            a chat line, as written
                           T hole SEAT C1 C2      hole cards shown at a seat (1 to 10)
                           T muck SEAT            a seat's cards taken away
                           T board INDEX CARD     a board card shown (0-2 flop, 3 turn, 4 river)
                           T clear                every card taken away
                           T end                  the last step was shown
                           T exit REASON          signal, closed, time or end
  --exit-after-ms MS     exit MS milliseconds after the start
  --exit-at-end          exit once the last step was shown
  --help                 show this text

Every card is taken off the table before a "Dealer: Game #N starts." line is written, and
no card is shown sooner than 1.5 s after it, whatever the scenario says. The program exits
with status 0 on SIGTERM, SIGINT (Windows: Ctrl+C, Ctrl+Break, the console closed) or when its
window is closed; 1 when it cannot start (display, scenario file), 2 for a wrong command line.
)";
}

}  // namespace tablesim
