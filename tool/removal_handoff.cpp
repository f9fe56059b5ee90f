#include "removal_handoff.h"

#include "ascii.h"
#include "file_contents.h"
#include "install_log.h"
#include "os.h"
#include "paths.h"
#include "product.h"
#include "removal.h"

namespace {

// "Opravdu chcete odstranit program Orvola?"
const char ConfirmationText[] = "Opravdu chcete odstranit program Orvola?";
// "Není možné inicializovat odinstalační program!"
const char CannotStartText[] =
    "Nen\xED mo\x9En\xE9 inicializovat odinstala\xE8n\xED program!";

const char RemovalBaseName[] = "\\~REMOVE";
const char WininitName[] = "\\WININIT.INI";
const char RemovalArgument[] = " /REMOVE";
const char ProgramCopyExtension[] = ".TMP";
const char LogCopyExtension[] = ".DAT";

// The removal's own folder on the NT family: below the Windows folder's
// "Temp", a name of "~RM" and 16 hex digits from the system's random source.
const char RemovalFolderPrefix[] = "\\Temp\\~RM";
// Owned by the administrators (where the system would make the creator's
// account the owner, the user's account would own it otherwise, and an
// owner may change the rights); full control for the system and the
// administrators, nothing for anyone else, and nothing inherited from the
// folder above, where every user may create things.
const char AdministratorsOnly[] = "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
// A name taken by chance or on purpose is not used; another is tried.
constexpr int FolderNameAttempts = 16;

// The two copies of a removal and the command line that starts it.
struct RemovalCopies {
  std::string program;      // the removal copy
  std::string log;          // the log copy beside it
  std::string commandLine;  // quoted, so that blanks on the path still give
                            // "/REMOVE" as the copy's first argument
};

RemovalCopies CopiesAt(const std::string& base) {
  RemovalCopies copies;
  copies.program = base + ProgramCopyExtension;
  copies.log = base + LogCopyExtension;
  copies.commandLine = "\"" + copies.program + "\"" + RemovalArgument;
  return copies;
}

// Notes a file or an empty folder for deletion when Windows next starts.
void DeleteAtRestart(const std::string& path) {
  os::MoveFileExA(path, os::MovefileDelayUntilReboot);  // nothing to tell the user
}

bool RemovalConfirmed() {
  return os::MessageBoxA(0, ConfirmationText, RemovalCaption,
                         os::MbYesNo | os::MbIconQuestion) == os::IdYes;
}

// Starts the removal copy with "/REMOVE" in the system folder, not in the
// current directory, which the user may have chosen; the tool does not wait
// for it.
bool StartCopy(const RemovalCopies& copies) {
  return os::CreateProcessA(copies.commandLine, os::CreateNewConsole | os::NormalPriorityClass,
                            os::GetSystemDirectoryA());
}

// Whether the tool, started from the install folder, is to hand off a
// removal that was stopped once the install log was gone: only the tool is
// left of the product's files there.  Its copy then finishes the removal.
bool HandsOffTheToolAlone(const std::string& installLog) {
  return SameIgnoringAsciiCase(installLog, InstallLogPath) &&
         OnlyTheToolIsLeft();
}

// ---- The NT family: a folder that only administrators can change ----------

// The Windows folder that all users share, as the system reports it (the
// environment's WINDIR is the user's to set).
std::string SharedWindowsFolder() {
  const std::string shared = os::GetSystemWindowsDirectoryA();
  return shared.empty() ? os::GetWindowsDirectoryA() : shared;
}

// Sixteen hex digits nobody can tell beforehand.  Without the system's
// random source, the clock and a count stand in: a name guessed and taken
// first then only makes the tool try another.
std::string UnguessableName() {
  static std::uint32_t count = 0;
  unsigned char bytes[8] = {};
  if (!os::RtlGenRandom(bytes, sizeof bytes)) {
    os::SystemTime now;
    os::GetLocalTime(now);
    const std::uint64_t mixed =
        (std::uint64_t(now.wDay) << 40 | std::uint64_t(now.wHour) << 32 |
         std::uint64_t(now.wMinute) << 24 | std::uint64_t(now.wSecond) << 16 |
         now.wMilliseconds) * 0x9E3779B97F4A7C15ULL + ++count;
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(mixed >> (8 * i));
  }
  const char digits[] = "0123456789ABCDEF";
  std::string name;
  for (const unsigned char b : bytes) {
    name += digits[b >> 4];
    name += digits[b & 15];
  }
  return name;
}

// A new folder below the shared Windows folder's Temp that this run made
// itself, with rights for the system and the administrators only: nobody
// else can put, change, delete or re-point anything in it.  Empty when none
// could be made.
std::string MakeRemovalFolder() {
  std::string windows = SharedWindowsFolder();
  if (windows.empty()) return std::string();
  if (windows.back() == '\\') windows.pop_back();
  for (int attempt = 0; attempt < FolderNameAttempts; ++attempt) {
    const std::string folder = windows + RemovalFolderPrefix + UnguessableName();
    if (os::CreateDirectoryA(folder, AdministratorsOnly)) return folder;
  }
  return std::string();
}

// Copies the tool and its install log into a fresh folder of the removal's
// own, has the system delete the copies and the folder at its next start,
// and starts the removal copy there.  Copying fails rather than reuse
// anything already of that name.  Without the install log (a removal
// stopped once it was gone) only the tool is copied, and the copy finishes.
bool HandOffThroughOwnFolder(const std::string& program, const std::string& installLog) {
  const bool finishing = HandsOffTheToolAlone(installLog);
  const std::string folder = MakeRemovalFolder();
  if (folder.empty()) return false;
  const RemovalCopies copies = CopiesAt(folder + RemovalBaseName);
  const bool programCopied = copies.program.size() <= os::MaxModuleFileName &&
                             os::CopyFileA(program, copies.program, true);
  const bool logCopied =
      programCopied && !finishing && os::CopyFileA(installLog, copies.log, true);
  if (programCopied) DeleteAtRestart(copies.program);
  if (logCopied) DeleteAtRestart(copies.log);
  DeleteAtRestart(folder);
  return (logCopied || (programCopied && finishing)) && StartCopy(copies);
}

// ---- The 9x family: TEMP and WININIT.INI ------------------------------------

// Where the copies go on the 9x family: TEMP.  A base path that would have
// to be cut names another file than "~REMOVE", and a copy that could not
// read its own path back whole would look for another log beside it: no
// copy is made then (empty).  Nor onto a path of anything but a local drive,
// or one with a junction or symbolic link on the way or in the copies' place.
std::string TempBase() {
  const std::string base = GetEnvValue("TEMP") + RemovalBaseName;
  const RemovalCopies copies = CopiesAt(base);
  const std::string fullProgramCopy = os::GetFullPathNameA(copies.program);
  const bool usable = base.size() <= MaxTextLength && !fullProgramCopy.empty() &&
                      fullProgramCopy.size() <= os::MaxModuleFileName &&
                      IsPlainLocalPath(fullProgramCopy) &&
                      IsPlainLocalPath(os::GetFullPathNameA(copies.log));
  return usable ? base : std::string();
}

// WININIT.INI in the system's own Windows folder, which is what WINDIR must
// name: anywhere else the tool would create or extend a file where the user
// chose.  Empty when it cannot be used, or when its path would be cut.
std::string WininitPath() {
  const std::string windowsFolder = GetEnvValue("WINDIR");
  const std::string wininit = windowsFolder + WininitName;
  const bool usable = wininit.size() <= MaxTextLength && !windowsFolder.empty() &&
                      SameIgnoringAsciiCase(windowsFolder, os::GetWindowsDirectoryA());
  return usable ? wininit : std::string();
}

// Copies a file for the removal into TEMP.  A file already there is deleted
// rather than written: it may be a hard link to another file.  Each made
// copy completes the open "nul=" line of WININIT.INI and is noted with the
// system as well.
bool CopyIntoTemp(const std::string& source, const std::string& copy) {
  if (!DeleteFileIfExists(copy) || !CopyFileLogged(source, copy)) return false;
  DeleteAtRestart(copy);
  return true;
}

// Copies the tool and its install log into TEMP, asks for their deletion
// at the next start in a "[rename]" section of WININIT.INI, and starts the
// removal copy.  Each copy is held against writing and deleting from when
// it is made until the removal copy has started, and checked against its
// source, since any program can write TEMP.
bool HandOffThroughTemp(const std::string& program, const std::string& installLog) {
  const std::string base = TempBase();
  const RemovalCopies copies = CopiesAt(base);
  const std::string wininit = WininitPath();

  // a "[rename]" section with one open "nul=" line
  if (!wininit.empty()) OpenInstallLog(wininit, false);
  if (LoggingOn) {
    WriteLogText("[rename]");
    EndLogLine();
    WriteLogText("nul=");
  }
  const bool programCopied = !base.empty() && CopyIntoTemp(program, copies.program);
  if (programCopied && LoggingOn) WriteLogText("nul=");
  const os::Handle heldProgram =
      programCopied ? HoldCopyOf(copies.program, program) : os::InvalidHandle;
  // the log is copied whatever the program's copy gave; without the install
  // log (a removal stopped once it was gone) an old copy is deleted, and the
  // removal copy finishes
  const bool finishing = HandsOffTheToolAlone(installLog);
  const bool logCopied = !base.empty() && !finishing && CopyIntoTemp(installLog, copies.log);
  const os::Handle heldLog = logCopied ? HoldCopyOf(copies.log, installLog) : os::InvalidHandle;
  const bool logReady =
      heldLog != os::InvalidHandle || (finishing && !base.empty() && DeleteFileIfExists(copies.log));
  // A WININIT.INI whose text did not all reach the disk leaves at worst the
  // copies in TEMP: not reported.
  if (LoggingOn) {
    EndLogLine();
    CloseInstallLog();
  }

  // once the copy runs, its program file cannot be written; its log it
  // checks itself
  const bool started = heldProgram != os::InvalidHandle && logReady && StartCopy(copies);
  if (heldProgram != os::InvalidHandle) os::CloseHandle(heldProgram);
  if (heldLog != os::InvalidHandle) os::CloseHandle(heldLog);
  return started;
}

}  // namespace

std::string GetEnvValue(const std::string& name) {
  std::string value;
  const char* const block = os::GetEnvironmentStringsA();
  if (block == nullptr) return value;
  for (const char* entry = block; *entry != '\0';) {
    const std::string whole(entry);
    entry += whole.size() + 1;
    const std::string text = whole.substr(0, MaxTextLength);
    // an entry that begins with "=" (the current directories of the
    // drives) has no name
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    if (SameIgnoringAsciiCase(text.substr(0, equals), name)) {
      value = text.substr(equals + 1);
      break;
    }
  }
  os::FreeEnvironmentStringsA(block);
  return value;
}

namespace {

// Whether this is the 9x family, which has no rights on files: its version
// says so and it lacks the NT family's calls for rights and the shared
// Windows folder.  The version alone a compatibility mode that the user
// chooses ("Windows 98", per program in HKCU or through __COMPAT_LAYER)
// makes lie on the NT family, but no such mode takes calls away from the
// system's DLLs.  The NT family thus never takes the TEMP way: a system
// whose version says NT, or that offers either call, makes a folder of the
// removal's own or starts nothing.
bool On9xFamily() {
  return (os::GetVersion() & os::VersionWindows9x) != 0 &&
         !os::GetProcAddress("advapi32.dll",
                             "ConvertStringSecurityDescriptorToSecurityDescriptorA") &&
         !os::GetProcAddress("kernel32.dll", "GetSystemWindowsDirectoryA");
}

}  // namespace

void StartRemoval() {
  if (!RemovalConfirmed()) return;
  // The removal runs in a copy outside the install directory, so that no
  // program file there is running meanwhile.  The uninstall entry stays
  // until the copy has acted on the log: a removal cut off part way can be
  // started again from the list of installed programs.
  const std::string program = os::GetModuleFileNameA();
  const std::string installLog = ReplaceExtension(program, LogCopyExtension);
  const bool started = On9xFamily() ? HandOffThroughTemp(program, installLog)
                                     : HandOffThroughOwnFolder(program, installLog);
  if (!started)
    os::MessageBoxA(0, CannotStartText, RemovalCaption, os::MbOk | os::MbIconError);
}
