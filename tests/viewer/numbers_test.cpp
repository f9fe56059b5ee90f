/*
 * Checks NumberToText on zero, small signed values and both 32-bit extremes, the most negative
 * value included, with its minus sign.
 */
#include "numbers.h"

#include <gtest/gtest.h>

namespace {

TEST(Numbers, NumberToText) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "0"}, {10, "10"}, {-5, "-5"}, {2002, "2002"}, {65535, "65535"},
      {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberToText(c.first), c.second) << c.first;
}

}  // namespace
