// Who may change what, and the special items tests place: folders where
// the user may not write, folders made with a security descriptor (only
// administrators change anything there), the running program's file, hard
// links, file links and junctions.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "host.h"
#include "host_internal.h"
#include "os.h"

using host::MakeDirectory;

namespace {

struct RightsState {
  std::vector<std::string> writeDenied;            // host folders
  std::map<std::string, std::string> descriptors;  // host folder -> descriptor text
};

RightsState& Fs() {
  static RightsState rights;
  return rights;
}

bool IsBelow(const std::string& hostPath, const std::string& folder) {
  return hostPath == folder ||
         (hostPath.size() > folder.size() && hostPath.compare(0, folder.size(), folder) == 0 &&
          hostPath[folder.size()] == '/');
}

// A descriptor text the simulated system takes: a list of rights ("D:"),
// after an owner ("O:" and an account's two letters) or alone.
bool DescriptorText(const std::string& text) {
  const std::size_t rights = text.compare(0, 2, "O:") == 0 ? 4 : 0;
  return text.size() > rights && text.compare(rights, 2, "D:") == 0;
}

}  // namespace

namespace host {

// ---- What the other parts use ------------------------------------------------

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

void ResetRights() { Fs() = RightsState(); }

// ---- Control -------------------------------------------------------------------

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

std::string SecurityDescriptorOf(const std::string& windowsFolder) {
  const auto found = Fs().descriptors.find(HostPath(windowsFolder));
  return found == Fs().descriptors.end() ? std::string() : found->second;
}

}  // namespace host

// ---- The seam ------------------------------------------------------------------

namespace os {

bool CreateDirectoryA(const std::string& path, const std::string& securityDescriptor) {
  if (host::FailsNow("CreateDirectoryA", host::ErrorAccessDenied)) return false;
  if (!host::CallAvailable("ConvertStringSecurityDescriptorToSecurityDescriptorA") ||
      !DescriptorText(securityDescriptor) || !MakeDirectory(path))
    return false;
  Fs().descriptors[host::HostPath(path)] = securityDescriptor;
  return true;
}

}  // namespace os
