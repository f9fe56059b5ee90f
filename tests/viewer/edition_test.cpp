/*
 * Checks each year's program file name: none before 2001, DV.EXE for 2001, then DV with the year
 * minus 2000, so 2010 gives DV10.EXE.
 */
#include "edition.h"

#include <gtest/gtest.h>

namespace {

TEST(Edition, FileNamesOfTheYears) {
  const std::pair<unsigned, const char*> cases[] = {
      {1999, ""},        {2000, ""},         {2001, "DV.EXE"},    {2002, "DV2.EXE"},
      {2003, "DV3.EXE"}, {2010, "DV10.EXE"}, {2100, "DV100.EXE"}, {65535, "DV63535.EXE"},
  };
  for (const auto& c : cases) EXPECT_EQ(EditionFileName(c.first), c.second) << c.first;
}

}  // namespace
