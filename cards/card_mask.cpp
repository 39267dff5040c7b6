/*
 * Renders a mask as card texts, highest card index first, joined by single blanks.
 */
#include "cards/card_mask.h"

namespace cards {

std::string CardMask::text() const {
  std::string out;
  out.reserve(static_cast<std::size_t>(count()) * 3);
  forEachDescending([&out](Card card) {
    if (!out.empty()) out += ' ';
    out += cardText(card);
  });
  return out;
}

}  // namespace cards
