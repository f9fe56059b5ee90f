#include "paths.h"

#include <cstring>

#include "ascii.h"
#include "os.h"

namespace {

// Names that Windows takes for a device in any folder, with any extension.
const char* const DeviceNames[] = {
    "CON",  "PRN",  "AUX",  "NUL",  "CLOCK$", "CONIN$", "CONOUT$", "COM0", "COM1",
    "COM2", "COM3", "COM4", "COM5", "COM6",   "COM7",   "COM8",    "COM9", "LPT0",
    "LPT1", "LPT2", "LPT3", "LPT4", "LPT5",   "LPT6",   "LPT7",    "LPT8", "LPT9",
};

bool IsDeviceName(const std::string& name) {
  // the part before the first dot, without the blanks at its end
  std::string base = name.substr(0, name.find('.'));
  const std::size_t last = base.find_last_not_of(' ');
  base.resize(last == std::string::npos ? 0 : last + 1);
  for (const char* device : DeviceNames)
    if (SameIgnoringAsciiCase(base, device)) return true;
  return false;
}

// A name of a file or folder as it stands in a folder: not "." or ".." (nor
// any other name of dots and blanks only, which Windows may read as one of
// them), no device, no stream after a ":", no wildcard.
bool IsPlainName(const std::string& name) {
  if (name.find_first_not_of(". ") == std::string::npos) return false;
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 32 || std::strchr("/:*?\"<>|", c) != nullptr) return false;
  return !IsDeviceName(name);
}

// "X:\" on a local drive letter, then plain names, each after a single
// backslash.  No UNC path ("\\host\share"), no "\\?\" or "\\.\" path,
// nothing relative.
bool IsPlainDrivePath(const std::string& path) {
  const char drive = AsciiUpper(path.empty() ? '\0' : path[0]);
  if (path.size() < 4 || drive < 'A' || drive > 'Z' || path[1] != ':' || path[2] != '\\')
    return false;
  for (std::size_t start = 3;;) {
    const std::size_t end = path.find('\\', start);
    if (!IsPlainName(path.substr(start, end == std::string::npos ? end : end - start)))
      return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// Whether the system says that nothing is there, after a call that found
// nothing.
bool NothingThere() {
  const std::uint32_t error = os::GetLastError();
  return error == static_cast<std::uint32_t>(os::ErrorFileNotFound) ||
         error == static_cast<std::uint32_t>(os::ErrorPathNotFound);
}

// Whether a folder on the way to the path, or what it names, is a junction
// or a symbolic link: the system would follow it to another place, which
// the user who made it chose.  Unknown when the attributes of one cannot be
// read for another reason than that nothing is there: it may be one.
PathVerdict PassesReparsePoint(const std::string& path) {
  for (std::size_t end = path.find('\\', 3);; end = path.find('\\', end + 1)) {
    const std::uint32_t attributes = os::GetFileAttributesA(path.substr(0, end));
    // nothing there, and nothing further on either
    if (attributes == os::InvalidFileAttributes)
      return NothingThere() ? PathVerdict::Plain : PathVerdict::Unknown;
    if (attributes & os::FileAttributeReparsePoint) return PathVerdict::Refused;
    if (end == std::string::npos) return PathVerdict::Plain;
  }
}

// Whether this system can tell which item a handle refers to and delete
// it by that handle (Vista on).
bool CanDeleteByHandle() {
  return os::GetProcAddress("kernel32.dll", "GetFinalPathNameByHandleA") &&
         os::GetProcAddress("kernel32.dll", "SetFileInformationByHandle");
}

// Whether a final path, "\\?\" and a path, names the full path itself (as
// the system makes it full, without blanks and dots at its end): no
// junction or link on the way led the opening elsewhere.
bool IsFinalPathOf(const std::string& finalPath, const std::string& path) {
  const std::string prefix = "\\\\?\\";
  return finalPath.compare(0, prefix.size(), prefix) == 0 &&
         SameIgnoringAsciiCase(finalPath.substr(prefix.size()), path);
}

}  // namespace

std::string ReplaceExtension(const std::string& path, const std::string& extension) {
  const std::size_t folder = path.find_last_of(FolderSeparators);
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (folder != std::string::npos && dot < folder))
    return path + extension;
  return path.substr(0, dot) + extension;
}

Found LookFor(const std::string& path) {
  const os::Handle found = os::FindFirstFileA(path);
  if (found != os::InvalidHandle) {
    os::FindClose(found);
    return Found::Something;
  }
  return NothingThere() ? Found::Nothing : Found::NoAnswer;
}

bool PathExists(const std::string& path) { return LookFor(path) == Found::Something; }

// A search that failed for another reason (no right to look, a disk that
// does not answer) tells nothing: what may be there is not gone.
bool DeleteFileIfExists(const std::string& path) {
  const Found found = LookFor(path);
  return found == Found::Nothing || (found == Found::Something && os::DeleteFileA(path));
}

bool RemoveFolderIfExists(const std::string& path) {
  const Found found = LookFor(path);
  return found == Found::Nothing || (found == Found::Something && os::RemoveDirectoryA(path));
}

bool DeleteItemIfExists(const std::string& path, bool folder) {
  if (!CanDeleteByHandle()) return folder ? RemoveFolderIfExists(path) : DeleteFileIfExists(path);
  // the item itself, a junction or link in its place not followed
  const os::Handle item = os::CreateFileA(
      path, os::Delete | os::FileReadAttributes,
      os::FileShareRead | os::FileShareWrite | os::FileShareDelete, os::OpenExisting,
      os::FileFlagOpenReparsePoint | (folder ? os::FileFlagBackupSemantics : 0));
  if (item == os::InvalidHandle) return LookFor(path) == Found::Nothing;
  // what the handle refers to is checked, and deleted by the same handle:
  // a folder on the way re-pointed after the checks by path changes
  // nothing any more
  std::uint32_t attributes = 0;
  const bool deleted = os::GetFileInformationByHandle(item, attributes) &&
                       (attributes & os::FileAttributeReparsePoint) == 0 &&
                       ((attributes & os::FileAttributeDirectory) != 0) == folder &&
                       IsFinalPathOf(os::GetFinalPathNameByHandleA(item),
                                     os::GetFullPathNameA(path)) &&
                       os::SetFileInformationByHandle(item, true);
  os::CloseHandle(item);
  return deleted;
}

bool HoldFolder(const std::string& folder, os::Handle& held) {
  held = os::InvalidHandle;
  const std::string path =
      folder.size() > 3 && folder.back() == '\\' ? folder.substr(0, folder.size() - 1) : folder;
  if (!IsPlainLocalPath(path)) return false;
  if (!CanDeleteByHandle()) return true;
  // the folder itself; others may read it, but not write, rename or delete
  // it (a handle for the attributes alone would deny nothing: listing the
  // folder is the access that makes the sharing count)
  const os::Handle item =
      os::CreateFileA(path, os::FileListDirectory | os::FileReadAttributes, os::FileShareRead,
                      os::OpenExisting,
                      os::FileFlagOpenReparsePoint | os::FileFlagBackupSemantics);
  if (item == os::InvalidHandle) return false;
  std::uint32_t attributes = 0;
  const bool plain = os::GetFileInformationByHandle(item, attributes) &&
                     (attributes & os::FileAttributeReparsePoint) == 0 &&
                     (attributes & os::FileAttributeDirectory) != 0 &&
                     IsFinalPathOf(os::GetFinalPathNameByHandleA(item), os::GetFullPathNameA(path));
  if (!plain) {
    os::CloseHandle(item);
    return false;
  }
  held = item;
  return true;
}

void ReleaseFolder(os::Handle held) {
  if (held != os::InvalidHandle) os::CloseHandle(held);
}

PathVerdict CheckLocalPath(const std::string& path) {
  return IsPlainDrivePath(path) ? PassesReparsePoint(path) : PathVerdict::Refused;
}

bool IsPlainLocalPath(const std::string& path) {
  return CheckLocalPath(path) == PathVerdict::Plain;
}
