// The simulated file system: drives mapped to folders of this machine, the
// current directory, paths as Windows reads them, open files and searches,
// links and junctions, whole files read and written for the other parts,
// and the writes that another program makes meanwhile.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "ascii.h"
#include "host.h"
#include "host_internal.h"
#include "os.h"

using host::FullWindowsPath;
using host::ReadHostFile;
using host::ResolveHostPath;
using host::RunningProgram;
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

// A write that another program makes meanwhile, not yet due.
struct PendingWrite {
  std::string windowsPath;
  std::string bytes;
  host::Moment moment;
  std::uint64_t readings;
};

// A path that another program re-points meanwhile, not yet due.
struct PendingRepoint {
  std::string windowsPath;
  std::string targetWindowsPath;
  host::Moment moment;
  std::string trigger;  // a Windows path
  std::uint64_t readings;
};

struct FileSystem {
  std::map<char, std::string> drives;  // 'C' -> host folder
  char currentDrive = 'C';
  std::vector<std::string> currentFolders;  // below the drive's root
  std::map<os::Handle, OpenFile> files;
  os::Handle nextHandle = 0x100;
  std::map<std::string, std::uint64_t> readLimits;   // host path -> bytes
  std::map<std::string, std::uint64_t> writeLimits;  // host path -> bytes
  std::vector<std::string> writeDenied;              // host folders
  std::set<os::Handle> finds;
  std::uint64_t pathCalls = 0;  // looks for or removes something at a path
  std::vector<PendingWrite> writesMeanwhile;  // not yet tried
  std::size_t writesTried = 0;
  std::size_t writesMade = 0;
  std::vector<PendingRepoint> repointsMeanwhile;  // not yet tried
  std::size_t repointsMade = 0;
  std::vector<std::string> deletionsAtRestart;
  std::string windowsDirectory = "C:\\Windows";
  std::string systemWindowsDirectory;  // empty: the same as windowsDirectory
  std::map<std::string, std::string> descriptors;  // host folder -> descriptor text
};

FileSystem& Fs() {
  static FileSystem fileSystem;
  return fileSystem;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Characters no Windows file name may hold.
bool IsBadNameChar(char c) {
  return static_cast<unsigned char>(c) < 32 || std::strchr("<>:\"|?*", c) != nullptr;
}

// The drive and folders a Windows path names, resolved against the current
// directory; false for a path Windows would refuse or that we do not map.
bool SplitWindowsPath(std::string path, char& drive, std::vector<std::string>& parts) {
  FileSystem& fs = Fs();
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

// The longest paths the ANSI file functions take: MAX_PATH with the NUL,
// and for a new directory room for a file name of 8.3 characters in it.
constexpr std::size_t MaxPath = 260;
constexpr std::size_t MaxDirectoryPath = 248;

// The length of a path as Windows makes it full: "C:" and "\" + name per
// level, "C:\" for the root.
std::size_t FullPathLength(const std::vector<std::string>& parts) {
  std::size_t length = 2;
  for (const std::string& part : parts) length += 1 + part.size();
  return parts.empty() ? 3 : length;
}

// A path as a file function receives it: false also when its full form is
// too long for the ANSI functions.
bool ResolveArgument(const std::string& windowsPath, std::string& hostPath,
                     std::size_t limit = MaxPath) {
  char drive;
  std::vector<std::string> parts;
  if (!SplitWindowsPath(windowsPath, drive, parts)) return false;
  if (FullPathLength(parts) >= limit) return false;
  return ResolveHostPath(windowsPath, hostPath);
}

bool IsBelow(const std::string& hostPath, const std::string& folder) {
  return hostPath == folder ||
         (hostPath.size() > folder.size() && hostPath.compare(0, folder.size(), folder) == 0 &&
          hostPath[folder.size()] == '/');
}

// Changes to this path are refused, as where the user may not write.
bool WriteDenied(const std::string& hostPath) {
  for (const std::string& folder : Fs().writeDenied)
    if (IsBelow(hostPath, folder)) return true;
  return false;
}

// The path lies in a folder made with a security descriptor: only
// administrators and the system can change anything there.
bool AdministratorsOnly(const std::string& hostPath) {
  for (const auto& folder : Fs().descriptors)
    if (IsBelow(hostPath, folder.first)) return true;
  return false;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The program file of the running process, which Windows keeps from being
// written or deleted.
bool IsRunningProgram(const struct stat& info) {
  std::string hostPath;
  struct stat program;
  return !RunningProgram().empty() && ResolveHostPath(RunningProgram(), hostPath) &&
         stat(hostPath.c_str(), &program) == 0 && SameFile(info, program);
}

// Some handle has the file open (none of ours allows deleting it meanwhile).
bool IsOpen(const struct stat& info) {
  for (const auto& open : Fs().files)
    if (open.second.device == info.st_dev && open.second.inode == info.st_ino) return true;
  return false;
}

// Some handle has the file open without letting others read it.
bool IsOpenWithoutSharedReading(const struct stat& info) {
  for (const auto& open : Fs().files)
    if (open.second.device == info.st_dev && open.second.inode == info.st_ino &&
        !(open.second.share & os::FileShareRead))
      return true;
  return false;
}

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

// Another program's write, as the system lets it happen.
void TryWriteMeanwhile(const PendingWrite& write) {
  FileSystem& fs = Fs();
  ++fs.writesTried;
  std::string hostPath;
  struct stat info;
  if (!ResolveHostPath(write.windowsPath, hostPath) || stat(hostPath.c_str(), &info) != 0 ||
      !S_ISREG(info.st_mode) || IsRunningProgram(info) || AdministratorsOnly(hostPath))
    return;
  for (const auto& open : fs.files)
    if (open.second.device == info.st_dev && open.second.inode == info.st_ino &&
        !(open.second.share & os::FileShareWrite))
      return;
  if (WriteHostFile(hostPath, write.bytes)) ++fs.writesMade;
}

// Another program's re-pointing of a path, as the system lets it happen.
void TryRepoint(const PendingRepoint& repoint) {
  FileSystem& fs = Fs();
  std::string hostPath, target;
  if (!ResolveHostPath(repoint.windowsPath, hostPath) ||
      !ResolveHostPath(repoint.targetWindowsPath, target) || AdministratorsOnly(hostPath) ||
      WriteDenied(hostPath) || WriteDenied(ParentOf(hostPath)))
    return;
  struct stat info;
  if (lstat(hostPath.c_str(), &info) == 0) {
    std::string aside = hostPath + ".moved";
    while (lstat(aside.c_str(), &info) == 0) aside += "~";
    if (rename(hostPath.c_str(), aside.c_str()) != 0) return;
  }
  MakeFolders(ParentOf(hostPath));
  if (symlink(target.c_str(), hostPath.c_str()) == 0) ++fs.repointsMade;
}

// Whether a change of that moment is due now: for AfterCopy, AfterCheck
// and AfterOpen, whether its trigger is at that path on this machine.
bool Due(host::Moment due, std::uint64_t& readings, const std::string& trigger,
         host::Moment moment, const std::string& hostPath) {
  if (due != moment) return false;
  if (moment == host::Moment::AfterClockReadings) return --readings == 0;
  if (moment == host::Moment::AtProcessStart) return true;
  std::string path;
  return ResolveHostPath(trigger, path) && path == hostPath;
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

// Tries the writes due at this moment (for AfterCopy: those of that file).
void WritesDue(Moment moment, const std::string& hostPath) {
  FileSystem& fs = Fs();
  std::vector<PendingWrite> due;
  for (auto it = fs.writesMeanwhile.begin(); it != fs.writesMeanwhile.end();) {
    if (Due(it->moment, it->readings, it->windowsPath, moment, hostPath)) {
      due.push_back(*it);
      it = fs.writesMeanwhile.erase(it);
    } else {
      ++it;
    }
  }
  std::vector<PendingRepoint> repoints;
  for (auto it = fs.repointsMeanwhile.begin(); it != fs.repointsMeanwhile.end();) {
    const std::string& trigger = it->trigger.empty() ? it->windowsPath : it->trigger;
    if (Due(it->moment, it->readings, trigger, moment, hostPath)) {
      repoints.push_back(*it);
      it = fs.repointsMeanwhile.erase(it);
    } else {
      ++it;
    }
  }
  for (const PendingWrite& write : due) TryWriteMeanwhile(write);
  for (const PendingRepoint& repoint : repoints) TryRepoint(repoint);
}

void ResetFiles(const std::string& rootFolder) {
  for (auto& file : Fs().files) close(file.second.fd);
  Fs() = FileSystem();
  if (!rootFolder.empty()) {
    MakeFolders(rootFolder + "/C");
    MapDrive('C', rootFolder + "/C");
  }
}

std::size_t OpenFileCount() { return Fs().files.size() + Fs().finds.size(); }

void CloseFiles() {
  for (auto& file : Fs().files) close(file.second.fd);
  Fs().files.clear();
  Fs().finds.clear();
}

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

void FailReadsAfter(const std::string& windowsPath, std::uint64_t bytes) {
  Fs().readLimits[HostPath(windowsPath)] = bytes;
}

void FailWritesAfter(const std::string& windowsPath, std::uint64_t bytes) {
  Fs().writeLimits[HostPath(windowsPath)] = bytes;
}

void MakeHardLink(const std::string& windowsPath, const std::string& targetWindowsPath) {
  const std::string path = HostPath(windowsPath);
  const std::string target = HostPath(targetWindowsPath);
  if (path.empty() || target.empty()) std::abort();  // a test's mistake
  MakeFolders(ParentOf(path));
  if (link(target.c_str(), path.c_str()) != 0) std::abort();
}

void MakeFileLink(const std::string& windowsPath, const std::string& targetWindowsPath) {
  MakeJunction(windowsPath, targetWindowsPath);  // the same on this machine
}

void MakeJunction(const std::string& windowsPath, const std::string& targetWindowsPath) {
  const std::string link = HostPath(windowsPath);
  const std::string target = HostPath(targetWindowsPath);
  if (link.empty() || target.empty()) std::abort();  // a test's mistake
  MakeFolders(ParentOf(link));
  if (symlink(target.c_str(), link.c_str()) != 0) std::abort();
}

void DenyWritesBelow(const std::string& windowsFolder) {
  const std::string folder = HostPath(windowsFolder);
  if (folder.empty()) std::abort();  // a test's mistake
  Fs().writeDenied.push_back(folder);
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

void WriteMeanwhile(const std::string& windowsPath, const std::string& bytes, Moment moment,
                    std::uint64_t readings) {
  Fs().writesMeanwhile.push_back(PendingWrite{windowsPath, bytes, moment, readings});
}

std::size_t WritesMeanwhileTried() { return Fs().writesTried; }
std::size_t WritesMeanwhileMade() { return Fs().writesMade; }

void RepointMeanwhile(const std::string& windowsPath, const std::string& targetWindowsPath,
                      Moment moment, const std::string& triggerWindowsPath,
                      std::uint64_t readings) {
  Fs().repointsMeanwhile.push_back(
      PendingRepoint{windowsPath, targetWindowsPath, moment, triggerWindowsPath, readings});
}

std::size_t RepointsMeanwhileMade() { return Fs().repointsMade; }

std::string SecurityDescriptorOf(const std::string& windowsFolder) {
  const auto found = Fs().descriptors.find(HostPath(windowsFolder));
  return found == Fs().descriptors.end() ? std::string() : found->second;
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

Handle CreateFileA(const std::string& name, std::uint32_t access, std::uint32_t share,
                   std::uint32_t disposition, std::uint32_t attributes) {
  if (host::FailsNow("CreateFileA", host::ErrorAccessDenied)) return InvalidHandle;
  FileSystem& fs = Fs();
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
  FileSystem& fs = Fs();
  read = 0;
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
  FileSystem& fs = Fs();
  written = 0;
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
  FileSystem& fs = Fs();
  auto open = fs.files.find(object);
  if (open == fs.files.end()) return false;
  const OpenFile closed = open->second;
  close(closed.fd);
  fs.files.erase(open);
  // the item the handle refers to, wherever its path leads now
  struct stat info;
  if (closed.deleteOnClose && lstat(closed.finalHostPath.c_str(), &info) == 0 &&
      info.st_dev == closed.device && info.st_ino == closed.inode && !IsOpen(info)) {
    ++fs.pathCalls;
    if (S_ISDIR(info.st_mode))
      rmdir(closed.finalHostPath.c_str());
    else
      unlink(closed.finalHostPath.c_str());
  }
  return !failing;
}

namespace {

// CreateDirectoryA's work, for both of its forms.
bool MakeDirectory(const std::string& path) {
  std::string hostPath;
  if (!ResolveArgument(path, hostPath, MaxDirectoryPath)) return false;
  struct stat info;
  if (lstat(hostPath.c_str(), &info) == 0) return false;  // something of that name
  if (!IsFolder(ParentOf(hostPath)) || WriteDenied(hostPath)) return false;
  return mkdir(hostPath.c_str(), 0755) == 0;
}

// A descriptor text the simulated system takes: a list of rights ("D:"),
// after an owner ("O:" and an account's two letters) or alone.
bool DescriptorText(const std::string& text) {
  const std::size_t rights = text.compare(0, 2, "O:") == 0 ? 4 : 0;
  return text.size() > rights && text.compare(rights, 2, "D:") == 0;
}

}  // namespace

bool CreateDirectoryA(const std::string& path) {
  if (host::FailsNow("CreateDirectoryA", host::ErrorAccessDenied)) return false;
  return MakeDirectory(path);
}

bool CreateDirectoryA(const std::string& path, const std::string& securityDescriptor) {
  if (host::FailsNow("CreateDirectoryA", host::ErrorAccessDenied)) return false;
  if (!host::CallAvailable("ConvertStringSecurityDescriptorToSecurityDescriptorA") ||
      !DescriptorText(securityDescriptor) || !MakeDirectory(path))
    return false;
  Fs().descriptors[host::HostPath(path)] = securityDescriptor;
  return true;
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
  std::string hostPath, current;
  if (!ResolveArgument(path, hostPath) || !IsFolder(hostPath) || WriteDenied(hostPath))
    return false;
  // the process's current directory is in use as long as it is current
  std::string currentPath = std::string(1, Fs().currentDrive) + ":\\";
  for (const std::string& part : Fs().currentFolders) currentPath += part + "\\";
  if (ResolveHostPath(currentPath, current) && current == hostPath) return false;
  return rmdir(hostPath.c_str()) == 0;  // fails while it holds anything
}

Handle FindFirstFileA(const std::string& path) {
  if (host::FailsNow("FindFirstFileA", host::ErrorAccessDenied)) return InvalidHandle;
  ++Fs().pathCalls;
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
  FileSystem& fs = Fs();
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

// The attributes of the item at that path on this machine, a link not
// followed.
std::uint32_t HostAttributes(const std::string& hostPath) {
  struct stat info;
  if (lstat(hostPath.c_str(), &info) != 0) return InvalidFileAttributes;
  // a symbolic link on this machine stands for a junction or link
  std::uint32_t attributes = 0;
  if (S_ISLNK(info.st_mode)) {
    attributes |= FileAttributeReparsePoint;
    if (stat(hostPath.c_str(), &info) != 0) return attributes;
  }
  if (S_ISDIR(info.st_mode)) attributes |= FileAttributeDirectory;
  return attributes == 0 ? FileAttributeNormal : attributes;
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
  for (const auto& drive : Fs().drives) {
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

bool MoveFileExA(const std::string& existingFile, std::uint32_t flags) {
  if (host::FailsNow("MoveFileExA", host::ErrorAccessDenied)) return false;
  // only what the programs ask for: deletion when Windows next starts, which
  // is noted in HKEY_LOCAL_MACHINE
  if (flags != MovefileDelayUntilReboot || existingFile.empty()) return false;
  if (host::RegistryWritesDenied(HkeyLocalMachine)) return false;
  Fs().deletionsAtRestart.push_back(existingFile);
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

}  // namespace os
