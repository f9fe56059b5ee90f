// What the parts of the simulation ask of each other.  Each part keeps its
// own state; Reset (os_host.cpp) resets them all.
#pragma once

#include <cstdint>
#include <string>

#include "host.h"
#include "os.h"

namespace host {

// ---- The whole simulation (os_host.cpp) -------------------------------------

// Whether this is a terminal run (UseTerminal).
bool OnTerminal();

// ---- Files (files_host.cpp) -------------------------------------------------

// With a root folder, drive C: becomes root/C (created if missing).
void ResetFiles(const std::string& rootFolder);
// Open file and search handles; CloseFiles closes them.
std::size_t OpenFileCount();
void CloseFiles();
// The path on this machine that a Windows path names; false for a path
// Windows would refuse or whose drive is not mapped.
bool ResolveHostPath(const std::string& windowsPath, std::string& hostPath);
// The full Windows form of a path: drive, colon, backslash-separated names.
std::string FullWindowsPath(const std::string& windowsPath);
bool IsRegularFile(const std::string& hostPath);
// The bytes of a file of this machine; false when it cannot be opened.
bool ReadHostFile(const std::string& hostPath, std::string& bytes);
// Tries the writes and re-points meanwhile due at this moment (for
// AfterCopy, AfterCheck and AfterOpen: those whose trigger is at that path
// on this machine).
void WritesDue(Moment moment, const std::string& hostPath = std::string());

// ---- The system (system_host.cpp) ----------------------------------------------

void ResetSystem();
// Whether the call of that name is there (not taken away by WithoutCalls).
bool CallAvailable(const std::string& name);

// ---- Processes (processes_host.cpp) -------------------------------------------

void ResetProcesses();
// Environment blocks handed out and not yet freed; FreeEnvironmentBlocks
// frees them.
std::size_t OpenEnvironmentBlocks();
void FreeEnvironmentBlocks();
// The running program's file as a Windows path ("" when none was set).
const std::string& RunningProgram();

// ---- Clock (clock_host.cpp) ---------------------------------------------------

// Back to 1 January 2002 00:00, standing still.
void ResetClock();
// The clock is the real local time from now on.
void UseRealClock();

// ---- Boxes and shell (boxes_host.cpp) -----------------------------------------

void ResetBoxes();

// ---- Faults (faults_host.cpp) ---------------------------------------------------

// The first line of each simulated call that can fail on Windows: counts
// the call and tells whether it fails now; the call then returns its
// failure value at once, the last error set.  At a power cut it throws
// PowerCut instead.
bool FailsNow(const char* call, std::uint32_t lastError);
// The first line of the calls that cannot fail: counts towards the limit
// of a run that does not end.
void CountCall();
// The last error of a failure that the simulation met by itself.
void SetLastError(std::uint32_t error);
// Reset forgets the placement.
void ForgetFaults();

// Last errors of the failures.
constexpr std::uint32_t ErrorFileNotFound = 2;
constexpr std::uint32_t ErrorPathNotFound = 3;
constexpr std::uint32_t ErrorAccessDenied = 5;
constexpr std::uint32_t ErrorInvalidHandle = 6;
constexpr std::uint32_t ErrorNotEnoughMemory = 8;
constexpr std::uint32_t ErrorSeek = 25;
constexpr std::uint32_t ErrorReadFault = 30;
constexpr std::uint32_t ErrorSharingViolation = 32;
constexpr std::uint32_t ErrorProcNotFound = 127;
constexpr std::uint32_t ErrorDiskFull = 112;
constexpr std::uint32_t ErrorRegistryIoFailed = 1016;

// ---- Terminal runs (terminal.cpp) -----------------------------------------------

// Draws a message box on the terminal and waits for its answer; returns the
// default answer when standard input is no terminal.
int ShowOnTerminal(const std::string& text, const std::string& caption, unsigned type,
                   int defaultAnswer);

// Opens an address with the desktop's opener; a ShellExecuteA result.
std::intptr_t OpenOnTerminal(const std::string& address);

// ---- Registry (registry_host.cpp) -----------------------------------------------

// The registry's part of Reset, OpenHandleCount and EndProcess.
void ResetRegistry();
std::size_t OpenRegistryKeys();
void CloseRegistryKeys();

// Whether writes below a root key are refused (DenyRegistryWrites).
bool RegistryWritesDenied(os::Hkey root);

}  // namespace host
