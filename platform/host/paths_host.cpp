// Paths as Windows reads them and where they lie on this machine: drives
// mapped to folders of this machine, names matched without regard to case,
// full paths, the current directory, and the Windows and system
// directories.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "ascii.h"
#include "host.h"
#include "host_internal.h"
#include "os.h"

using host::FullWindowsPath;
using host::IsFolder;
using host::IsSeparator;
using host::ResolveArgument;

namespace {

struct PathState {
  std::map<char, std::string> drives;  // 'C' -> host folder
  char currentDrive = 'C';
  std::vector<std::string> currentFolders;  // below the drive's root
  std::string windowsDirectory = "C:\\Windows";
  std::string systemWindowsDirectory;  // empty: the same as windowsDirectory
};

PathState& Fs() {
  static PathState paths;
  return paths;
}

// Characters no Windows file name may hold.
bool IsBadNameChar(char c) {
  return static_cast<unsigned char>(c) < 32 || std::strchr("<>:\"|?*", c) != nullptr;
}

// The drive and folders a Windows path names, resolved against the current
// directory; false for a path Windows would refuse or that we do not map.
bool SplitWindowsPath(std::string path, char& drive, std::vector<std::string>& parts) {
  PathState& fs = Fs();
  // the system receives a path as a NUL-terminated string: a NUL ends it
  path.resize(std::strlen(path.c_str()));
  if (path.empty()) return false;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return false;  // UNC
  // Windows drops trailing blanks and dots of a path that does not end in a
  // separator (but keeps "." and ".." as they are)
  if (!IsSeparator(path.back())) {
    std::size_t start = path.find_last_of("\\/");
    start = start == std::string::npos ? 0 : start + 1;
    const std::string last = path.substr(start);
    if (last != "." && last != "..") {
      const std::size_t keep = path.find_last_not_of(" .");
      path.resize(keep == std::string::npos || keep < start ? start : keep + 1);
    }
  }
  std::size_t i = 0;
  drive = fs.currentDrive;
  bool absolute = false;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    drive = AsciiUpper(path[0]);
    i = 2;
    absolute = drive != fs.currentDrive;
  }
  if (i < path.size() && IsSeparator(path[i])) absolute = true;
  parts.clear();
  if (!absolute) parts = fs.currentFolders;
  while (i < path.size()) {
    while (i < path.size() && IsSeparator(path[i])) ++i;
    std::size_t end = i;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string part = path.substr(i, end - i);
    i = end;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    for (char c : part)
      if (IsBadNameChar(c)) return false;
    parts.push_back(part);
  }
  return fs.drives.count(drive) != 0;
}

// The name in a host folder that matches a Windows name without regard to
// ASCII case; the name itself when nothing matches.
std::string MatchName(const std::string& folder, const std::string& name) {
  struct stat info;
  if (lstat((folder + "/" + name).c_str(), &info) == 0) return name;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return name;
  std::string found = name;
  while (dirent* entry = readdir(dir)) {
    if (SameIgnoringAsciiCase(entry->d_name, name)) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

// The length of a path as Windows makes it full: "C:" and "\" + name per
// level, "C:\" for the root.
std::size_t FullPathLength(const std::vector<std::string>& parts) {
  std::size_t length = 2;
  for (const std::string& part : parts) length += 1 + part.size();
  return parts.empty() ? 3 : length;
}

}  // namespace

namespace host {

// ---- What the other parts use ------------------------------------------------

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool ResolveArgument(const std::string& windowsPath, std::string& hostPath,
                     std::size_t limit) {
  char drive;
  std::vector<std::string> parts;
  if (!SplitWindowsPath(windowsPath, drive, parts)) return false;
  if (FullPathLength(parts) >= limit) return false;
  return ResolveHostPath(windowsPath, hostPath);
}

bool ResolveHostPath(const std::string& windowsPath, std::string& hostPath) {
  char drive;
  std::vector<std::string> parts;
  if (!SplitWindowsPath(windowsPath, drive, parts)) return false;
  std::string result = Fs().drives[drive];
  for (const std::string& part : parts) {
    const std::string folder = result.empty() ? "/" : result;
    result += "/" + MatchName(folder, part);
  }
  hostPath = result.empty() ? "/" : result;
  return true;
}

// The full Windows form of a path: drive, colon, backslash-separated names.
std::string FullWindowsPath(const std::string& windowsPath) {
  char drive;
  std::vector<std::string> parts;
  if (!SplitWindowsPath(windowsPath, drive, parts)) return windowsPath;
  std::string full(1, drive);
  full += ':';
  for (const std::string& part : parts) full += "\\" + part;
  return parts.empty() ? full + "\\" : full;
}

const std::map<char, std::string>& MappedDrives() { return Fs().drives; }

bool IsCurrentFolder(const std::string& hostPath) {
  std::string current;
  std::string currentPath = std::string(1, Fs().currentDrive) + ":\\";
  for (const std::string& part : Fs().currentFolders) currentPath += part + "\\";
  return ResolveHostPath(currentPath, current) && current == hostPath;
}

void ResetPaths() { Fs() = PathState(); }

// ---- Control -------------------------------------------------------------------

void MapDrive(char letter, const std::string& folder) {
  std::string mapped = folder;
  while (!mapped.empty() && mapped.back() == '/') mapped.pop_back();
  Fs().drives[AsciiUpper(letter)] = mapped;
}

void StartIn(const std::string& windowsPath) {
  char drive;
  std::vector<std::string> parts;
  if (!SplitWindowsPath(windowsPath, drive, parts)) std::abort();  // a test's mistake
  Fs().currentDrive = drive;
  Fs().currentFolders = parts;
}

std::string CurrentDirectory() {
  std::string path(1, Fs().currentDrive);
  path += ':';
  for (const std::string& part : Fs().currentFolders) path += "\\" + part;
  return Fs().currentFolders.empty() ? path + "\\" : path;
}

std::string HostPath(const std::string& windowsPath) {
  std::string hostPath;
  return ResolveHostPath(windowsPath, hostPath) ? hostPath : std::string();
}

void SetWindowsDirectory(const std::string& windowsPath) { Fs().windowsDirectory = windowsPath; }

void SetSystemWindowsDirectory(const std::string& windowsPath) {
  Fs().systemWindowsDirectory = windowsPath;
}

}  // namespace host

// ---- The seam ------------------------------------------------------------------

namespace os {

std::string GetFullPathNameA(const std::string& path) {
  if (host::FailsNow("GetFullPathNameA", host::ErrorNotEnoughMemory)) return std::string();
  char drive;
  std::vector<std::string> parts;
  if (!SplitWindowsPath(path, drive, parts)) return std::string();
  return FullWindowsPath(path);
}

bool SetCurrentDirectoryA(const std::string& path) {
  if (host::FailsNow("SetCurrentDirectoryA", host::ErrorAccessDenied)) return false;
  char drive;
  std::vector<std::string> parts;
  std::string hostPath;
  if (!SplitWindowsPath(path, drive, parts) || !ResolveArgument(path, hostPath) ||
      !IsFolder(hostPath))
    return false;
  Fs().currentDrive = drive;
  Fs().currentFolders = parts;
  return true;
}

std::string GetWindowsDirectoryA() {
  if (host::FailsNow("GetWindowsDirectoryA", host::ErrorNotEnoughMemory)) return std::string();
  return Fs().windowsDirectory;
}

std::string GetSystemWindowsDirectoryA() {
  if (host::FailsNow("GetSystemWindowsDirectoryA", host::ErrorNotEnoughMemory))
    return std::string();
  if (!host::CallAvailable("GetSystemWindowsDirectoryA")) return std::string();
  return Fs().systemWindowsDirectory.empty() ? Fs().windowsDirectory
                                             : Fs().systemWindowsDirectory;
}

std::string GetSystemDirectoryA() {
  if (host::FailsNow("GetSystemDirectoryA", host::ErrorNotEnoughMemory)) return std::string();
  return Fs().windowsDirectory.empty() ? std::string() : Fs().windowsDirectory + "\\system32";
}

}  // namespace os
