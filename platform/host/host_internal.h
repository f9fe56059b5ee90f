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
// Open file and search handles.
std::size_t OpenFileCount();
// The path on this machine that a Windows path names; false for a path
// Windows would refuse or whose drive is not mapped.
bool ResolveHostPath(const std::string& windowsPath, std::string& hostPath);
// The full Windows form of a path: drive, colon, backslash-separated names.
std::string FullWindowsPath(const std::string& windowsPath);
bool IsRegularFile(const std::string& hostPath);
// The bytes of a file of this machine; false when it cannot be opened.
bool ReadHostFile(const std::string& hostPath, std::string& bytes);
// Tries the writes meanwhile due at this moment (for AfterCopy: those of the
// file at that path on this machine).
void WritesDue(Moment moment, const std::string& hostPath = std::string());

// ---- Processes (processes_host.cpp) -------------------------------------------

void ResetProcesses();
// Environment blocks handed out and not yet freed.
std::size_t OpenEnvironmentBlocks();
// The running program's file as a Windows path ("" when none was set).
const std::string& RunningProgram();

// ---- Clock (clock_host.cpp) ---------------------------------------------------

// Back to 1 January 2002 00:00, standing still.
void ResetClock();
// The clock is the real local time from now on.
void UseRealClock();

// ---- Boxes and shell (boxes_host.cpp) -----------------------------------------

void ResetBoxes();

// ---- Terminal runs (terminal.cpp) -----------------------------------------------

// Draws a message box on the terminal and waits for its answer; returns the
// default answer when standard input is no terminal.
int ShowOnTerminal(const std::string& text, const std::string& caption, unsigned type,
                   int defaultAnswer);

// Opens an address with the desktop's opener; a ShellExecuteA result.
std::intptr_t OpenOnTerminal(const std::string& address);

// ---- Registry (registry_host.cpp) -----------------------------------------------

// The registry's part of Reset and OpenHandleCount.
void ResetRegistry();
std::size_t OpenRegistryKeys();

// Whether writes below a root key are refused (DenyRegistryWrites).
bool RegistryWritesDenied(os::Hkey root);

}  // namespace host
