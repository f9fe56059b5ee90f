// Files and folders by their paths: whole files read and written for the
// other parts and for tests, folders made and removed, files copied and
// deleted, attributes, deletions at restart, and the Reset of the whole
// simulated file system.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "host.h"
#include "host_internal.h"
#include "os.h"

using host::HostAttributes;
using host::IsCurrentFolder;
using host::IsFolder;
using host::IsOpen;
using host::IsOpenWithoutSharedReading;
using host::IsRunningProgram;
using host::MakeDirectory;
using host::ParentOf;
using host::ReadHostFile;
using host::ResolveArgument;
using host::SameFile;
using host::WriteDenied;
using host::WriteHostFile;
using host::WritesDue;

namespace {

struct FileState {
  std::uint64_t pathCalls = 0;  // looks for or removes something at a path
  std::vector<std::string> deletionsAtRestart;
};

FileState& Fs() {
  static FileState files;
  return files;
}

}  // namespace

namespace host {

// ---- What the other parts use ------------------------------------------------

bool IsFolder(const std::string& hostPath) {
  struct stat info;
  return stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ParentOf(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : hostPath.substr(0, slash);
}

void MakeFolders(const std::string& hostPath) {
  for (std::size_t i = 1; i <= hostPath.size(); ++i)
    if (i == hostPath.size() || hostPath[i] == '/') mkdir(hostPath.substr(0, i).c_str(), 0755);
}

// Makes a file of this machine hold these bytes; true when all were written.
bool WriteHostFile(const std::string& hostPath, const std::string& bytes) {
  FILE* file = std::fopen(hostPath.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

bool IsRegularFile(const std::string& hostPath) {
  struct stat info;
  return stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The bytes of a file of this machine; false when it cannot be opened.
bool ReadHostFile(const std::string& hostPath, std::string& bytes) {
  FILE* file = std::fopen(hostPath.c_str(), "rb");
  if (file == nullptr) return false;
  bytes.clear();
  char block[65536];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, file)) > 0) bytes.append(block, n);
  std::fclose(file);
  return true;
}

// The attributes of the item at that path on this machine, a link not
// followed.
std::uint32_t HostAttributes(const std::string& hostPath) {
  struct stat info;
  if (lstat(hostPath.c_str(), &info) != 0) return os::InvalidFileAttributes;
  // a symbolic link on this machine stands for a junction or link
  std::uint32_t attributes = 0;
  if (S_ISLNK(info.st_mode)) {
    attributes |= os::FileAttributeReparsePoint;
    if (stat(hostPath.c_str(), &info) != 0) return attributes;
  }
  if (S_ISDIR(info.st_mode)) attributes |= os::FileAttributeDirectory;
  return attributes == 0 ? os::FileAttributeNormal : attributes;
}

void CountPathCall() { ++Fs().pathCalls; }

// CreateDirectoryA's work, for both of its forms.
bool MakeDirectory(const std::string& path) {
  std::string hostPath;
  if (!ResolveArgument(path, hostPath, MaxDirectoryPath)) return false;
  struct stat info;
  if (lstat(hostPath.c_str(), &info) == 0) return false;  // something of that name
  if (!IsFolder(ParentOf(hostPath)) || WriteDenied(hostPath)) return false;
  return mkdir(hostPath.c_str(), 0755) == 0;
}

void ResetFiles(const std::string& rootFolder) {
  ResetHandles();
  ResetPaths();
  ResetRights();
  ResetMeanwhile();
  Fs() = FileState();
  if (!rootFolder.empty()) {
    MakeFolders(rootFolder + "/C");
    MapDrive('C', rootFolder + "/C");
  }
}

// ---- Control -------------------------------------------------------------------

void PutFile(const std::string& windowsPath, const std::string& bytes) {
  const std::string path = HostPath(windowsPath);
  if (path.empty()) std::abort();
  MakeFolders(path.substr(0, path.rfind('/')));
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

bool GetFile(const std::string& windowsPath, std::string& bytes) {
  const std::string path = HostPath(windowsPath);
  return !path.empty() && ReadHostFile(path, bytes);
}

bool Exists(const std::string& windowsPath) {
  struct stat info;
  const std::string path = HostPath(windowsPath);
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

const std::vector<std::string>& DeletionsAtRestart() { return Fs().deletionsAtRestart; }

void RestartWindows() {
  for (const std::string& windowsPath : Fs().deletionsAtRestart) {
    const std::string path = HostPath(windowsPath);
    struct stat status;
    if (path.empty() || lstat(path.c_str(), &status) != 0) continue;
    // a folder only when it is empty; a link itself, not what it leads to
    if (S_ISDIR(status.st_mode))
      rmdir(path.c_str());
    else
      unlink(path.c_str());
  }
  Fs().deletionsAtRestart.clear();
}

std::uint64_t PathCallCount() { return Fs().pathCalls; }

}  // namespace host

// ---- The seam ------------------------------------------------------------------

namespace os {

bool CreateDirectoryA(const std::string& path) {
  if (host::FailsNow("CreateDirectoryA", host::ErrorAccessDenied)) return false;
  return MakeDirectory(path);
}

bool CopyFileA(const std::string& existingFile, const std::string& newFile, bool failIfExists) {
  if (host::FailsNow("CopyFileA", host::ErrorDiskFull)) return false;
  std::string source, target;
  if (!ResolveArgument(existingFile, source) || !ResolveArgument(newFile, target)) return false;
  struct stat from, to;
  if (stat(source.c_str(), &from) != 0 || !S_ISREG(from.st_mode)) return false;
  if (IsOpenWithoutSharedReading(from)) return false;
  if (stat(target.c_str(), &to) == 0) {
    if (failIfExists || !S_ISREG(to.st_mode) || SameFile(from, to)) return false;
    if (IsOpen(to) || IsRunningProgram(to)) return false;
  }
  if (!IsFolder(ParentOf(target)) || WriteDenied(target)) return false;
  std::string bytes;
  if (!ReadHostFile(source, bytes) || !WriteHostFile(target, bytes)) return false;
  WritesDue(host::Moment::AfterCopy, target);
  return true;
}

bool DeleteFileA(const std::string& path) {
  if (host::FailsNow("DeleteFileA", host::ErrorAccessDenied)) return false;
  ++Fs().pathCalls;
  std::string hostPath;
  if (!ResolveArgument(path, hostPath)) return false;
  struct stat info;
  if (lstat(hostPath.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  if (WriteDenied(hostPath) || IsOpen(info) || IsRunningProgram(info)) return false;
  return unlink(hostPath.c_str()) == 0;
}

bool RemoveDirectoryA(const std::string& path) {
  if (host::FailsNow("RemoveDirectoryA", host::ErrorSharingViolation)) return false;
  ++Fs().pathCalls;
  std::string hostPath;
  if (!ResolveArgument(path, hostPath) || !IsFolder(hostPath) || WriteDenied(hostPath))
    return false;
  // the process's current directory is in use as long as it is current
  if (IsCurrentFolder(hostPath)) return false;
  return rmdir(hostPath.c_str()) == 0;  // fails while it holds anything
}

std::uint32_t GetFileAttributesA(const std::string& path) {
  if (host::FailsNow("GetFileAttributesA", host::ErrorAccessDenied)) return InvalidFileAttributes;
  ++Fs().pathCalls;
  std::string hostPath;
  if (!ResolveArgument(path, hostPath)) {
    host::SetLastError(host::ErrorPathNotFound);
    return InvalidFileAttributes;
  }
  const std::uint32_t attributes = HostAttributes(hostPath);
  if (attributes == InvalidFileAttributes)
    host::SetLastError(IsFolder(ParentOf(hostPath)) ? host::ErrorFileNotFound
                                                    : host::ErrorPathNotFound);
  WritesDue(host::Moment::AfterCheck, hostPath);
  return attributes;
}

bool MoveFileExA(const std::string& existingFile, std::uint32_t flags) {
  if (host::FailsNow("MoveFileExA", host::ErrorAccessDenied)) return false;
  // only what the programs ask for: deletion when Windows next starts, which
  // is noted in HKEY_LOCAL_MACHINE
  if (flags != MovefileDelayUntilReboot || existingFile.empty()) return false;
  if (host::RegistryWritesDenied(HkeyLocalMachine)) return false;
  Fs().deletionsAtRestart.push_back(existingFile);
  return true;
}

}  // namespace os
