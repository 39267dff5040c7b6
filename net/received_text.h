// What the stats server sends, turned into text for the net pane: the server's bytes carry no
// declared encoding, so valid UTF-8 is kept and every other byte is read as Latin-1.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace net {

// The most bytes the link takes from the socket in one read.
inline constexpr std::size_t kReceiveSize = 5000;

struct ReceivedText {
  // UTF-8 text for the pane: at most twice as long as the bytes it came from.
  std::string text;
  // The first bytes (at most 3) of a UTF-8 character that the read ended in the middle of;
  // hand them to the next decodeReceived call.
  std::string carry;
};

// Decodes one read of server bytes. `carry` is what the previous call left (empty at the
// start of a connection); `bytes` is the read, cut here at its first NUL byte if it holds one
// (what follows a NUL is discarded). Every byte before the cut appears in the result or in
// the returned carry: each valid UTF-8 sequence (no overlong forms, no surrogates, at most
// U+10FFFF) as it is, any other byte as the Latin-1 character of that value. A read cut at a
// NUL leaves no carry, since the bytes after it never continue what came before. Any thread.
ReceivedText decodeReceived(std::string_view carry, std::string_view bytes);

// The carried bytes of a connection that has ended, as Latin-1 text. Any thread.
std::string flushCarry(std::string_view carry);

}  // namespace net
