// Control of the simulated operating system on this machine.
//
// Tests script it: a sandbox file system under a root folder (drive C: is
// the folder "C" below it), a registry in memory, an environment block, a
// settable clock, recorded message boxes with scripted answers, recorded
// processes and shell calls.  Terminal runs use it with real time, the real
// file system as drive Z:, the real environment and boxes drawn on the
// terminal.  The map at the top of os_host.cpp tells which file simulates
// what.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os.h"

namespace host {

// ---- The whole simulation --------------------------------------------------

// Forgets everything: no drives, no files open, an empty registry and
// environment, no boxes or processes recorded, clock at 1 January 2002 00:00
// and standing still, no desktop window, empty command line and program
// path.  With a root folder, drive C:
// becomes root/C (created if missing) and the current directory C:\.
void Reset(const std::string& rootFolder = std::string());

// Terminal runs: drive Z: is "/", the current directory and program path are
// the real ones, the clock is the real local time, boxes are drawn on the
// terminal and answered there (or by their default button when standard
// input is no terminal), and started programs really run.
void UseTerminal(const std::string& programPath);

// ---- Files -------------------------------------------------------------------

void MapDrive(char letter, const std::string& folder);
// The current directory from now on, as the program was started in it
// (the path must name a mapped drive).
void StartIn(const std::string& windowsPath);
// The current directory as "C:\Folder" ("C:\" for a root).
std::string CurrentDirectory();
// The folder on this machine that a Windows path names ("" when its drive is
// not mapped).  Existing components are matched without regard to ASCII case.
std::string HostPath(const std::string& windowsPath);
// Writes a file (creating its folders) and reads one back, by Windows path.
void PutFile(const std::string& windowsPath, const std::string& bytes);
bool GetFile(const std::string& windowsPath, std::string& bytes);
bool Exists(const std::string& windowsPath);
// Reading the file fails once this many bytes have been read through a handle.
void FailReadsAfter(const std::string& windowsPath, std::uint64_t bytes);
// Writing the file fails once this many bytes have been written through a
// handle, as on a full disk.
void FailWritesAfter(const std::string& windowsPath, std::uint64_t bytes);
// The folder and everything in it cannot be changed: no file opened for
// writing, created, copied onto or deleted, no directory made or removed,
// as where the user has no right to write.
void DenyWritesBelow(const std::string& windowsFolder);
// A hard link: the first path names the file of the second as well.
void MakeHardLink(const std::string& windowsPath, const std::string& targetWindowsPath);
// A symbolic link to a file.
void MakeFileLink(const std::string& windowsPath, const std::string& targetWindowsPath);
// A junction: the folder of the first path leads into the second, as a
// junction or directory symbolic link a user made.  A host symbolic link.
void MakeJunction(const std::string& windowsPath, const std::string& targetWindowsPath);
// The files that MoveFileExA has scheduled for deletion at the next start of
// Windows, in order.
const std::vector<std::string>& DeletionsAtRestart();
// Windows starts again and carries out those deletions in order, as its
// start does: a file is deleted, a folder only when it is empty (else it
// stays, and nothing is said); then none is left scheduled.
void RestartWindows();
// The calls so far that looked for something at a path or removed it
// (FindFirstFileA, GetFileAttributesA, DeleteFileA, RemoveDirectoryA).
std::uint64_t PathCallCount();
// Another program of the user writes a file meanwhile: these bytes
// replace what it holds, unless a handle open on it denies others writing,
// it is the running program, or it lies in a folder that only
// administrators can change.  The moment: right after CopyFileA has made
// the file, when the next process is started (before it runs), after that
// many more readings of the clock, right after the programs looked for
// something at a path (FindFirstFileA, GetFileAttributesA: a check), or
// right after CreateFileA opened a path (a hold).  For the last two the
// path is the trigger, the written file's own path when none is given.
enum class Moment { AfterCopy, AtProcessStart, AfterClockReadings, AfterCheck, AfterOpen };
void WriteMeanwhile(const std::string& windowsPath, const std::string& bytes, Moment moment,
                    std::uint64_t readings = 0);
// How many of those writes were tried, and how many of them were made.
std::size_t WritesMeanwhileTried();
std::size_t WritesMeanwhileMade();
// Another program of the user re-points a path meanwhile: what is there is
// renamed aside (to the path and ".moved") and a junction or link to the
// target takes its place, unless the path lies in a folder that only
// administrators can change or where writes are denied, or a handle open on
// it for more than its attributes does not share deleting.  The moments as for
// WriteMeanwhile; the trigger of AfterCopy, AfterCheck and AfterOpen is the
// given path (the re-pointed one when empty).
void RepointMeanwhile(const std::string& windowsPath, const std::string& targetWindowsPath,
                      Moment moment, const std::string& triggerWindowsPath = std::string(),
                      std::uint64_t readings = 0);
std::size_t RepointsMeanwhileMade();
// The security descriptor that the folder was made with by CreateDirectoryA
// (as its text); empty for a folder made without one.  Such a folder, and
// everything in it, is the administrators' and the system's alone: the
// user's programs cannot change it (WriteMeanwhile, RepointMeanwhile).
std::string SecurityDescriptorOf(const std::string& windowsFolder);

// Open file, search, registry key handles and environment blocks not yet
// released, so that a test can see that everything was closed.
std::size_t OpenHandleCount();

// ---- Registry -----------------------------------------------------------------

// Writes a value, creating its key and the keys above it.
void SetRegistryValue(os::Hkey root, const std::string& key, const std::string& name,
                      std::uint32_t type, const std::string& data);
bool GetRegistryValue(os::Hkey root, const std::string& key, const std::string& name,
                      std::string& data, std::uint32_t* type = nullptr);
// Every key below the root, as "Software\Orvola", each after its parent.
std::vector<std::string> RegistryKeys(os::Hkey root);
// No key below the root can be created, written or deleted any more, as
// for a user without administrator rights under HKEY_LOCAL_MACHINE.  Also
// stops MoveFileExA from scheduling deletions, which it notes there.
void DenyRegistryWrites(os::Hkey root);
// Writing a value of this name (any key, any case) fails from now on,
// until another name is given; an empty name denies none.
void DenyRegistryValueWrites(const std::string& name);
// The registry calls the programs have made so far.
std::size_t RegistryCallCount();

// ---- Environment ---------------------------------------------------------------

// The environment block from now on: these entries ("NAME=value") in order.
void SetEnvironment(const std::vector<std::string>& entries);
// GetEnvironmentStringsA yields no block at all.
void WithholdEnvironment();

// ---- Programs and processes --------------------------------------------------

// What GetWindowsDirectoryA reports ("C:\Windows" after Reset); the system
// folder is its "system32".
void SetWindowsDirectory(const std::string& windowsPath);
// What GetSystemWindowsDirectoryA reports from now on; after Reset the same
// as GetWindowsDirectoryA.
void SetSystemWindowsDirectory(const std::string& windowsPath);

// ---- The system ------------------------------------------------------------------

// What GetVersion reports from now on: after Reset 0x23F00206, Windows 10
// (the NT family) as a program without a manifest of its own sees it.
void SetVersion(std::uint32_t version);
// The calls of these names are missing from now on, as on an older system:
// GetProcAddress does not find them and the seam's functions that stand
// for them fail ("SystemFunction036" is RtlGenRandom).
void WithoutCalls(const std::vector<std::string>& names);
// RtlGenRandom gives the same bytes after every Reset, so that a test can
// know the names made from them beforehand.

void SetCommandLine(const std::string& commandLine);
void SetModuleFileName(const std::string& windowsPath);

struct Process {
  std::string commandLine;
  std::string program;  // the program file the command line started
  std::uint32_t creationFlags;
  std::string programBytes;  // what that file held when the process started
  std::string currentDirectory;  // given to it; empty: the caller's
};
const std::vector<Process>& Processes();
// CreateProcessA fails from now on, as when the system refuses to run it.
void FailProcessCreation();
// Makes the simulation the process that was started: its command line and
// its program file's full path.  Files, registry, environment, current
// directory and clock go on as they are, as the started process inherits
// or shares them (the current directory unless one was given to it); its
// main procedure is then called by the test.
void BecomeProcess(const Process& process);

// ---- Clock -------------------------------------------------------------------

// The local time from now on; the weekday is derived from the date.
void SetLocalTime(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                  std::uint16_t hour = 0, std::uint16_t minute = 0,
                  std::uint16_t second = 0, std::uint16_t milliseconds = 0);
// Every reading of the clock moves it on by this many milliseconds.
void SetClockStep(std::int64_t milliseconds);
// After this many more readings the clock is moved by the given number of
// milliseconds (set back when negative), as when the user or a time server
// changes it.
void MoveClockAfterReadings(std::uint64_t readings, std::int64_t milliseconds);
// The readings of the clock so far.
std::uint64_t ClockReadingCount();

// ---- Windows and boxes ---------------------------------------------------------

// What FindWindowA("Progman") finds; 0 for none.
void SetDesktopWindow(os::Window window);

struct Box {
  os::Window owner;
  std::string text;     // as the box shows it: up to a NUL
  std::string caption;  // likewise
  unsigned type;
  int answer;
};
const std::vector<Box>& Boxes();
// The answers of the next boxes, in order.  A box without a scripted answer
// is closed with its default button.
void AnswerBoxes(const std::vector<int>& answers);

// ---- Shell ---------------------------------------------------------------------

struct ShellCall {
  os::Window owner;
  std::string file;
  int show;
};
const std::vector<ShellCall>& ShellCalls();
// What ShellExecuteA returns from now on (greater than 32 is success).
void SetShellExecuteResult(std::intptr_t result);

// ---- Faults -------------------------------------------------------------------

// Every call of the seam that can fail on Windows is counted from the last
// placement on, the first as call 1; those that cannot fail
// (GetCommandLineA, GetLocalTime, GetVersion, GetLastError) are not.  A
// call that fails returns what Windows documents for a failure (FALSE,
// INVALID_HANDLE_VALUE, NULL, an empty text, an error code of the
// registry, a ShellExecuteA result of 32 or less, 0 for a box that cannot
// be shown) and sets the last error that os::GetLastError tells; a handle
// that fails to close is closed all the same.  The fault changes nothing
// else: no file, key or box.  Adding a call to the seam adds one line at
// the top of its simulation: host::FailsNow (host_internal.h).
enum class Fault {
  None,      // every call behaves; the calls are only counted
  Once,      // the call of that number fails, the others behave
  FromOn,    // every call from that number on fails, as when a disk dies
  PowerCut,  // at the call of that number the power goes: PowerCut is thrown
};
void PlaceFault(Fault fault, std::uint64_t call = 0);
// The calls counted since the placement, and the name of one of them.
std::uint64_t FallibleCallCount();
const char* FallibleCallName(std::uint64_t call);
// Whether the placed fault happened: the runs reached that call.
bool FaultHappened();

// Thrown from the call at which the power goes, before it does anything,
// and caught only by the test that runs the program: files and registry
// stay as they are, and no further line of the program runs.  (The Windows
// build of the programs has no exceptions; nothing in them catches one.)
// A process that makes a million calls after a placement throws
// std::runtime_error: it runs in an endless loop.
struct PowerCut {};

// The running process has ended, or died: the system closes the files,
// searches, keys and environment blocks it left open.
void EndProcess();

}  // namespace host
