#include "common/decimal_text.h"

#include <charconv>

namespace common {

std::string fixedDecimal(double value, int decimals) {
  // The longest fixed text of a double: 309 integer digits, sign, point, 20 decimals.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed,
                                    decimals < 0 ? 0 : (decimals > 20 ? 20 : decimals));
  if (result.ec != std::errc()) return {};
  return std::string(text, result.ptr);
}

}  // namespace common
