#include "sandbox.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

namespace {

// Where the sandboxes go: a folder in memory when the machine has one.  The
// sweeps of faults make and delete some ten thousand files; on a disk that
// passes every deletion on to its storage that took a minute, in memory a
// few seconds.
std::filesystem::path SandboxParent() {
  std::error_code error;
  const std::filesystem::path memory = "/dev/shm";
  if (std::filesystem::is_directory(memory, error) && access(memory.c_str(), W_OK) == 0)
    return memory;
  return std::filesystem::temp_directory_path();
}

}  // namespace

void Sandbox::SetUp() {
  std::string pattern = (SandboxParent() / "orvola-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
  root = pattern;
  host::Reset(root);
}

void Sandbox::TearDown() {
  // every file a program opened is closed again when it is done
  EXPECT_EQ(host::OpenHandleCount(), 0u);
  host::Reset();
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}
