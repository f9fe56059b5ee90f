#include "file_contents.h"

#include <vector>

namespace {

constexpr std::uint32_t BlockSize = 4096;

}  // namespace

bool ReadToEnd(os::Handle file, std::string& bytes) {
  std::vector<char> block(BlockSize);
  for (;;) {
    std::uint32_t read = 0;
    if (!os::ReadFile(file, block.data(), BlockSize, read)) return false;
    if (read == 0) return true;
    bytes.append(block.data(), read);
  }
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  const os::Handle file = os::CreateFileA(path, os::GenericRead, os::FileShareRead,
                                          os::OpenExisting, os::FileAttributeNormal);
  if (file == os::InvalidHandle) return false;
  const bool whole = ReadToEnd(file, bytes);
  os::CloseHandle(file);
  return whole;
}

os::Handle HoldCopyOf(const std::string& copy, const std::string& source) {
  // no write and no delete sharing: from here on the copy stays as it is
  const os::Handle held = os::CreateFileA(copy, os::GenericRead, os::FileShareRead,
                                          os::OpenExisting, os::FileAttributeNormal);
  if (held == os::InvalidHandle) return held;
  std::string copied, original;
  // what was written into it between the copy and this opening shows here
  if (ReadToEnd(held, copied) && ReadWholeFile(source, original) && copied == original &&
      os::SetFilePointer(held, 0, os::FileBegin) == 0)
    return held;
  os::CloseHandle(held);
  return os::InvalidHandle;
}
