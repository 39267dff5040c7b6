// The embedded resource files, as the generator writes them into resource_data.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace resources::detail {

struct Entry {
  std::string_view name;  // upper case, no extension: "IDB_PARTY_AS"
  std::span<const std::uint8_t> bytes;
};

// Every resource in the order the generator made them; static storage.
std::span<const Entry> allEntries();

}  // namespace resources::detail
