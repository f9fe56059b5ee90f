// The operating system seam simulated on this machine (see host.h), one
// concern to a file, each holding both its part of the seam (os::) and the
// tests' control of it (host::):
//
//   os_host.cpp         the whole simulation: Reset, terminal runs, open handles
//   paths_host.cpp      drives, paths as Windows reads them and where they lie
//                       here, full paths, the current directory, the Windows
//                       and system directories
//   rights_host.cpp     denied writes, administrators-only folders, the
//                       running program's file, hard links, file links and
//                       junctions
//   meanwhile_host.cpp  what another program writes and re-points meanwhile
//   handles_host.cpp    open files and searches, sharing, deletion by handle,
//                       reads and writes that fail
//   files_host.cpp      files and folders by their paths, whole files read and
//                       written, attributes, deletions at restart, the file
//                       system's Reset
//   system_host.cpp     the version, the calls a system has, its random source
//   processes_host.cpp  command line, program file, environment block,
//                       started processes
//   clock_host.cpp      local time
//   boxes_host.cpp      message boxes, the desktop window, shell calls
//   registry_host.cpp   the registry
//   faults_host.cpp     faults placed for sweeps: calls that fail, power cuts
//   terminal.cpp        boxes and shell calls of terminal runs
//   cp1250.cpp          Windows-1250 to UTF-8 for the terminal
//
// host_internal.h is what the parts ask of each other.
#include <unistd.h>

#include <cstdlib>

#include "host.h"
#include "host_internal.h"
#include "os.h"

namespace {

bool terminal = false;

}  // namespace

namespace host {

bool OnTerminal() { return terminal; }

void Reset(const std::string& rootFolder) {
  ResetFiles(rootFolder);
  ResetSystem();
  ResetProcesses();
  ResetRegistry();
  ResetClock();
  ResetBoxes();
  ForgetFaults();
  terminal = false;
}

void EndProcess() {
  CloseFiles();
  FreeEnvironmentBlocks();
  CloseRegistryKeys();
}

void UseTerminal(const std::string& programPath) {
  Reset();
  terminal = true;
  UseRealClock();
  MapDrive('Z', "");
  char* cwd = getcwd(nullptr, 0);
  std::string folder = cwd ? cwd : "/";
  std::free(cwd);
  for (char& c : folder)
    if (c == '/') c = '\\';
  StartIn("Z:" + folder);
  std::string program = programPath;
  for (char& c : program)
    if (c == '/') c = '\\';
  SetModuleFileName("Z:" + program);
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) entries.push_back(*entry);
  SetEnvironment(entries);
}

std::size_t OpenHandleCount() {
  return OpenFileCount() + OpenEnvironmentBlocks() + OpenRegistryKeys();
}

}  // namespace host
