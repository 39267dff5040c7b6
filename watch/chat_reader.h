// The dealer-chat reader: follows the poker client's chat control, sends what is new to the
// stats link and hands each line to the chat parser. wx-free; the chat watcher runs it on its
// worker thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/windows.h"

namespace watch {

// Where the reader's findings go. Both are called on the reader's thread.
struct ChatReaderOutputs {
  // The text added to the chat since the last read (the stats link's Send).
  std::function<void(std::string_view piece)> send;
  // One line, with its carriage return, or the unfinished rest; true when recognised.
  std::function<bool(std::string_view line)> parse;
};

// The state of one chat control's reading: what was read, up to where lines were handed out.
// One poll reads the whole text when its length has changed, but sends at most its last
// 1,023 characters and cuts only the new text and the unfinished line before it. Every
// character added to the chat is sent once and is part of exactly one line or rest.
class ChatPoller {
 public:
  // The longest text piece or line looked at, and the longest line handed to the parser.
  static constexpr std::size_t kWindow = 1024;
  static constexpr std::size_t kLongestLine = 1023;
  // The text buffer's first size; a longer chat grows it, so the whole text is always read.
  static constexpr std::size_t kBufferBytes = 2097152;

  ChatPoller();

  // Forget where reading stood: the next poll reads the text from its beginning (or its last
  // 1,023 characters when it is longer).
  void StartOver();

  // One poll of the control: its text length, then, when that changed, its text, the new
  // piece to outputs.send and the new lines (and the unfinished rest) to outputs.parse.
  // Returns false when the length had not changed (nothing was read).
  bool Poll(platform::WindowHandle control, const ChatReaderOutputs& outputs);

  // The same over a text given directly (for tests and tools): `length` as the control
  // reported it, `text` as the read returned it (at most length + 1 characters are used).
  bool PollText(std::size_t length, std::string_view text, const ChatReaderOutputs& outputs);

 private:
  bool Consume(std::size_t length, const ChatReaderOutputs& outputs);

  std::vector<char> m_buffer;
  std::size_t m_readTo = 0;     // text length + 1 at the last read that saw a change
  std::size_t m_lineStart = 0;  // where the next, not yet complete, line begins
  std::size_t m_failedAt = 0;   // length + 1 when the unfinished rest was last not recognised
};

// The reader's platform calls, so that tests can stand in for the poker client's window.
struct ChatPlatform {
  // The chat control: the first direct child of class "RICHEDIT" of `window` (among the
  // top-level windows when window is kNoWindow); kNoWindow when there is none.
  std::function<platform::WindowHandle(platform::WindowHandle window)> findChat;
  // The watched table window as it is now (the window picker's choice).
  std::function<platform::WindowHandle()> watchedWindow;
  // One poll of `control` through `poller` (ChatPoller::Poll by default).
  std::function<bool(ChatPoller& poller, platform::WindowHandle control,
                     const ChatReaderOutputs& outputs)>
      poll;
};

// The platform's own calls: findChildByClass, the program's watchedWindow, ChatPoller::Poll.
ChatPlatform systemChatPlatform();

// The reader's thread body: looks for the chat control every 50 ms, then polls it every
// 50 ms, switching to a new window's control when the watched window changes. Returns 0 once
// shutdown is requested (within 50 ms of it, unless the parser is pausing).
int readChat(const ChatPlatform& platform, const ChatReaderOutputs& outputs);

}  // namespace watch
