// chat-replay [FILE]: the dealer-chat parser over a saved chat (FILE, or standard input when
// none is named). The chat is cut at each "\r\n" and every line goes to ParseChatLine with
// one fresh hand state and no new-game pause; each line gives one output line:
//   number TAB recognised TAB pot TAB rake TAB smallBlind TAB bigBlind TAB toCall TAB
//   potOddsText TAB placements TAB repaint
// with the number counted from 1, the five values in "%.2f", the number of placements that
// the line posted, and recognised and repaint as 1 or 0.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "common/table_sink.h"
#include "platform/debug_output.h"
#include "watch/chat_lines.h"
#include "watch/chat_parser.h"
#include "watch/hand_state.h"

namespace {

// Counts what one line asks of the table.
class CountingTable : public common::TableSink {
 public:
  void PostPlacement(common::CanvasCard, int) override { ++m_placements; }
  void RequestRepaint() override { m_repaint = true; }

  void Clear() {
    m_placements = 0;
    m_repaint = false;
  }
  int placements() const { return m_placements; }
  bool repaint() const { return m_repaint; }

 private:
  int m_placements = 0;
  bool m_repaint = false;
};

// All bytes of `file`, NUL bytes and carriage returns included; nothing on a read error.
std::optional<std::string> readAll(std::FILE* file) {
  std::string text;
  char block[65536];
  std::size_t count;
  while ((count = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, count);
  if (std::ferror(file)) return std::nullopt;
  return text;
}

void appendValue(std::string& out, double value) {
  // A double printed with two decimals takes at most 309 digits, a sign and ".00".
  char text[400];
  const int length = std::snprintf(text, sizeof text, "%.2f", value);
  if (length > 0) out.append(text, std::min<std::size_t>(length, sizeof text - 1));
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // The chat's "\r\n" must reach the cutter unchanged, and output lines end in "\n" alone.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (argc > 2) {
    std::fprintf(stderr, "usage: chat-replay [FILE]\n");
    return 2;
  }

  std::optional<std::string> chat;
  if (argc == 2) {
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
      std::fprintf(stderr, "chat-replay: cannot open %s: %s\n", argv[1], std::strerror(errno));
      return 1;
    }
    chat = readAll(file);
    std::fclose(file);
  } else {
    chat = readAll(stdin);
  }
  if (!chat) {
    std::fprintf(stderr, "chat-replay: cannot read %s\n", argc == 2 ? argv[1] : "standard input");
    return 1;
  }

  // The parser's "New Game!!" diagnostics stay out of the system log: the placement count
  // already shows each new game.
  platform::DebugCapture quiet([](std::string_view) {});

  const watch::ChatLines lines = watch::cutChatLines(*chat);
  watch::HandState state;
  state.Reset();
  CountingTable table;
  const watch::ChatParseOptions noPause{.pauseOnNewGame = false};
  long number = 0;
  std::string out;
  const auto replay = [&](std::string_view line) {
    table.Clear();
    const bool recognised = watch::ParseChatLine(line, state, table, noPause);
    out.clear();
    out += std::to_string(++number);
    out += recognised ? "\t1\t" : "\t0\t";
    appendValue(out, state.pot.load());
    out += '\t';
    appendValue(out, state.rake.load());
    out += '\t';
    appendValue(out, state.smallBlind.load());
    out += '\t';
    appendValue(out, state.bigBlind.load());
    out += '\t';
    appendValue(out, state.toCall.load());
    out += '\t';
    out += watch::PotOddsText(state);
    out += '\t';
    out += std::to_string(table.placements());
    out += table.repaint() ? "\t1\n" : "\t0\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
  };
  for (std::string_view line : lines.complete) replay(line);
  if (!lines.rest.empty()) replay(lines.rest);

  return std::fflush(stdout) == 0 ? 0 : 1;
}
