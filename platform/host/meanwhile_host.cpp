// What another program does to the files meanwhile: writes into a file and
// re-points a path, each at a moment the test chooses, and each only as far
// as the system lets an ordinary program of the user do it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "host.h"
#include "host_internal.h"
#include "os.h"

using host::AdministratorsOnly;
using host::IsOpenWithoutSharedWriting;
using host::IsRunningProgram;
using host::MakeFolders;
using host::ParentOf;
using host::ResolveHostPath;
using host::WriteDenied;
using host::WriteHostFile;

namespace {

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

struct MeanwhileState {
  std::vector<PendingWrite> writesMeanwhile;  // not yet tried
  std::size_t writesTried = 0;
  std::size_t writesMade = 0;
  std::vector<PendingRepoint> repointsMeanwhile;  // not yet tried
  std::size_t repointsMade = 0;
};

MeanwhileState& Fs() {
  static MeanwhileState meanwhile;
  return meanwhile;
}

// Another program's write, as the system lets it happen.
void TryWriteMeanwhile(const PendingWrite& write) {
  MeanwhileState& fs = Fs();
  ++fs.writesTried;
  std::string hostPath;
  struct stat info;
  if (!ResolveHostPath(write.windowsPath, hostPath) || stat(hostPath.c_str(), &info) != 0 ||
      !S_ISREG(info.st_mode) || IsRunningProgram(info) || AdministratorsOnly(hostPath))
    return;
  if (IsOpenWithoutSharedWriting(info)) return;
  if (WriteHostFile(hostPath, write.bytes)) ++fs.writesMade;
}

// Another program's re-pointing of a path, as the system lets it happen.
void TryRepoint(const PendingRepoint& repoint) {
  MeanwhileState& fs = Fs();
  std::string hostPath, target;
  if (!ResolveHostPath(repoint.windowsPath, hostPath) ||
      !ResolveHostPath(repoint.targetWindowsPath, target) || AdministratorsOnly(hostPath) ||
      WriteDenied(hostPath) || WriteDenied(ParentOf(hostPath)))
    return;
  struct stat info;
  if (lstat(hostPath.c_str(), &info) == 0) {
    if (host::IsOpenWithoutSharedDeleting(info)) return;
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

}  // namespace

namespace host {

// ---- What the other parts use ------------------------------------------------

// Tries the writes due at this moment (for AfterCopy: those of that file).
void WritesDue(Moment moment, const std::string& hostPath) {
  MeanwhileState& fs = Fs();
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

void ResetMeanwhile() { Fs() = MeanwhileState(); }

// ---- Control -------------------------------------------------------------------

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

}  // namespace host
