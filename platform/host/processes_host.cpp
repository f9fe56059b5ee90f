// The simulated processes: the running one's command line, program file and
// environment block, and the processes it starts.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "host.h"
#include "host_internal.h"
#include "os.h"

using host::IsRegularFile;
using host::ReadHostFile;
using host::ResolveHostPath;

namespace {

struct ProcessState {
  std::string environment = std::string(2, '\0');  // the block, empty entry at its end
  bool environmentAvailable = true;
  std::set<const char*> environmentCopies;  // handed out, not yet freed
  std::string commandLine;
  std::string moduleFileName;
  std::vector<host::Process> processes;
  bool processesFail = false;
};

ProcessState& Proc() {
  static ProcessState state;
  return state;
}

// The program file a command line starts, found as CreateProcessA without an
// application name finds it: a quoted first item is the path; otherwise the
// blank-separated prefixes are tried one after another.  ".EXE" is added to
// a name without extension, and a bare name is looked for in the program's
// own directory and then the current directory.
std::string FindProgram(const std::string& commandLine) {
  std::vector<std::string> candidates;
  if (!commandLine.empty() && commandLine[0] == '"') {
    const std::size_t close = commandLine.find('"', 1);
    candidates.push_back(commandLine.substr(1, close == std::string::npos ? std::string::npos
                                                                           : close - 1));
  } else {
    std::size_t end = 0;
    while ((end = commandLine.find_first_of(" \t", end)) != std::string::npos) {
      candidates.push_back(commandLine.substr(0, end));
      ++end;
    }
    candidates.push_back(commandLine);
  }
  for (std::string candidate : candidates) {
    if (candidate.empty()) continue;
    const std::size_t name = candidate.find_last_of("\\/:");
    if (candidate.find('.', name == std::string::npos ? 0 : name) == std::string::npos)
      candidate += ".EXE";
    std::vector<std::string> places;
    if (name == std::string::npos) {
      const std::string own = Proc().moduleFileName;
      const std::size_t slash = own.find_last_of("\\:");
      if (slash != std::string::npos) places.push_back(own.substr(0, slash + 1) + candidate);
    }
    places.push_back(candidate);
    for (const std::string& place : places) {
      std::string hostPath;
      if (ResolveHostPath(place, hostPath) && IsRegularFile(hostPath)) return place;
    }
  }
  return std::string();
}

// Terminal runs: the started program runs here and now, and is waited for
// so that its boxes do not mix with the shell's prompt.
void RunOnTerminal(const std::string& program, const std::string& commandLine) {
  std::string hostPath;
  ResolveHostPath(program, hostPath);
  const pid_t child = fork();
  if (child == 0) {
    setenv("ORVOLA_COMMAND_LINE", commandLine.c_str(), 1);
    execl(hostPath.c_str(), hostPath.c_str(), static_cast<char*>(nullptr));
    std::fprintf(stderr, "%s: %s\n", hostPath.c_str(), std::strerror(errno));
    _exit(127);
  }
  if (child > 0) waitpid(child, nullptr, 0);
}

}  // namespace

namespace host {

// ---- What the other parts use ------------------------------------------------

void ResetProcesses() {
  for (const char* copy : Proc().environmentCopies) delete[] copy;
  Proc() = ProcessState();
}

std::size_t OpenEnvironmentBlocks() { return Proc().environmentCopies.size(); }

void FreeEnvironmentBlocks() {
  for (const char* copy : Proc().environmentCopies) delete[] copy;
  Proc().environmentCopies.clear();
}

const std::string& RunningProgram() { return Proc().moduleFileName; }

// ---- Control -------------------------------------------------------------------

void SetEnvironment(const std::vector<std::string>& entries) {
  ProcessState& proc = Proc();
  proc.environmentAvailable = true;
  proc.environment.clear();
  for (const std::string& entry : entries) proc.environment += entry + '\0';
  proc.environment += '\0';
  if (entries.empty()) proc.environment += '\0';
}

void WithholdEnvironment() { Proc().environmentAvailable = false; }

void SetCommandLine(const std::string& commandLine) { Proc().commandLine = commandLine; }
void SetModuleFileName(const std::string& windowsPath) { Proc().moduleFileName = windowsPath; }
const std::vector<Process>& Processes() { return Proc().processes; }

void FailProcessCreation() { Proc().processesFail = true; }

void BecomeProcess(const Process& process) {
  SetCommandLine(process.commandLine);
  SetModuleFileName(FullWindowsPath(process.program));
  if (!process.currentDirectory.empty()) StartIn(process.currentDirectory);
}

}  // namespace host

// ---- The seam ------------------------------------------------------------------

namespace os {

bool CreateProcessA(const std::string& commandLine, std::uint32_t creationFlags,
                    const std::string& currentDirectory) {
  if (host::FailsNow("CreateProcessA", host::ErrorAccessDenied)) return false;
  const std::string program = FindProgram(commandLine);
  if (program.empty() || Proc().processesFail) return false;
  host::WritesDue(host::Moment::AtProcessStart);
  std::string hostPath, programBytes;
  if (ResolveHostPath(program, hostPath)) ReadHostFile(hostPath, programBytes);
  Proc().processes.push_back(
      host::Process{commandLine, program, creationFlags, programBytes, currentDirectory});
  if (host::OnTerminal()) RunOnTerminal(program, commandLine);
  return true;
}

std::string GetModuleFileNameA() {
  if (host::FailsNow("GetModuleFileNameA", host::ErrorNotEnoughMemory)) return std::string();
  // a 255-byte buffer holds 254 characters and the NUL
  return Proc().moduleFileName.substr(0, MaxModuleFileName);
}

std::string GetCommandLineA() {
  host::CountCall();  // it cannot fail
  return Proc().commandLine;
}

const char* GetEnvironmentStringsA() {
  if (host::FailsNow("GetEnvironmentStringsA", host::ErrorNotEnoughMemory)) return nullptr;
  ProcessState& proc = Proc();
  if (!proc.environmentAvailable) return nullptr;
  char* copy = new char[proc.environment.size()];
  std::memcpy(copy, proc.environment.data(), proc.environment.size());
  proc.environmentCopies.insert(copy);
  return copy;
}

bool FreeEnvironmentStringsA(const char* block) {
  // a failure placed here comes after the block was freed
  const bool failing = host::FailsNow("FreeEnvironmentStringsA", host::ErrorInvalidHandle);
  if (Proc().environmentCopies.erase(block) == 0) return false;
  delete[] block;
  return !failing;
}

}  // namespace os
