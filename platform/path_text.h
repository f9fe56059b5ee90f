// Paths as both programs take them apart, and the length they hold a path
// and the texts it is made of to.
#pragma once

#include <cstddef>
#include <string>

// The longest path, argument or entry of the environment that the programs
// keep: 255 characters.  Where the system writes a path into a buffer with
// its NUL, the buffer has this many bytes.
constexpr std::size_t MaxTextLength = 255;

// What ends a folder's name in a path: "\", "/" (which Windows takes as
// well) and the ":" after a drive letter.
inline constexpr char FolderSeparators[] = "\\/:";

// The front of a path up to and including its last "\", "/" or ":"; empty
// when it holds none of them.
inline std::string FolderOf(const std::string& path) {
  const std::size_t last = path.find_last_of(FolderSeparators);
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}
