#include "watch/chat_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/shutdown.h"

namespace watch {
namespace {

// What one poll gave the stats link and the parser.
struct PollRecord {
  std::vector<std::string> sent;
  std::vector<std::string> parsed;
};

// A parser stand-in that recognises the lines listed in `recognised` (exact text).
class Recorder {
 public:
  explicit Recorder(std::vector<std::string> recognised = {})
      : m_recognised(std::move(recognised)) {}

  ChatReaderOutputs Outputs() {
    return {[this](std::string_view piece) { m_record.sent.emplace_back(piece); },
            [this](std::string_view line) {
              m_record.parsed.emplace_back(line);
              for (const std::string& known : m_recognised) {
                if (line == known) return true;
              }
              return false;
            }};
  }
  PollRecord Take() { return std::exchange(m_record, {}); }

 private:
  std::vector<std::string> m_recognised;
  PollRecord m_record;
};

bool pollText(ChatPoller& poller, Recorder& recorder, const std::string& text) {
  return poller.PollText(text.size(), text, recorder.Outputs());
}

using Lines = std::vector<std::string>;

TEST(ChatPoller, CompleteLinesKeepTheirCarriageReturnAndTheRestFollows) {
  ChatPoller poller;
  Recorder recorder;
  EXPECT_TRUE(pollText(poller, recorder, "A\r\nB\r\n"));
  const PollRecord record = recorder.Take();
  EXPECT_EQ(record.sent, Lines{"A\r\nB\r\n"});
  EXPECT_EQ(record.parsed, (Lines{"A\r", "B\r", ""}));
  // The same length again: nothing is read, sent or parsed.
  EXPECT_FALSE(pollText(poller, recorder, "A\r\nB\r\n"));
  EXPECT_EQ(recorder.Take().parsed, Lines{});
}

// A recognised rest counts as done up to the end of the text read: the carriage return that
// completes it later begins the next line, which keeps every character of the chat.
TEST(ChatPoller, RecognisedRestIsNotHandedOverAgain) {
  ChatPoller poller;
  Recorder recorder({"Dealer: Ann calls [$2]"});
  const std::string first = "Dealer: Game #1 starts.\r\nDealer: Ann calls [$2]";
  pollText(poller, recorder, first);
  EXPECT_EQ(recorder.Take().parsed, (Lines{"Dealer: Game #1 starts.\r", "Dealer: Ann calls [$2]"}));
  const std::string second = first + "\r\nDealer: Bob folds.\r\n";
  pollText(poller, recorder, second);
  const PollRecord record = recorder.Take();
  EXPECT_EQ(record.parsed, (Lines{"\r\nDealer: Bob folds.\r", ""}));
  // The piece sent starts with the first character added since the last read.
  EXPECT_EQ(record.sent, Lines{"\r\nDealer: Bob folds.\r\n"});
}

TEST(ChatPoller, UnrecognisedRestIsOfferedAgainOnlyWhenTheLengthChanges) {
  ChatPoller poller;
  Recorder recorder;
  pollText(poller, recorder, "Dealer: Eve");
  EXPECT_EQ(recorder.Take().parsed, Lines{"Dealer: Eve"});
  EXPECT_FALSE(pollText(poller, recorder, "Dealer: Eve"));
  pollText(poller, recorder, "Dealer: Eve folds.");
  EXPECT_EQ(recorder.Take().parsed, Lines{"Dealer: Eve folds."});
  pollText(poller, recorder, "Dealer: Eve folds.\r\nDealer: Dan");
  EXPECT_EQ(recorder.Take().parsed, (Lines{"Dealer: Eve folds.\r", "Dealer: Dan"}));
}

TEST(ChatPoller, PiecesAndLongChats) {
  struct Case {
    const char* name;
    std::size_t firstLength;
    std::size_t secondLength;
    std::size_t sentFrom;  // index where the second poll's piece begins
  };
  const Case cases[] = {
      // Indexes 10 to 14: every character added since the last read.
      {"10 grows to 15", 10, 15, 10},
      // Only the last 1,023 characters of a long first read are sent and examined.
      {"first read of 5,000", 0, 5000, 5000 - 1023},
      {"first read of 1,023", 0, 1023, 0},
      {"a jump of 3,000", 100, 3100, 3100 - 1023},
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
    ASSERT_EQ(record.parsed.size(), 1u);  // the unfinished rest
    EXPECT_LE(record.parsed[0].size(), ChatPoller::kLongestLine);
  }
}

TEST(ChatPoller, AShorterChatIsReadAgainFromItsBeginning) {
  ChatPoller poller;
  Recorder recorder;
  pollText(poller, recorder, "Dealer: Game #1 starts.\r\nDealer: Ann folds.\r\n");
  recorder.Take();
  pollText(poller, recorder, "Dealer: Game #2 starts.\r\n");
  const PollRecord record = recorder.Take();
  EXPECT_EQ(record.sent, Lines{"Dealer: Game #2 starts.\r\n"});
  EXPECT_EQ(record.parsed, (Lines{"Dealer: Game #2 starts.\r", ""}));
}

TEST(ChatPoller, LinesAreCutToTheLineBufferAndTextsOfAnyLengthAreRead) {
  ChatPoller poller;
  Recorder recorder;
  // A line that grows slowly to 3,000 characters before its line end arrives.
  std::string chat;
  for (int step = 0; step < 30; ++step) {
    chat += std::string(100, 'x');
    pollText(poller, recorder, chat);
  }
  recorder.Take();
  chat += "\r\n";
  pollText(poller, recorder, chat);
  const PollRecord record = recorder.Take();
  ASSERT_EQ(record.parsed.size(), 2u);
  EXPECT_EQ(record.parsed[0], std::string(ChatPoller::kLongestLine, 'x'));

  // A chat longer than the first buffer (2 MiB) is read whole: its new lines still arrive.
  ChatPoller big;
  std::string huge(ChatPoller::kBufferBytes + 10, 'y');
  pollText(big, recorder, huge);
  recorder.Take();
  huge += "\r\nDealer: Game #9 starts.\r\n";
  pollText(big, recorder, huge);
  EXPECT_EQ(recorder.Take().parsed.at(1), "Dealer: Game #9 starts.\r");
}

// A text shorter than its reported length (the control lost text between the two calls) or a
// failed read (empty text) never reads past what was copied.
TEST(ChatPoller, ReadsShorterThanTheLengthAreSafe) {
  ChatPoller poller;
  Recorder recorder;
  EXPECT_TRUE(poller.PollText(40, "Dealer: x\r\n", recorder.Outputs()));
  EXPECT_EQ(recorder.Take().parsed, (Lines{"Dealer: x\r", ""}));
  EXPECT_TRUE(poller.PollText(80, "", recorder.Outputs()));
  const PollRecord record = recorder.Take();
  EXPECT_EQ(record.sent, Lines{""});
}

// ---- The reader's loops, over a stand-in platform ----

class FakeClient {
 public:
  // Windows 1 and 2 have chat controls 11 and 12; others have none.
  void SetText(platform::WindowHandle control, std::string text) {
    std::lock_guard lock(m_mutex);
    m_texts[control] = std::move(text);
  }
  std::atomic<platform::WindowHandle> watched{platform::kNoWindow};

  ChatPlatform Platform() {
    ChatPlatform chat;
    chat.findChat = [](platform::WindowHandle window) -> platform::WindowHandle {
      return window == 1 || window == 2 ? window + 10 : platform::kNoWindow;
    };
    chat.watchedWindow = [this] { return watched.load(); };
    chat.poll = [this](ChatPoller& poller, platform::WindowHandle control,
                       const ChatReaderOutputs& outputs) {
      std::string text;
      {
        std::lock_guard lock(m_mutex);
        text = m_texts[control];
      }
      return poller.PollText(text.size(), text, outputs);
    };
    return chat;
  }

 private:
  std::mutex m_mutex;
  std::map<platform::WindowHandle, std::string> m_texts;
};

// Follows windows as the watched one changes, then ends on shutdown; exits with 0 when all
// went as expected, else with the number of the step that failed.
[[noreturn]] void followWindowsThenShutDown() {
  FakeClient client;
  client.SetText(11, "Dealer: one\r\n");
  client.SetText(12, "Dealer: two\r\n");
  std::mutex mutex;
  Lines parsed;
  const ChatReaderOutputs outputs{{}, [&](std::string_view line) {
                                    std::lock_guard lock(mutex);
                                    parsed.emplace_back(line);
                                    return false;
                                  }};
  const auto seen = [&](const std::string& line) {
    for (int i = 0; i < 2000; ++i) {  // up to 10 s
      {
        std::lock_guard lock(mutex);
        for (const std::string& p : parsed) {
          if (p == line) return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  };
  std::atomic<int> result{-1};
  std::thread reader([&] { result = readChat(client.Platform(), outputs); });
  client.watched = 1;
  if (!seen("Dealer: one\r")) std::_Exit(10);
  client.watched = 2;  // a new choice: the other window's chat from its beginning
  if (!seen("Dealer: two\r")) std::_Exit(11);
  client.watched = 3;  // no chat control there: back to looking
  client.watched = 1;
  client.SetText(11, "Dealer: one\r\nDealer: three\r\n");
  if (!seen("Dealer: three\r")) std::_Exit(12);
  const auto asked = std::chrono::steady_clock::now();
  common::requestShutdown();
  reader.join();
  const auto took = std::chrono::steady_clock::now() - asked;
  std::_Exit(result == 0 && took < std::chrono::seconds(2) ? 0 : 13);
}

// The shutdown signal is process-wide and never cleared: this runs in a child process.
TEST(ChatReaderDeathTest, FollowsTheWatchedWindowAndEndsOnShutdown) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(followWindowsThenShutDown(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace watch
