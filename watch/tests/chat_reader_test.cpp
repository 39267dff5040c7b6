#include "watch/chat_reader.h"
#include "watch/tests/visible_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "common/shutdown.h"

namespace watch {
namespace {

// One line as the poller handed it out.
struct Handed {
  std::string text;
  bool complete = true;
  bool revision = false;
  bool operator==(const Handed&) const = default;
};

void PrintTo(const Handed& line, std::ostream* out) {
  *out << (line.complete ? "line" : "rest") << (line.revision ? " (revised) \"" : " \"")
       << visible(line.text) << "\"";
}

Handed line(std::string text, bool revision = false) { return {std::move(text), true, revision}; }
Handed rest(std::string text, bool revision = false) { return {std::move(text), false, revision}; }

using Lines = std::vector<Handed>;
using Pieces = std::vector<std::string>;

// What polls gave the stats link and the hand.
struct PollRecord {
  Pieces sent;
  Lines lines;
};

class Recorder {
 public:
  ChatReaderOutputs Outputs() {
    return {
        [this](std::string_view piece) { m_record.sent.emplace_back(piece); },
        [this](const ChatLine& handed) {
          m_record.lines.push_back({std::string(handed.text), handed.complete, handed.revision});
        }};
  }
  PollRecord Take() { return std::exchange(m_record, {}); }

 private:
  PollRecord m_record;
};

bool pollText(ChatPoller& poller, Recorder& recorder, const std::string& text) {
  return poller.PollText(text.size(), text, recorder.Outputs());
}

TEST(ChatPoller, CompleteLinesKeepTheirCarriageReturnAndTheRestFollows) {
  ChatPoller poller;
  Recorder recorder;
  EXPECT_TRUE(pollText(poller, recorder, "A\r\nB\r\n\r\nC"));
  const PollRecord record = recorder.Take();
  EXPECT_EQ(record.sent, Pieces{"A\r\nB\r\n\r\nC"});
  // An empty line is its "\r" alone.
  EXPECT_EQ(record.lines, (Lines{line("A\r"), line("B\r"), line("\r"), rest("C")}));
  // The same length again: nothing is read, sent or handed out.
  EXPECT_FALSE(pollText(poller, recorder, "A\r\nB\r\n\r\nC"));
  EXPECT_EQ(recorder.Take().lines, Lines{});
  // Nothing after the last line end: no rest is handed out.
  EXPECT_TRUE(pollText(poller, recorder, "A\r\nB\r\n\r\nC\r\n"));
  EXPECT_EQ(recorder.Take().lines, Lines{line("C\r", true)});
}

// A line always begins right after a "\r\n", however the reads fell: the unfinished rest is
// handed out again, revised, at every read that adds to it, until its line end arrives.
TEST(ChatPoller, TheRestIsRevisedUntilItsLineEndArrives) {
  ChatPoller poller;
  Recorder recorder;
  struct Step {
    std::string text;
    Lines lines;
    std::string sent;
  };
  const std::string first = "Dealer: Game #1 starts.\r\nDealer: Ann calls [$2]";
  const Step steps[] = {
      {first, {line("Dealer: Game #1 starts.\r"), rest("Dealer: Ann calls [$2]")}, first},
      // The "\r" alone does not end the line.
      {first + "\r", {rest("Dealer: Ann calls [$2]\r", true)}, "\r"},
      {first + "\r\nDealer: Bob folds.\r\n\r\nDealer: Cy",
       {line("Dealer: Ann calls [$2]\r", true), line("Dealer: Bob folds.\r"), line("\r"),
        rest("Dealer: Cy")},
       "\nDealer: Bob folds.\r\n\r\nDealer: Cy"},
      {first + "\r\nDealer: Bob folds.\r\n\r\nDealer: Cy checks.",
       {rest("Dealer: Cy checks.", true)},
       " checks."},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(visible(step.text));
    EXPECT_TRUE(pollText(poller, recorder, step.text));
    const PollRecord record = recorder.Take();
    EXPECT_EQ(record.lines, step.lines);
    // Each piece starts with the first character added since the last read.
    EXPECT_EQ(record.sent, Pieces{step.sent});
  }
}

TEST(ChatPoller, PiecesAndLongChats) {
  struct Case {
    const char* name;
    std::size_t firstLength;
    std::size_t secondLength;
    std::size_t sentFrom;  // index where the second poll's piece begins
    std::size_t restFrom;  // and its unfinished rest
    bool revision;         // the second poll's rest revises the first one's
  };
  const Case cases[] = {
      // Indexes 10 to 14: every character added since the last read.
      {"10 grows to 15", 10, 15, 10, 0, true},
      // Only the last 1,023 characters of a long first read are sent and examined.
      {"first read of 5,000", 0, 5000, 5000 - 1023, 5000 - 1023, false},
      {"first read of 1,023", 0, 1023, 0, 0, false},
      // A long jump: the rest then begins at the window's start, a line of its own.
      {"a jump of 3,000", 100, 3100, 3100 - 1023, 3100 - 1023, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string chat;
    for (std::size_t i = 0; i < c.secondLength; ++i) chat += static_cast<char>('a' + i % 26);
    ChatPoller poller;
    Recorder recorder;
    if (c.firstLength > 0) {
      pollText(poller, recorder, chat.substr(0, c.firstLength));
      recorder.Take();
    }
    pollText(poller, recorder, chat);
    const PollRecord record = recorder.Take();
    ASSERT_EQ(record.sent.size(), 1u);
    EXPECT_EQ(record.sent[0], chat.substr(c.sentFrom));
    EXPECT_EQ(record.lines, Lines{rest(chat.substr(c.restFrom), c.revision)});
  }
}

TEST(ChatPoller, AShorterChatIsReadAgainFromItsBeginning) {
  ChatPoller poller;
  Recorder recorder;
  pollText(poller, recorder, "Dealer: Game #1 starts.\r\nDealer: Ann folds.");
  recorder.Take();
  pollText(poller, recorder, "Dealer: Game #2 starts.\r\n");
  const PollRecord record = recorder.Take();
  EXPECT_EQ(record.sent, Pieces{"Dealer: Game #2 starts.\r\n"});
  // A new line, not a revision of the rest read before the chat was cleared.
  EXPECT_EQ(record.lines, Lines{line("Dealer: Game #2 starts.\r")});
}

TEST(ChatPoller, LinesAreCutToTheLineBufferAndTextsOfAnyLengthAreRead) {
  ChatPoller poller;
  Recorder recorder;
  // A line that grows slowly to 3,000 characters before its line end arrives.
  std::string chat;
  for (int step = 0; step < 30; ++step) {
    chat += std::string(100, 'x');
    pollText(poller, recorder, chat);
    const Lines lines = recorder.Take().lines;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], rest(chat.substr(0, ChatPoller::kLongestLine), step > 0));
  }
  chat += "\r\n";
  pollText(poller, recorder, chat);
  EXPECT_EQ(recorder.Take().lines, Lines{line(std::string(ChatPoller::kLongestLine, 'x'), true)});

  // A chat longer than the first buffer (2 MiB) is read whole: its new lines still arrive.
  ChatPoller big;
  std::string huge(ChatPoller::kBufferBytes + 10, 'y');
  pollText(big, recorder, huge);
  recorder.Take();
  huge += "\r\nDealer: Game #9 starts.\r\n";
  pollText(big, recorder, huge);
  EXPECT_EQ(recorder.Take().lines.at(1), line("Dealer: Game #9 starts.\r"));
}

// A text shorter than its reported length (the control lost text between the two calls) or a
// failed read (empty text) never reads past what was copied.
TEST(ChatPoller, ReadsShorterThanTheLengthAreSafe) {
  ChatPoller poller;
  Recorder recorder;
  EXPECT_TRUE(poller.PollText(40, "Dealer: x\r\n", recorder.Outputs()));
  EXPECT_EQ(recorder.Take().lines, Lines{line("Dealer: x\r")});
  EXPECT_TRUE(poller.PollText(80, "", recorder.Outputs()));
  const PollRecord record = recorder.Take();
  EXPECT_EQ(record.sent, Pieces{""});
  EXPECT_EQ(record.lines, Lines{});
}

// A chat that grows between the length call and the text call: the read returns up to one
// character more than the length said (it asks for length + 2 bytes with the NUL), and what
// it returned is what was read. Every character is sent once and lands in one line.
TEST(ChatPoller, TextThatGrowsBetweenTheLengthAndTheReadIsTakenAsRead) {
  const std::string chat =
      "Dealer: Game #1 starts.\r\nDealer: Ann calls [$2]\r\nDealer: Bob folds.\r\n";
  for (std::size_t perPoll : {1, 4}) {
    SCOPED_TRACE("the client writes " + std::to_string(perPoll) +
                 " characters between polls and one or more between the two calls");
    std::size_t written = 0;
    const auto write = [&](std::size_t count) { written = std::min(written + count, chat.size()); };
    ChatPlatform client;
    client.textLength = [&](platform::WindowHandle) { return written; };
    client.text = [&](platform::WindowHandle, char* buffer, std::size_t bufferSize) {
      write(1 + perPoll % 3);
      const std::size_t copied = std::min(written, bufferSize - 1);
      chat.copy(buffer, copied);
      buffer[copied] = '\0';
      return copied;
    };
    ChatPoller poller;
    Recorder recorder;
    std::string sent;
    std::vector<std::string> complete;
    for (int poll = 0; poll < 1000 && sent.size() < chat.size(); ++poll) {
      write(perPoll);
      poller.Poll(client, 1, recorder.Outputs());
      const PollRecord record = recorder.Take();
      for (const std::string& piece : record.sent) sent += piece;
      for (const Handed& handed : record.lines) {
        if (handed.complete) complete.push_back(handed.text);
      }
    }
    EXPECT_EQ(visible(sent), visible(chat));
    EXPECT_EQ(complete,
              (std::vector<std::string>{"Dealer: Game #1 starts.\r", "Dealer: Ann calls [$2]\r",
                                        "Dealer: Bob folds.\r"}));
  }
}

// ---- The reader's loops, over a stand-in platform ----

class FakeClient {
 public:
  // Windows 1 and 2 have chat controls 11 and 12; others have none.
  void SetText(platform::WindowHandle control, std::string text) {
    std::lock_guard lock(m_mutex);
    m_texts[control] = std::move(text);
  }
  // How often the reader has looked for a chat control in `window`.
  int Searches(platform::WindowHandle window) {
    std::lock_guard lock(m_mutex);
    return m_searches[window];
  }
  std::atomic<platform::WindowHandle> watched{platform::kNoWindow};

  ChatPlatform Platform() {
    ChatPlatform chat;
    chat.findChat = [this](platform::WindowHandle window) -> platform::WindowHandle {
      std::lock_guard lock(m_mutex);
      ++m_searches[window];
      return window == 1 || window == 2 ? window + 10 : platform::kNoWindow;
    };
    chat.watchedWindow = [this] { return watched.load(); };
    chat.textLength = [this](platform::WindowHandle control) {
      std::lock_guard lock(m_mutex);
      return m_texts[control].size();
    };
    chat.text = [this](platform::WindowHandle control, char* buffer, std::size_t bufferSize) {
      std::lock_guard lock(m_mutex);
      const std::string& text = m_texts[control];
      const std::size_t copied = std::min(text.size(), bufferSize - 1);
      text.copy(buffer, copied);
      buffer[copied] = '\0';
      return copied;
    };
    return chat;
  }

 private:
  std::mutex m_mutex;
  std::map<platform::WindowHandle, std::string> m_texts;
  std::map<platform::WindowHandle, int> m_searches;
};

// Follows windows as the watched one changes, looks again while the watched window has no
// chat control, then ends on shutdown. Runs in a child process (the shutdown signal is never
// cleared); exits with 0 when all went as expected, else prints why and exits with 1.
[[noreturn]] void followWindowsThenShutDown() {
  const auto fail = [](const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::_Exit(1);
  };
  FakeClient client;
  client.SetText(11, "Dealer: one\r\n");
  client.SetText(12, "Dealer: two\r\n");
  std::mutex mutex;
  std::vector<std::string> handed;
  const ChatReaderOutputs outputs{{}, [&](const ChatLine& line) {
                                    std::lock_guard lock(mutex);
                                    handed.emplace_back(line.text);
                                  }};
  const auto timesHanded = [&](const std::string& line) {
    std::lock_guard lock(mutex);
    return std::count(handed.begin(), handed.end(), line);
  };
  // Up to 10 s for a condition that the reader makes true.
  const auto eventually = [](const auto& condition) {
    for (int i = 0; i < 2000; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  };

  std::atomic<int> result{-1};
  std::thread reader([&] { result = readChat(client.Platform(), outputs); });
  client.watched = 1;
  if (!eventually([&] { return timesHanded("Dealer: one\r") == 1; })) {
    fail("window 1's chat line never arrived");
  }
  client.watched = 2;  // a new choice: the other window's chat from its beginning
  if (!eventually([&] { return timesHanded("Dealer: two\r") == 1; })) {
    fail("window 2's chat line never arrived after the switch");
  }
  // No chat control there: back to looking, which searches window 3 every 50 ms. The first
  // search is the switch's own; the looking loop makes the later ones.
  client.watched = 3;
  if (!eventually([&] { return client.Searches(3) >= 3; })) {
    fail("window 3 was searched " + std::to_string(client.Searches(3)) +
         " times, not again and again");
  }
  client.SetText(11, "Dealer: one\r\nDealer: three\r\n");
  client.watched = 1;  // found again: read from its beginning
  if (!eventually([&] { return timesHanded("Dealer: three\r") == 1; })) {
    fail("window 1's new line never arrived after looking again");
  }
  if (timesHanded("Dealer: one\r") != 2) {
    fail("window 1's first line was handed out " + std::to_string(timesHanded("Dealer: one\r")) +
         " times, not twice (once per reading from the beginning)");
  }
  const auto asked = std::chrono::steady_clock::now();
  common::requestShutdown();
  reader.join();
  const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - asked)
                          .count();
  if (result != 0) fail("the reader returned " + std::to_string(result.load()) + ", not 0");
  if (tookMs >= 2000) fail("the reader ended " + std::to_string(tookMs) + " ms after shutdown");
  std::_Exit(0);
}

TEST(ChatReaderDeathTest, FollowsTheWatchedWindowAndEndsOnShutdown) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(followWindowsThenShutDown(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace watch
