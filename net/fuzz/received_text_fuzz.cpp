// libFuzzer target: server bytes in reads of any size, decoded with the carry handed on.
//
// The first input byte chooses where the rest is cut into reads. Checked on every input:
// the text is valid UTF-8 (decoding it again changes nothing), no carry is longer than 3
// bytes, the text is at most twice as long as its bytes, and without a NUL the result does
// not depend on where the reads were cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/received_text.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Decodes `bytes` in reads of `readSize` bytes (at most kReceiveSize) and flushes the carry.
std::string decodeInReads(std::string_view bytes, std::size_t readSize) {
  std::string text;
  std::string carry;
  while (!bytes.empty()) {
    const std::string_view read = bytes.substr(0, readSize);
    bytes.remove_prefix(read.size());
    net::ReceivedText received = net::decodeReceived(carry, read);
    check(received.carry.size() <= 3);
    check(received.text.size() <= 2 * (carry.size() + read.size()));
    const net::ReceivedText again = net::decodeReceived("", received.text);
    check(again.text == received.text && again.carry.empty());
    text += received.text;
    carry = std::move(received.carry);
  }
  return text + net::flushCarry(carry);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t readSize = 1 + data[0] % net::kReceiveSize;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string inReads = decodeInReads(bytes, readSize);
  if (bytes.find('\0') == std::string_view::npos) {
    check(inReads == decodeInReads(bytes, net::kReceiveSize));
  }
  return 0;
}
