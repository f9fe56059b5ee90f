#include "removal_handoff.h"

#include "ascii.h"
#include "file_contents.h"
#include "install_log.h"
#include "os.h"
#include "paths.h"
#include "product.h"
#include "registry.h"

namespace {

// "Opravdu chcete odstranit program Orvola?"
const char ConfirmationText[] = "Opravdu chcete odstranit program Orvola?";
// "Není možné inicializovat odinstalační program!"
const char CannotStartText[] =
    "Nen\xED mo\x9En\xE9 inicializovat odinstala\xE8n\xED program!";

const char RemovalBaseName[] = "\\~REMOVE";
const char WininitName[] = "\\WININIT.INI";
const char RemovalArgument[] = " /REMOVE";

// Entries of the environment, paths formed from them and the WININIT.INI
// path are held to this many characters.
constexpr std::size_t MaxText = 255;

// Notes a copy for deletion when Windows next starts.  Windows of the NT
// family does not read WININIT.INI; there this is what deletes the copies.
void DeleteAtRestart(const std::string& path) {
  os::MoveFileExA(path, os::MovefileDelayUntilReboot);  // nothing to tell the user
}

}  // namespace

std::string GetEnvValue(const std::string& name) {
  std::string value;
  const char* const block = os::GetEnvironmentStringsA();
  if (block == nullptr) return value;
  for (const char* entry = block; *entry != '\0';) {
    const std::string whole(entry);
    entry += whole.size() + 1;
    const std::string text = whole.substr(0, MaxText);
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

void StartRemoval() {
  // 1.
  if (os::MessageBoxA(0, ConfirmationText, RemovalCaption, os::MbYesNo | os::MbIconQuestion) !=
      os::IdYes)
    return;

  // 2.-3. the removal copy, the log copy and WININIT.INI.  A base path that
  // would have to be cut names another file than "~REMOVE": such a file
  // would be overwritten and later deleted, so no copy is made at all.  Nor
  // when the copy could not read its own path back whole: it would look for
  // another log beside it and remove nothing, while the uninstall entry is
  // gone.
  const std::string base = GetEnvValue("TEMP") + RemovalBaseName;
  const std::string programCopy = base + ".TMP";
  const std::string logCopy = base + ".DAT";
  const std::string fullProgramCopy = os::GetFullPathNameA(programCopy);
  // TEMP is also the user's to fill: the copies, which an administrator
  // writes and the system deletes at its next start, go only onto a plain
  // path of a local drive with no junction or symbolic link on the way or
  // in their place, which would lead them where the user chose.
  const bool baseUsable = base.size() <= MaxText && !fullProgramCopy.empty() &&
                          fullProgramCopy.size() <= os::MaxModuleFileName &&
                          IsPlainLocalPath(fullProgramCopy) &&
                          IsPlainLocalPath(os::GetFullPathNameA(logCopy));
  // quoted, so that a TEMP path with blanks still gives "/REMOVE" as the
  // copy's first argument
  const std::string commandLine = "\"" + programCopy + "\"" + RemovalArgument;
  // WININIT.INI likewise: a path cut short would append to another file.
  // WINDIR is the user's to set, and the system reads WININIT.INI only in
  // its own Windows folder: anywhere else an administrator's write would
  // create or extend a file where the user chose.
  const std::string windowsFolder = GetEnvValue("WINDIR");
  const std::string wininit = windowsFolder + WininitName;
  const bool wininitUsable = wininit.size() <= MaxText && !windowsFolder.empty() &&
                             SameIgnoringAsciiCase(windowsFolder, os::GetWindowsDirectoryA());
  const std::string program = os::GetModuleFileNameA();
  const std::string installLog = ReplaceExtension(program, ".DAT");

  // 4. a "[rename]" section with one open "nul=" line; each copy made
  // completes the open line with its path
  if (wininitUsable) OpenInstallLog(wininit, false);
  if (LoggingOn) {
    WriteLogText("[rename]");
    EndLogLine();
    WriteLogText("nul=");
  }

  // 5.  Each copy is held against writing and deleting from when it is
  // made until the removal copy has started, and checked against its
  // source: another program of the user could change it in TEMP, and the
  // removal copy runs as administrator.
  // A file already there is deleted rather than written: it may be a hard
  // link that the user made to another file.
  const bool programCopied =
      baseUsable && DeleteFileIfExists(programCopy) && CopyFileLogged(program, programCopy);
  if (programCopied) {
    DeleteAtRestart(programCopy);
    if (LoggingOn) WriteLogText("nul=");
  }
  const os::Handle heldProgram =
      programCopied ? HoldCopyOf(programCopy, program) : os::InvalidHandle;

  // 6. tried whatever the first copy gave
  const bool logCopied =
      baseUsable && DeleteFileIfExists(logCopy) && CopyFileLogged(installLog, logCopy);
  if (logCopied) DeleteAtRestart(logCopy);
  const os::Handle heldLog = logCopied ? HoldCopyOf(logCopy, installLog) : os::InvalidHandle;

  // 7. a WININIT.INI whose text did not all reach the disk leaves at worst
  // the copies in TEMP, which the system deletes anyway: not reported
  if (LoggingOn) {
    EndLogLine();
    CloseInstallLog();
  }

  // 8.-9. the removal itself runs in the copy, which the tool does not
  // wait for.  Once it runs, its program file cannot be written; its log
  // it checks itself.
  const bool started =
      heldProgram != os::InvalidHandle && heldLog != os::InvalidHandle &&
      os::CreateProcessA(commandLine, os::CreateNewConsole | os::NormalPriorityClass);
  if (heldProgram != os::InvalidHandle) os::CloseHandle(heldProgram);
  if (heldLog != os::InvalidHandle) os::CloseHandle(heldLog);
  if (started) {
    DeleteUninstallEntry(ProductName);  // nothing to tell when it fails
    return;
  }

  // 10.
  os::MessageBoxA(0, CannotStartText, RemovalCaption, os::MbOk | os::MbIconError);
}
