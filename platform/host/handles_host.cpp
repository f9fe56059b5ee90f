// Open files and searches: the handles CreateFileA and FindFirstFileA give
// out, what is read, written and asked through them, sharing between them,
// deletion by handle, and the reads and writes that tests make fail.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>

#include "host.h"
#include "host_internal.h"
#include "os.h"

using host::CountPathCall;
using host::HostAttributes;
using host::IsFolder;
using host::IsOpen;
using host::IsRunningProgram;
using host::IsSeparator;
using host::ParentOf;
using host::ResolveArgument;
using host::WriteDenied;
using host::WritesDue;

namespace {

struct OpenFile {
  int fd;
  dev_t device;
  ino_t inode;
  std::string hostPath;
  std::uint32_t access;
  std::uint32_t share;
  std::uint64_t bytesRead;
  std::uint64_t bytesWritten;
  // where the opened item lies, every folder on the way resolved: what
  // GetFinalPathNameByHandleA names and a deletion by the handle deletes
  std::string finalHostPath;
  bool deleteOnClose = false;
};

struct HandleState {
  std::map<os::Handle, OpenFile> files;
  os::Handle nextHandle = 0x100;
  std::map<std::string, std::uint64_t> readLimits;   // host path -> bytes
  std::map<std::string, std::uint64_t> writeLimits;  // host path -> bytes
  std::set<os::Handle> finds;
};

HandleState& Fs() {
  static HandleState handles;
  return handles;
}

// The item's path with the folders on the way resolved as the system
// follows them, the item itself not.
std::string ResolvedOnTheWay(const std::string& hostPath) {
  char* parent = realpath(ParentOf(hostPath).c_str(), nullptr);
  if (parent == nullptr) return hostPath;
  const std::string resolved = std::string(parent) + hostPath.substr(hostPath.rfind('/'));
  std::free(parent);
  return resolved;
}

}  // namespace

namespace host {

// ---- What the other parts use ------------------------------------------------

// Some handle has the item open, asking for any of `access` (whatever it
// asks for when 0), without letting others do what `share` allows.
bool IsOpenWithout(const struct stat& info, std::uint32_t share, std::uint32_t access) {
  for (const auto& open : Fs().files)
    if (open.second.device == info.st_dev && open.second.inode == info.st_ino &&
        (access == 0 || (open.second.access & access)) && !(open.second.share & share))
      return true;
  return false;
}

// Some handle has the file open (none of ours allows deleting it meanwhile).
bool IsOpen(const struct stat& info) { return IsOpenWithout(info, 0, 0); }

// Some handle has the file open without letting others read it.
bool IsOpenWithoutSharedReading(const struct stat& info) {
  return IsOpenWithout(info, os::FileShareRead, 0);
}

// Some handle has the file open without letting others write it.
bool IsOpenWithoutSharedWriting(const struct stat& info) {
  return IsOpenWithout(info, os::FileShareWrite, 0);
}

// Some handle has the item open without letting others delete it, which
// renaming it needs; a handle opened for the item's attributes alone takes
// part in no sharing and denies nothing.
bool IsOpenWithoutSharedDeleting(const struct stat& info) {
  return IsOpenWithout(info, os::FileShareDelete,
                       os::GenericRead | os::GenericWrite | os::Delete | os::FileListDirectory |
                           os::FileTraverse);
}

std::size_t OpenFileCount() { return Fs().files.size() + Fs().finds.size(); }

void CloseFiles() {
  for (auto& file : Fs().files) close(file.second.fd);
  Fs().files.clear();
  Fs().finds.clear();
}

void ResetHandles() {
  for (auto& file : Fs().files) close(file.second.fd);
  Fs() = HandleState();
}

// ---- Control -------------------------------------------------------------------

void FailReadsAfter(const std::string& windowsPath, std::uint64_t bytes) {
  Fs().readLimits[HostPath(windowsPath)] = bytes;
}

void FailWritesAfter(const std::string& windowsPath, std::uint64_t bytes) {
  Fs().writeLimits[HostPath(windowsPath)] = bytes;
}

}  // namespace host

// ---- The seam ------------------------------------------------------------------

namespace os {

Handle CreateFileA(const std::string& name, std::uint32_t access, std::uint32_t share,
                   std::uint32_t disposition, std::uint32_t attributes) {
  if (host::FailsNow("CreateFileA", host::ErrorAccessDenied)) return InvalidHandle;
  HandleState& fs = Fs();
  std::string path;
  if (!ResolveArgument(name, path)) return InvalidHandle;
  // the item itself, a junction or link in its place not followed
  const bool itself = (attributes & FileFlagOpenReparsePoint) != 0;
  struct stat info;
  const bool exists = (itself ? lstat(path.c_str(), &info) : stat(path.c_str(), &info)) == 0;
  // a folder opens only with backup semantics, and then for its attributes
  // and its deletion only
  const bool folder = exists && S_ISDIR(info.st_mode);
  if (folder && (!(attributes & FileFlagBackupSemantics) || (access & (GenericRead | GenericWrite))))
    return InvalidHandle;
  if (exists && !folder && !S_ISREG(info.st_mode) && !(itself && S_ISLNK(info.st_mode)))
    return InvalidHandle;
  if (!exists && disposition == OpenExisting) return InvalidHandle;
  if (((access & GenericWrite) || !exists) && WriteDenied(path)) return InvalidHandle;
  if (exists && (access & GenericWrite) && IsRunningProgram(info)) return InvalidHandle;
  if (exists) {
    // sharing: neither the new nor an open handle may want what the other denies
    for (const auto& open : fs.files) {
      const OpenFile& other = open.second;
      if (other.device != info.st_dev || other.inode != info.st_ino) continue;
      const bool conflict = ((access & GenericRead) && !(other.share & FileShareRead)) ||
                            ((access & GenericWrite) && !(other.share & FileShareWrite)) ||
                            ((other.access & GenericRead) && !(share & FileShareRead)) ||
                            ((other.access & GenericWrite) && !(share & FileShareWrite));
      if (conflict) return InvalidHandle;
    }
  }
  int flags = (access & GenericWrite) ? ((access & GenericRead) ? O_RDWR : O_WRONLY) : O_RDONLY;
  if (disposition == OpenAlways || disposition == CreateAlways) flags |= O_CREAT;
  if (disposition == CreateAlways) flags |= O_TRUNC;
  // neither read nor written: a handle for the item's attributes, its path
  // and its deletion
  if (!(access & (GenericRead | GenericWrite))) flags = O_PATH | (itself ? O_NOFOLLOW : 0);
  const int fd = open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return InvalidHandle;
  fstat(fd, &info);
  const Handle handle = fs.nextHandle;
  fs.nextHandle += 4;
  OpenFile opened{fd, info.st_dev, info.st_ino, path, access, share, 0, 0, path, false};
  if (itself) opened.finalHostPath = ResolvedOnTheWay(path);
  if (!itself) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved != nullptr) opened.finalHostPath = resolved;
    std::free(resolved);
  }
  fs.files[handle] = opened;
  WritesDue(host::Moment::AfterOpen, path);
  return handle;
}

bool ReadFile(Handle file, void* buffer, std::uint32_t size, std::uint32_t& read) {
  read = 0;
  if (host::FailsNow("ReadFile", host::ErrorReadFault)) return false;
  HandleState& fs = Fs();
  auto open = fs.files.find(file);
  if (open == fs.files.end() || !(open->second.access & GenericRead)) return false;
  OpenFile& f = open->second;
  std::uint64_t allowed = size;
  auto limit = fs.readLimits.find(f.hostPath);
  if (limit != fs.readLimits.end()) {
    if (f.bytesRead >= limit->second) return false;
    allowed = std::min<std::uint64_t>(allowed, limit->second - f.bytesRead);
  }
  ssize_t n;
  do {
    n = ::read(f.fd, buffer, allowed);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return false;
  read = static_cast<std::uint32_t>(n);
  f.bytesRead += read;
  return true;
}

bool WriteFile(Handle file, const void* buffer, std::uint32_t size, std::uint32_t& written) {
  written = 0;
  if (host::FailsNow("WriteFile", host::ErrorDiskFull)) return false;
  HandleState& fs = Fs();
  auto open = fs.files.find(file);
  if (open == fs.files.end() || !(open->second.access & GenericWrite)) return false;
  OpenFile& f = open->second;
  std::uint64_t allowed = size;
  bool full = false;  // the disk fills up within this write
  auto limit = fs.writeLimits.find(f.hostPath);
  if (limit != fs.writeLimits.end()) {
    const std::uint64_t left = f.bytesWritten >= limit->second ? 0 : limit->second - f.bytesWritten;
    if (left < allowed) {
      allowed = left;
      full = true;
    }
  }
  const char* bytes = static_cast<const char*>(buffer);
  while (written < allowed) {
    const ssize_t n = ::write(f.fd, bytes + written, allowed - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::uint32_t>(n);
  }
  f.bytesWritten += written;
  return !full;
}

std::uint32_t SetFilePointer(Handle file, std::int32_t distance, std::uint32_t moveMethod) {
  if (host::FailsNow("SetFilePointer", host::ErrorSeek)) return InvalidSetFilePointer;
  auto open = Fs().files.find(file);
  if (open == Fs().files.end() || moveMethod > FileEnd) return InvalidSetFilePointer;
  const int whence = moveMethod == FileBegin ? SEEK_SET : moveMethod == FileCurrent ? SEEK_CUR
                                                                                    : SEEK_END;
  const off_t position = lseek(open->second.fd, distance, whence);
  if (position < 0) return InvalidSetFilePointer;
  return static_cast<std::uint32_t>(position);
}

bool CloseHandle(Handle object) {
  // a failure placed here comes after the handle was closed, as when the
  // last of a file's data cannot be written
  const bool failing = host::FailsNow("CloseHandle", host::ErrorDiskFull);
  HandleState& fs = Fs();
  auto open = fs.files.find(object);
  if (open == fs.files.end()) return false;
  const OpenFile closed = open->second;
  close(closed.fd);
  fs.files.erase(open);
  // the item the handle refers to, wherever its path leads now
  struct stat info;
  if (closed.deleteOnClose && lstat(closed.finalHostPath.c_str(), &info) == 0 &&
      info.st_dev == closed.device && info.st_ino == closed.inode && !IsOpen(info)) {
    CountPathCall();
    if (S_ISDIR(info.st_mode))
      rmdir(closed.finalHostPath.c_str());
    else
      unlink(closed.finalHostPath.c_str());
  }
  return !failing;
}

Handle FindFirstFileA(const std::string& path) {
  if (host::FailsNow("FindFirstFileA", host::ErrorAccessDenied)) return InvalidHandle;
  CountPathCall();
  std::string hostPath;
  // "C:\Folder\" names no file: Windows finds nothing for it
  if (!path.empty() && IsSeparator(path.back())) {
    host::SetLastError(host::ErrorFileNotFound);
    return InvalidHandle;
  }
  // a path that leads nowhere: no such drive, a bad name, too long
  if (!ResolveArgument(path, hostPath)) {
    host::SetLastError(host::ErrorPathNotFound);
    return InvalidHandle;
  }
  struct stat info;
  const bool found = lstat(hostPath.c_str(), &info) == 0;
  WritesDue(host::Moment::AfterCheck, hostPath);
  if (!found) {
    host::SetLastError(IsFolder(ParentOf(hostPath)) ? host::ErrorFileNotFound
                                                    : host::ErrorPathNotFound);
    return InvalidHandle;
  }
  HandleState& fs = Fs();
  const Handle handle = fs.nextHandle;
  fs.nextHandle += 4;
  fs.finds.insert(handle);
  return handle;
}

bool FindClose(Handle find) {
  // a failure placed here comes after the search was closed
  const bool failing = host::FailsNow("FindClose", host::ErrorInvalidHandle);
  return Fs().finds.erase(find) == 1 && !failing;
}

bool GetFileInformationByHandle(Handle file, std::uint32_t& attributes) {
  if (host::FailsNow("GetFileInformationByHandle", host::ErrorAccessDenied)) return false;
  const auto open = Fs().files.find(file);
  if (open == Fs().files.end()) return false;
  attributes = HostAttributes(open->second.finalHostPath);
  return attributes != InvalidFileAttributes;
}

std::string GetFinalPathNameByHandleA(Handle file) {
  if (host::FailsNow("GetFinalPathNameByHandleA", host::ErrorAccessDenied)) return std::string();
  const auto open = Fs().files.find(file);
  if (!host::CallAvailable("GetFinalPathNameByHandleA") || open == Fs().files.end())
    return std::string();
  // the drive whose folder holds the item
  const std::string& item = open->second.finalHostPath;
  for (const auto& drive : host::MappedDrives()) {
    char* root = realpath(drive.second.empty() ? "/" : drive.second.c_str(), nullptr);
    if (root == nullptr) continue;
    std::string folder = root;
    std::free(root);
    if (folder == "/") folder.clear();
    if (item.compare(0, folder.size() + 1, folder + "/") != 0) continue;
    std::string path = std::string("\\\\?\\") + drive.first + ":" + item.substr(folder.size());
    for (char& c : path)
      if (c == '/') c = '\\';
    return path;
  }
  return std::string();
}

bool SetFileInformationByHandle(Handle file, bool deleteFile) {
  if (host::FailsNow("SetFileInformationByHandle", host::ErrorAccessDenied)) return false;
  const auto open = Fs().files.find(file);
  if (!host::CallAvailable("SetFileInformationByHandle") || open == Fs().files.end() ||
      !(open->second.access & Delete))
    return false;
  OpenFile& f = open->second;
  struct stat info;
  if (lstat(f.finalHostPath.c_str(), &info) != 0 || WriteDenied(f.finalHostPath)) return false;
  if (deleteFile && IsRunningProgram(info)) return false;
  if (deleteFile && S_ISDIR(info.st_mode)) {
    // a folder that holds anything cannot be deleted
    DIR* dir = opendir(f.finalHostPath.c_str());
    if (dir == nullptr) return false;
    int entries = 0;
    while (readdir(dir) != nullptr) ++entries;
    closedir(dir);
    if (entries > 2) return false;
  }
  f.deleteOnClose = deleteFile;
  return true;
}

}  // namespace os
