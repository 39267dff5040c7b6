// Appending little-endian integers to a byte buffer, as the file formats we write want them.
#pragma once

#include <cstdint>
#include <vector>

namespace common {

// The low 16 bits of `value`, low byte first.
inline void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// All 32 bits of `value`, low byte first.
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

}  // namespace common
