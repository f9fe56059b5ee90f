// What the parts of the simulation ask of each other.  Each part keeps its
// own state; Reset (os_host.cpp) resets them all.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "host.h"
#include "os.h"

struct stat;

namespace host {

// ---- The whole simulation (os_host.cpp) -------------------------------------

// Whether this is a terminal run (UseTerminal).
bool OnTerminal();

// ---- The file system ----------------------------------------------------------
//
// Its parts: paths_host.cpp, rights_host.cpp, meanwhile_host.cpp,
// handles_host.cpp, files_host.cpp.  Paths given as "host path" are of this
// machine, "Windows path" as the programs pass them.

// Files (files_host.cpp)

// Resets the whole file system, each part of it; with a root folder, drive
// C: becomes root/C (created if missing).
void ResetFiles(const std::string& rootFolder);
bool IsRegularFile(const std::string& hostPath);
bool IsFolder(const std::string& hostPath);
// The folder that holds a host path ("/" for an item in the root folder
// and for a bare name).
std::string ParentOf(const std::string& hostPath);
// Makes the folder and those on the way to it, as far as they are missing.
void MakeFolders(const std::string& hostPath);
// The bytes of a file of this machine; false when it cannot be opened.
bool ReadHostFile(const std::string& hostPath, std::string& bytes);
// Makes a file of this machine hold these bytes; true when all were written.
bool WriteHostFile(const std::string& hostPath, const std::string& bytes);
// The attributes (os::FileAttribute...) of the item at that host path, a
// link not followed; os::InvalidFileAttributes when there is none.
std::uint32_t HostAttributes(const std::string& hostPath);
// Counts a call that looks for or removes something at a path
// (PathCallCount).
void CountPathCall();
// CreateDirectoryA's work, for both of its forms: a new folder in an
// existing one.
bool MakeDirectory(const std::string& windowsPath);

// Paths (paths_host.cpp)

// The longest paths the ANSI file functions take: MAX_PATH with the NUL,
// and for a new directory room for a file name of 8.3 characters in it.
constexpr std::size_t MaxPath = 260;
constexpr std::size_t MaxDirectoryPath = 248;

void ResetPaths();
// A separator of a Windows path: backslash or slash.
bool IsSeparator(char c);
// The path on this machine that a Windows path names; false for a path
// Windows would refuse or whose drive is not mapped.
bool ResolveHostPath(const std::string& windowsPath, std::string& hostPath);
// A path as a file function receives it: false also when its full form is
// too long for the ANSI functions.
bool ResolveArgument(const std::string& windowsPath, std::string& hostPath,
                     std::size_t limit = MaxPath);
// The full Windows form of a path: drive, colon, backslash-separated names.
std::string FullWindowsPath(const std::string& windowsPath);
// The mapped drives: letter -> host folder ("" for this machine's root).
const std::map<char, std::string>& MappedDrives();
// Whether the host path is the process's current directory.
bool IsCurrentFolder(const std::string& hostPath);

// Rights and special items (rights_host.cpp)

void ResetRights();
// Changes to this path are refused, as where the user may not write.
bool WriteDenied(const std::string& hostPath);
// The path lies in a folder made with a security descriptor: only
// administrators and the system can change anything there.
bool AdministratorsOnly(const std::string& hostPath);
bool SameFile(const struct stat& a, const struct stat& b);
// The program file of the running process, which Windows keeps from being
// written or deleted.
bool IsRunningProgram(const struct stat& info);

// What other programs do meanwhile (meanwhile_host.cpp)

void ResetMeanwhile();
// Tries the writes and re-points meanwhile due at this moment (for
// AfterCopy, AfterCheck and AfterOpen: those whose trigger is at that path
// on this machine).
void WritesDue(Moment moment, const std::string& hostPath = std::string());

// Open files and searches (handles_host.cpp)

// Closes every handle and forgets the failures placed on reads and writes.
void ResetHandles();
// Open file and search handles; CloseFiles closes them.
std::size_t OpenFileCount();
void CloseFiles();
// Some handle has the file open (none of ours allows deleting it meanwhile).
bool IsOpen(const struct stat& info);
// Some handle has the file open without letting others read it.
bool IsOpenWithoutSharedReading(const struct stat& info);
// Some handle has the file open without letting others write it.
bool IsOpenWithoutSharedWriting(const struct stat& info);
// Some handle has the item open, for more than its attributes, without
// letting others delete (or rename) it.
bool IsOpenWithoutSharedDeleting(const struct stat& info);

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
