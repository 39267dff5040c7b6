// The program's embedded resources (card sheet, templates, nuts wave, icon), found by name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace resources {

// The bytes of the resource file named `name`, compared without regard to ASCII case
// ("IDB_PARTY_Ac" finds IDB_PARTY_AC); nothing for an unknown name. The bytes live as long
// as the program. Any thread.
std::optional<std::span<const std::uint8_t>> findResource(std::string_view name);

// The names of every resource that findResource finds, upper case.
std::vector<std::string_view> resourceNames();

}  // namespace resources
