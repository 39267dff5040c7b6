/*
 * Decodes server bytes into UTF-8 text. decodeReceived joins the previous carry to the new read
 * and walks it with examine: valid sequences are copied, each other byte becomes its two-byte
 * Latin-1 encoding, and an incomplete sequence at the end is kept as the next carry. flushCarry
 * turns a leftover carry into Latin-1 text in the same way.
 */
#include "net/received_text.h"

namespace net {
namespace {

enum class SequenceKind { kValid, kInvalid, kUnfinished };

struct Sequence {
  SequenceKind kind;
  std::size_t length;  // bytes of a valid sequence; 1 for an invalid one
};

// The UTF-8 sequence at the start of `text` (not empty). The ranges of the second byte rule
// out overlong forms (E0, F0), surrogates (ED) and code points above U+10FFFF (F4).
Sequence examine(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {SequenceKind::kValid, 1};
  std::size_t length = 0;
  // The second byte defaults to 80..BF; the lead byte cases below narrow this range.
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead == 0xE0) {
    length = 3;
    secondLow = 0xA0;
  } else if (lead == 0xED) {
    length = 3;
    secondHigh = 0x9F;
  } else if (lead >= 0xE1 && lead <= 0xEF) {
    length = 3;
  } else if (lead == 0xF0) {
    length = 4;
    secondLow = 0x90;
  } else if (lead >= 0xF1 && lead <= 0xF3) {
    length = 4;
  } else if (lead == 0xF4) {
    length = 4;
    secondHigh = 0x8F;
  } else {
    // C0, C1, F5..FF and a stray continuation byte 80..BF cannot start a sequence.
    return {SequenceKind::kInvalid, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    // The input ends after i bytes of the sequence, so i is their count: for example, E2 82
    // returns kUnfinished with length 2.
    if (i >= text.size()) return {SequenceKind::kUnfinished, i};
    const auto byte = static_cast<unsigned char>(text[i]);
    const unsigned char low = i == 1 ? secondLow : 0x80;
    const unsigned char high = i == 1 ? secondHigh : 0xBF;
    // Only the lead byte is marked invalid, so decoding resumes at the byte after it and a valid
    // sequence that follows is kept.
    if (byte < low || byte > high) return {SequenceKind::kInvalid, 1};
  }
  return {SequenceKind::kValid, length};
}

void appendLatin1(std::string& out, char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x80) {
    out += c;
  } else {
    // A byte of 80..FF maps to U+0080..U+00FF: for example, E9 becomes C3 A9.
    out += static_cast<char>(0xC0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
  }
}

}  // namespace

ReceivedText decodeReceived(std::string_view carry, std::string_view bytes) {
  const std::size_t nul = bytes.find('\0');
  const bool cutAtNul = nul != std::string_view::npos;
  if (cutAtNul) bytes = bytes.substr(0, nul);

  std::string input;
  input.reserve(carry.size() + bytes.size());
  input.append(carry).append(bytes);

  ReceivedText result;
  result.text.reserve(input.size());
  const std::string_view rest(input);
  std::size_t i = 0;
  while (i < rest.size()) {
    const Sequence sequence = examine(rest.substr(i));
    if (sequence.kind == SequenceKind::kValid) {
      result.text.append(rest.substr(i, sequence.length));
      i += sequence.length;
    } else if (sequence.kind == SequenceKind::kUnfinished && !cutAtNul) {
      result.carry.assign(rest.substr(i));
      break;
    } else {
      appendLatin1(result.text, rest[i]);
      ++i;
    }
  }
  return result;
}

std::string flushCarry(std::string_view carry) {
  std::string text;
  for (const char c : carry) appendLatin1(text, c);
  return text;
}

}  // namespace net
