#include <gtest/gtest.h>

#include <cstdint>

#include "common/request_stamp.h"

namespace common {
namespace {

// Read before any test runs, whatever order the tests run in: the stamp is constant-initialised,
// so it holds its start value before this file's dynamic initialisation.
const std::uint32_t stampAtStart = latestRequestStamp.load();

TEST(RequestStampTest, StartsAtZero) { EXPECT_EQ(stampAtStart, 0u); }

TEST(RequestStampTest, SupersededOnlyByAGreaterLatestStamp) {
  struct Case {
    std::uint32_t latest;
    std::uint32_t request;
    bool superseded;
  };
  const Case cases[] = {
      {0, 0, false},
      {5, 5, false},  // two requests in the same millisecond: neither gives up
      {6, 5, true},
      {5, 6, false},
      {0xFFFFFFFFu, 0xFFFFFFFEu, true},
      // Plain unsigned comparison, no wrap-around reasoning: a stamp from just before the
      // clock wrapped is not overtaken by one from just after.
      {5, 0xFFFFFFF0u, false},
      {0xFFFFFFF0u, 5, true},
  };
  const std::uint32_t saved = latestRequestStamp.load();
  for (const auto& c : cases) {
    latestRequestStamp = c.latest;
    EXPECT_EQ(isSuperseded(c.request), c.superseded)
        << "latest " << c.latest << ", request " << c.request;
  }
  latestRequestStamp = saved;
}

}  // namespace
}  // namespace common
