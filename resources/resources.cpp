#include "resources/resources.h"

#include <algorithm>

#include "resources/resource_data.h"

namespace resources {

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return upper(x) == upper(y); });
}

// A test build (foldwatch_resources_without in CMake) leaves one resource out, so that the
// program's handling of a missing resource can be exercised.
bool hidden(std::string_view name) {
#ifdef FOLDWATCH_HIDDEN_RESOURCE
  return sameName(name, FOLDWATCH_HIDDEN_RESOURCE);
#else
  (void)name;
  return false;
#endif
}

}  // namespace

std::optional<std::span<const std::uint8_t>> findResource(std::string_view name) {
  for (const detail::Entry& entry : detail::allEntries()) {
    if (sameName(entry.name, name) && !hidden(entry.name)) return entry.bytes;
  }
  return std::nullopt;
}

std::vector<std::string_view> resourceNames() {
  std::vector<std::string_view> names;
  for (const detail::Entry& entry : detail::allEntries()) {
    if (!hidden(entry.name)) names.push_back(entry.name);
  }
  return names;
}

}  // namespace resources
