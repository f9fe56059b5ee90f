/*
 * Checks that FolderOf keeps a path up to its last "\", "/" or drive colon, inclusive: "C:DV2.EXE"
 * gives "C:", while a bare name or empty text gives an empty string.
 */
#include "path_text.h"

#include <gtest/gtest.h>

namespace {

TEST(PathText, FolderOfAPath) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\APPS\\DV2.EXE", "C:\\APPS\\"},
      {"C:DV2.EXE", "C:"},
      {"DV2.EXE", ""},
      {"/usr/bin/DV2.EXE", "/usr/bin/"},
      {"C:\\a/b/DV2.EXE", "C:\\a/b/"},
      {"C:\\APPS\\", "C:\\APPS\\"},
      {"\\\\server\\share\\DV2.EXE", "\\\\server\\share\\"},
      {"C:\\Program Files\\Orvola\\REMOVE.EXE", "C:\\Program Files\\Orvola\\"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderOf(c.first), c.second) << c.first;
}

}  // namespace
