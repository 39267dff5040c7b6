// The dealer-chat reader: follows the poker client's chat control, sends what is new to the
// stats link and hands out each line. wx-free; the chat watcher runs it on its worker thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/windows.h"
#include "watch/chat_lines.h"

namespace watch {

// Where the reader's findings go. Both are called on the reader's thread.
struct ChatReaderOutputs {
  // The text added to the chat since the last read (the stats link's Send).
  std::function<void(std::string_view piece)> send;
  // Each complete line, then the unfinished rest, of what was read (a HandTracker's Take).
  std::function<void(const ChatLine& line)> line;
};

// The reader's platform calls, so that tests can stand in for the poker client's window.
struct ChatPlatform {
  // The chat control: the first direct child of class "RICHEDIT" of `window` (among the
  // top-level windows when window is kNoWindow); kNoWindow when there is none.
  std::function<platform::WindowHandle(platform::WindowHandle window)> findChat;
  // The watched table window as it is now (the window picker's choice).
  std::function<platform::WindowHandle()> watchedWindow;
  // The length of a control's text, and its text: at most bufferSize - 1 characters and a
  // NUL, returning how many were copied (platform::controlTextLength and controlText).
  std::function<std::size_t(platform::WindowHandle control)> textLength;
  std::function<std::size_t(platform::WindowHandle control, char* buffer, std::size_t bufferSize)>
      text;
};

// The platform's own calls: findChildByClass, the program's watchedWindow, controlTextLength
// and controlText.
ChatPlatform systemChatPlatform();

// The state of one chat control's reading: what was read, where the next line begins. One
// poll reads the whole text when its length has changed, but sends at most its last 1,023
// characters, and searches for line ends only in the new text and the unfinished line
// before it. Every character added to the chat is sent once. Lines begin at the start of the
// text, after a "\r\n", or (after a long jump) at the window's start; each complete line is
// handed out once, in order. The unfinished rest is handed out at once and again, as a
// revision, at every later poll that adds to it, until it is complete; starting over and a
// long jump leave a rest as it was last handed out.
class ChatPoller {
 public:
  // The longest text piece or line looked at, and the longest line handed out (the first
  // 1,023 characters of a longer one).
  static constexpr std::size_t kWindow = 1024;
  static constexpr std::size_t kLongestLine = 1023;
  // The text buffer's first size; a longer chat grows it, so the whole text is always read.
  static constexpr std::size_t kBufferBytes = 2097152;

  ChatPoller();

  // Forget where reading stood: the next poll reads the text from its beginning (or its last
  // 1,023 characters when it is longer).
  void StartOver();

  // One poll of the control: its text length, then, when that changed, its text, the new
  // piece to outputs.send and the new lines to outputs.line. The text is taken as the read
  // returned it, up to its first NUL, however long the length call said it was. Returns
  // false when nothing new was read.
  bool Poll(const ChatPlatform& platform, platform::WindowHandle control,
            const ChatReaderOutputs& outputs);

  // The same over a text given directly (for tests): `length` as the control
  // reported it, `text` as the read returned it (at most length + 1 characters are used).
  bool PollText(std::size_t length, std::string_view text, const ChatReaderOutputs& outputs);

 private:
  bool Consume(std::size_t textLength, const ChatReaderOutputs& outputs);

  std::vector<char> m_buffer;
  std::size_t m_readTo = 0;     // length + 1 of the text last read that was new
  std::size_t m_lineStart = 0;  // where the next line not yet complete begins
  bool m_restPending = false;   // the rest from m_lineStart was handed out, unfinished
};

// The reader's thread body: looks for the chat control every 50 ms, then polls it every
// 50 ms, switching to a new window's control when the watched window changes. Returns 0 once
// shutdown is requested (within 50 ms of it, unless a line's new game is pausing).
int readChat(const ChatPlatform& platform, const ChatReaderOutputs& outputs);

}  // namespace watch
