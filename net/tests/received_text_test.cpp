#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "net/received_text.h"

namespace net {
namespace {

std::string printable(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      text += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      text += hex;
    }
  }
  return text;
}

struct DecodeCase {
  const char* what;
  std::vector<std::string> reads;  // in arrival order, each decoded with the carry before it
  std::string text;                // all the reads' text together
  std::string carry;               // left after the last read
};

// What the pane shows for the bytes as they arrive, whatever cuts the reads make.
TEST(ReceivedText, DecodesUtf8WhereValidLatin1ElsewhereAndCarriesSplitCharacters) {
  using namespace std::string_literals;
  const std::vector<DecodeCase> cases = {
      {"plain text", {"Advice: AK, group 2: raise.\r\n"}, "Advice: AK, group 2: raise.\r\n", ""},
      {"UTF-8 of 2, 3 and 4 bytes",
       {"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x82\xa1"},
       "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x82\xa1",
       ""},
      {"Latin-1", {"caf\xe9 cr\xe8me \xff"}, "caf\xc3\xa9 cr\xc3\xa8me \xc3\xbf", ""},
      {"mixed in one read", {"\xe9 and \xe2\x82\xac"}, "\xc3\xa9 and \xe2\x82\xac", ""},
      // E9 could begin a three-byte character: the next read decides.
      {"a Latin-1 letter at the end of a read", {"caf\xe9", "\r\n"}, "caf\xc3\xa9\r\n", ""},
      {"overlong form", {"\xc0\xaf"}, "\xc3\x80\xc2\xaf", ""},
      {"overlong three-byte form", {"\xe0\x80\xaf"}, "\xc3\xa0\xc2\x80\xc2\xaf", ""},
      {"surrogate", {"\xed\xa0\x80"}, "\xc3\xad\xc2\xa0\xc2\x80", ""},
      {"beyond U+10FFFF", {"\xf4\x90\x80\x80"}, "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80", ""},
      {"lead byte F5", {"\xf5!"}, "\xc3\xb5!", ""},
      {"lone continuation byte",
       {"a\x80"
        "b"},
       "a\xc2\x80"
       "b",
       ""},
      {"cut at the first NUL", {"xy\0hidden\0"s}, "xy", ""},
      {"NUL first", {"\0everything"s}, "", ""},
      {"three-byte character over two reads", {"ab\xe2\x82", "\xac!"}, "ab\xe2\x82\xac!", ""},
      {"four-byte character over three reads",
       {"\xf0", "\x9f\x82", "\xa1"},
       "\xf0\x9f\x82\xa1",
       ""},
      {"a read that ends unfinished keeps its carry", {"ok \xe2\x82"}, "ok ", "\xe2\x82"},
      {"carry that the next read does not finish",
       {"\xe2\x82", "A"},
       "\xc3\xa2\xc2\x82"
       "A",
       ""},
      {"carry before a read that begins with NUL", {"\xe2\x82", "\0tail"s}, "\xc3\xa2\xc2\x82", ""},
      {"unfinished before a NUL is not carried", {"\xe2\x82\0\xac"s}, "\xc3\xa2\xc2\x82", ""},
      {"an empty read keeps the carry", {"\xc3", ""}, "", "\xc3"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    std::string carry;
    for (const std::string& read : c.reads) {
      ReceivedText received = decodeReceived(carry, read);
      text += received.text;
      carry = received.carry;
    }
    EXPECT_EQ(printable(text), printable(c.text));
    EXPECT_EQ(printable(carry), printable(c.carry));
  }
}

TEST(ReceivedText, FlushedCarryIsLatin1) {
  EXPECT_EQ(flushCarry(""), "");
  EXPECT_EQ(flushCarry("\xe2\x82"), "\xc3\xa2\xc2\x82");
  EXPECT_EQ(flushCarry("a"), "a");
}

// Random streams of short UTF-8 characters, Latin-1 bytes and fragments, cut into random
// reads: the text never depends on the cuts, every byte is accounted for, and the result is
// valid UTF-8 (decoding it again leaves it as it is).
TEST(ReceivedText, TextDoesNotDependOnWhereReadsAreCut) {
  const unsigned seed = 20240611;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);
  const std::vector<std::string> pieces = {
      "a",    "\r\n",     "\xc3\xa9",     "\xe2\x82\xac", "\xf0\x9f\x82\xa1", "\xe9", "\xe2\x82",
      "\x80", "\xf0\x9f", "\xed\xa0\x80", "\xc0"};
  for (int round = 0; round < 300; ++round) {
    std::string stream;
    const int count = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) stream += pieces[random() % pieces.size()];
    const ReceivedText whole = decodeReceived("", stream);
    const std::string expected = whole.text + flushCarry(whole.carry);

    std::string text;
    std::string carry;
    std::size_t at = 0;
    while (at < stream.size()) {
      const std::size_t length = 1 + random() % 7;
      ReceivedText received = decodeReceived(carry, std::string_view(stream).substr(at, length));
      ASSERT_LE(received.carry.size(), 3u);
      text += received.text;
      carry = received.carry;
      at += length;
    }
    text += flushCarry(carry);
    ASSERT_EQ(printable(text), printable(expected)) << "stream " << printable(stream);
    const ReceivedText again = decodeReceived("", text);
    ASSERT_EQ(again.text, text) << "stream " << printable(stream);
    ASSERT_TRUE(again.carry.empty());
    // Each byte is one character: a Latin-1 byte or a valid sequence, never dropped.
    ASSERT_GE(text.size(), stream.size());
  }
}

}  // namespace
}  // namespace net
