/*
 * Checks that the resource IDR_NUTS is found under no spelling of its name and is absent from the
 * name list, while the remaining 55 names and sample resources stay findable.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "resources/resources.h"

namespace {

TEST(ResourcesWithoutTest, HiddenResourceIsNotFoundAndNotListed) {
  for (const char* name : {"IDR_NUTS", "idr_nuts", "Idr_Nuts"}) {
    EXPECT_FALSE(resources::findResource(name).has_value()) << name;
  }
  const auto names = resources::resourceNames();
  EXPECT_EQ(std::ranges::count(names, "IDR_NUTS"), 0);
  // Everything else is still there.
  EXPECT_EQ(names.size(), 2u + 52u + 1u);
  for (const char* name : {"IDB_CARDS", "IDB_BLANK", "IDB_PARTY_AS", "IDR_FOLDWATCH"}) {
    EXPECT_TRUE(resources::findResource(name).has_value()) << name;
  }
}

}  // namespace
