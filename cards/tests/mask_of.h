// Card masks from text in the tests: "As Kd 7c".
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "cards/card.h"
#include "cards/card_mask.h"

namespace cards::testing {

// The cards of a blank-separated text; a card that does not parse fails the test.
inline CardMask maskOf(std::string_view text) {
  CardMask mask;
  for (std::size_t at = 0; at + 1 < text.size(); at += 3) {
    const auto card = parseCard(text.substr(at, 2));
    EXPECT_TRUE(card.has_value()) << text;
    if (card) mask = mask.add(*card);
  }
  return mask;
}

}  // namespace cards::testing
