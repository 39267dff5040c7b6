/*
 * Parses scenario text line by line into Steps and builds the dealer chat lines that both the
 * parser and the random dealer queue. parseScenario splits the text into lines and feeds each one
 * to a single Parser. The Parser keeps per-hand state across lines: which of the 52 cards have
 * been shown, and how many board cards are down. A game line or a clear resets that state. The
 * first failing line stops parsing and leaves no steps.
 */
#include "tools/table-sim/scenario.h"

#include "cards/card.h"

#include <array>
#include <bitset>
#include <charconv>
#include <cstddef>

namespace tablesim {

namespace {

constexpr std::string_view kRanks = cards::kRankChars;
constexpr std::string_view kSuits = "cdhs";

// Blanks and tabs both separate words, and runs of them never yield empty words, so every word has
// at least one character.
std::vector<std::string_view> splitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Signs, blanks and the empty string are all rejected, which keeps a leading minus away from
// from_chars below.
bool isDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Digits, then optionally a point and more digits: what the parser's amount group takes.
bool isAmount(std::string_view text) {
  // Only the first point splits the text: "2.50" and "2." pass, ".5" fails on its empty whole
  // part, and "1.2.3" fails because its fraction holds a point.
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return isDigits(text);
  const std::string_view fraction = text.substr(point + 1);
  return isDigits(text.substr(0, point)) && (fraction.empty() || isDigits(fraction));
}

std::optional<int> parseInt(std::string_view text, int low, int high) {
  if (!isDigits(text)) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A digit run too large for int comes back from from_chars with an error code, so it is rejected
  // rather than wrapped.
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// Numbers the 52 cards 0 to 51 for m_shown as ranks 2 to 14 times four suits; rank 14 with suit 2,
// for example, is 50.
int cardIndex(const DealtCard& card) { return 4 * (card.rank - 2) + card.suit; }

// Reads one scenario line at a time and keeps what the checks need: the cards shown in this
// hand and the number of board cards.
class Parser {
 public:
  // Appends the steps of `line`; false with m_error set when it is wrong.
  bool ParseLine(std::string_view line, int number, std::vector<Step>& steps) {
    m_number = number;
    bool paced = true;
    const auto words = splitWords(line);
    if (words.empty() || words[0].front() == '#') return true;
    std::vector<std::string_view> args(words.begin() + 1, words.end());
    std::string_view directive = words[0];
    // The '&' only clears paced on the first step this line adds, at the end of ParseLine; the
    // directive itself is the next word.
    if (directive == "&") {
      if (args.empty()) return Fail("'&' without a directive");
      paced = false;
      directive = args[0];
      args.erase(args.begin());
    }
    // Remembered so that the line number and the '&' rule apply to exactly the steps this line
    // appends.
    const std::size_t first = steps.size();
    if (directive == "say") {
      // The text is everything after "say " as written, blanks included.
      const auto at = static_cast<std::size_t>(directive.data() - line.data()) + 3;
      std::string_view text = line.substr(at);
      if (!text.empty()) text.remove_prefix(1);
      if (text.empty()) return Fail("say needs a text");
      for (const char c : text) {
        // Tabs are let through; every other byte below 0x20 fails, including a carriage return in
        // the middle of a line.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
          return Fail("say text with a control character");
        }
      }
      Chat(steps, std::string(text));
    } else if (directive == "blinds") {
      if (args.size() != 2 || !isDigits(args[0]) || !isDigits(args[1])) {
        return Fail("blinds needs two whole numbers: blinds SB BB");
      }
      Chat(steps, chat::blinds(args[0], args[1]));
    } else if (directive == "game") {
      if (args.size() != 1 || !isDigits(args[0])) return Fail("game needs a number: game N");
      Chat(steps, chat::gameStarts(args[0]));
    } else if (directive == "small" || directive == "big" || directive == "call" ||
               directive == "raise" || directive == "bet") {
      // The name is only required to be one word; the amount has to pass isAmount.
      if (args.size() != 2 || !isAmount(args[1])) {
        return Fail(std::string(directive) +
                    " needs a name and an amount: " + std::string(directive) + " NAME AMOUNT");
      }
      const std::string_view name = args[0];
      const std::string_view amount = args[1];
      if (directive == "small") Chat(steps, chat::postsSmallBlind(name, amount));
      if (directive == "big") Chat(steps, chat::postsBigBlind(name, amount));
      if (directive == "call") Chat(steps, chat::calls(name, amount));
      if (directive == "raise") Chat(steps, chat::raises(name, amount));
      if (directive == "bet") Chat(steps, chat::bets(name, amount));
    } else if (directive == "check") {
      if (args.size() != 1) return Fail("check needs a name: check NAME");
      Chat(steps, chat::checks(args[0]));
    } else if (directive == "fold") {
      if (args.empty() || args.size() > 2) return Fail("fold needs a name: fold NAME [SEAT]");
      Chat(steps, chat::folds(args[0]));
      // With a seat, the Muck follows the fold chat unpaced, so the cards go at the same moment
      // the line is written.
      if (args.size() == 2) {
        const auto seat = Seat(args[1]);
        if (!seat) return false;
        steps.push_back({.kind = StepKind::Muck, .paced = false, .seat = *seat});
      }
    } else if (directive == "hole") {
      if (args.size() != 3) return Fail("hole needs a seat and two cards: hole SEAT C1 C2");
      const auto seat = Seat(args[0]);
      if (!seat) return false;
      const auto cards = Cards({args.begin() + 1, args.end()});
      if (!cards) return false;
      steps.push_back({.kind = StepKind::Hole, .seat = *seat, .cards = *cards});
    } else if (directive == "muck") {
      if (args.size() != 1) return Fail("muck needs a seat: muck SEAT");
      const auto seat = Seat(args[0]);
      if (!seat) return false;
      steps.push_back({.kind = StepKind::Muck, .seat = *seat});
    } else if (directive == "flop" || directive == "turn" || directive == "river") {
      const std::size_t count = directive == "flop" ? 3 : 1;
      // Each street needs an exact board size before it: 0 for the flop, 3 for the turn and 4 for
      // the river; a second turn, for example, finds 4 and fails.
      const int boardBefore = directive == "flop" ? 0 : directive == "turn" ? 3 : 4;
      if (args.size() != count) {
        return Fail(directive == "flop" ? "flop needs three cards: flop C1 C2 C3"
                                        : std::string(directive) + " needs one card");
      }
      if (m_boardCount != boardBefore) {
        return Fail(std::string(directive) + " with " + std::to_string(m_boardCount) +
                    " board cards already shown (it needs " + std::to_string(boardBefore) + ")");
      }
      // Cards also marks each card in m_shown, so a board card already dealt as a hole card in
      // this hand fails here.
      const auto cards = Cards(args);
      if (!cards) return false;
      m_boardCount += static_cast<int>(count);
      // The Board step comes first and its street line follows unpaced, so the cards are on the
      // table when the line is written.
      steps.push_back({.kind = StepKind::Board, .cards = *cards});
      const std::string line = directive == "flop"   ? chat::dealingFlop(*cards)
                               : directive == "turn" ? chat::dealingTurn(cards->front())
                                                     : chat::dealingRiver(cards->front());
      steps.push_back({.kind = StepKind::Chat, .paced = false, .text = line});
    } else if (directive == "clear") {
      if (!args.empty()) return Fail("clear takes nothing after it");
      // Resetting here lets the next hand show the same cards again.
      NewHand();
      steps.push_back({.kind = StepKind::Clear});
    } else if (directive == "wait") {
      const auto ms = args.size() == 1 ? parseInt(args[0], 0, 3'600'000) : std::nullopt;
      if (!ms) return Fail("wait needs milliseconds from 0 to 3600000: wait MS");
      steps.push_back({.kind = StepKind::Pause, .paced = false, .pauseMs = *ms});
    } else {
      return Fail("unknown directive '" + std::string(directive) + "'");
    }
    // Stamps every step of this line with its line number, for example both the Board and the Chat
    // steps of a flop.
    for (std::size_t i = first; i < steps.size(); ++i) steps[i].line = number;
    // Every directive that succeeds has appended at least one step, so steps[first] exists here.
    if (!paced) steps[first].paced = false;
    return true;
  }

  const std::string& error() const { return m_error; }

 private:
  void Chat(std::vector<Step>& steps, std::string text) {
    // A game line clears the table when it is played, so a new hand begins here.
    if (isGameStartLine(text)) NewHand();
    steps.push_back({.kind = StepKind::Chat, .text = std::move(text)});
  }

  void NewHand() {
    m_shown.reset();
    m_boardCount = 0;
  }

  std::optional<int> Seat(std::string_view text) {
    const auto seat = parseInt(text, 1, kSeatCount);
    // Fail only records the message; the callers see the empty result and return false without
    // adding a message of their own.
    if (!seat) Fail("seat '" + std::string(text) + "' is not 1 to 10");
    return seat;
  }

  std::optional<std::vector<DealtCard>> Cards(const std::vector<std::string_view>& texts) {
    std::vector<DealtCard> cards;
    for (const auto text : texts) {
      const auto card = parseCard(text);
      if (!card) {
        // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about "..." + string&&.
        std::string message = "'";
        message.append(text).append("' is not a card (rank ").append(kRanks);
        message.append(", suit ").append(kSuits).append(")");
        Fail(message);
        return std::nullopt;
      }
      // The same card given twice in one directive fails as well, since the first copy is marked
      // before the second one is checked.
      if (m_shown.test(static_cast<std::size_t>(cardIndex(*card)))) {
        Fail("card " + std::string(text) + " is already dealt in this hand");
        return std::nullopt;
      }
      m_shown.set(static_cast<std::size_t>(cardIndex(*card)));
      cards.push_back(*card);
    }
    return cards;
  }

  bool Fail(const std::string& what) {
    // Only the latest failure is kept; m_number is the line being parsed, set at the start of
    // ParseLine.
    m_error = "line " + std::to_string(m_number) + ": " + what;
    return false;
  }

  std::bitset<52> m_shown;
  int m_boardCount = 0;
  int m_number = 0;
  std::string m_error;
};

std::string amountIn(std::string_view amount) { return " [$" + std::string(amount) + "]"; }

}  // namespace

ScenarioResult parseScenario(std::string_view text) {
  ScenarioResult result;
  Parser parser;
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    // A last line without a newline is read to the end of the text; a text that ends in a newline
    // adds no empty last line.
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Drops the carriage return of CRLF text so it reaches neither the words nor a say text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    // Steps from the lines before the failing one are discarded, so a result carries either steps
    // or an error.
    if (!parser.ParseLine(line, number, result.steps)) {
      result.steps.clear();
      result.error = parser.error();
      return result;
    }
    start = end + 1;
  }
  return result;
}

std::optional<Step> ScenarioSource::NextStep() {
  if (m_next >= m_steps.size()) return std::nullopt;
  // Hands out a copy of each step; m_next only moves forward, so each step is given once.
  return m_steps[m_next++];
}

std::optional<DealtCard> parseCard(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  // The rank is the character's position in kRanks plus 2, and the suit is its position in "cdhs",
  // so 's' gives suit 3.
  const std::size_t rank = kRanks.find(text[0]);
  const std::size_t suit = kSuits.find(text[1]);
  if (rank == std::string_view::npos || suit == std::string_view::npos) return std::nullopt;
  return DealtCard{static_cast<int>(rank) + 2, static_cast<int>(suit)};
}

std::string cardText(const DealtCard& card) {
  // The inverse of parseCard; rank must be 2 to 14 and suit 0 to 3, because they index the strings
  // unchecked.
  return {kRanks[static_cast<std::size_t>(card.rank - 2)],
          kSuits[static_cast<std::size_t>(card.suit)]};
}

bool isGameStartLine(std::string_view line) {
  constexpr std::string_view kStart = "Dealer: Game #";
  constexpr std::string_view kStarts = " starts";
  // Each occurrence is tried in turn, so an earlier match that fails the digits or " starts" test
  // does not hide a later one.
  for (std::size_t at = line.find(kStart); at != std::string_view::npos;
       at = line.find(kStart, at + 1)) {
    // "Dealer: Game #12 starts." passes; "Dealer: Game #12 starts" with nothing after it fails,
    // and so does "Dealer: Game # starts." without digits.
    std::size_t i = at + kStart.size();
    const std::size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    // Digits, " starts" and any one character: the parser's pattern ends in an unescaped dot.
    if (i > digits && line.substr(i, kStarts.size()) == kStarts &&
        line.size() > i + kStarts.size()) {
      return true;
    }
  }
  return false;
}

namespace chat {

std::string blinds(std::string_view smallBlind, std::string_view bigBlind) {
  return "Dealer: Blinds (" + std::string(smallBlind) + "/" + std::string(bigBlind) + ")";
}
std::string gameStarts(std::string_view number) {
  return "Dealer: Game #" + std::string(number) + " starts.";
}
std::string postsSmallBlind(std::string_view name, std::string_view amount) {
  return "Dealer: " + std::string(name) + " posts small blind" + amountIn(amount);
}
std::string postsBigBlind(std::string_view name, std::string_view amount) {
  return "Dealer: " + std::string(name) + " posts big blind" + amountIn(amount);
}
std::string calls(std::string_view name, std::string_view amount) {
  return "Dealer: " + std::string(name) + " calls" + amountIn(amount);
}
std::string raises(std::string_view name, std::string_view amount) {
  return "Dealer: " + std::string(name) + " raises" + amountIn(amount);
}
std::string bets(std::string_view name, std::string_view amount) {
  return "Dealer: " + std::string(name) + " bets" + amountIn(amount);
}
std::string checks(std::string_view name) { return "Dealer: " + std::string(name) + " checks."; }
std::string folds(std::string_view name) { return "Dealer: " + std::string(name) + " folds."; }

std::string dealingFlop(const std::vector<DealtCard>& cards) {
  // Cards are joined with a comma and a blank inside the brackets, so three cards give "[ C1, C2,
  // C3 ]".
  std::string line = "Dealer: ** Dealing Flop ** [ ";
  for (std::size_t i = 0; i < cards.size(); ++i) {
    if (i > 0) line += ", ";
    line += cardText(cards[i]);
  }
  return line + " ]";
}
std::string dealingTurn(const DealtCard& card) {
  return "Dealer: ** Dealing Turn ** [ " + cardText(card) + " ]";
}
std::string dealingRiver(const DealtCard& card) {
  return "Dealer: ** Dealing River ** [ " + cardText(card) + " ]";
}

}  // namespace chat

}  // namespace tablesim
