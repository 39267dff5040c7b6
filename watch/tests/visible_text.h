// Chat text as a failure message shows it.
#pragma once

#include <string>
#include <string_view>

namespace watch {

// `text` with "\r", "\n" and NUL written out, so that a failure says which line end (or
// stray byte) was where.
inline std::string visible(std::string_view text) {
  std::string shown;
  for (char c : text) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\0') {
      shown += "\\0";
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace watch
