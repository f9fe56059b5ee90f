#include "installation.h"

#include "ascii.h"
#include "install_log.h"
#include "os.h"
#include "paths.h"
#include "product.h"
#include "registry.h"

namespace {

// The uninstall entry's command: the installed tool without arguments.  The
// path is quoted, so that the system's list of installed programs can never
// start "C:\Program.exe" in its stead.
const char UninstallCommand[] = "\"" INSTALLED_TOOL_TEXT "\"";

const char ProgramsFolder[] = "programs";
const char StartupFolder[] = "startup";
const char MainShortcut[] = "Orvola.lnk";
// In the Start menu the main shortcut's name begins with a blank, which
// puts it before the manual.
const char MainShortcutInStartMenu[] = " Orvola.lnk";
// "Něco jako manuál.lnk"
const char ManualShortcut[] = "N\xEC" "co jako manu\xE1l.lnk";

const char InstallCaption[] = "Instalace programu Orvola";
// "Chcete vytvořit zástupce programu Orvola ve složce "Po spuštění"?"
const char StartupQuestion[] =
    "Chcete vytvo\xF8it z\xE1stupce programu Orvola ve slo\x9E" "ce \"Po spu\x9At\xEC" "n\xED\"?";
// "Instalace úspěšně dokončena."
const char SuccessText[] = "Instalace \xFAsp\xEC\x9An\xEC dokon\xE8" "ena.";
// "Instalce dokončena – některé soubory či zástupce však bohužel nebylo
// možno nainstalovat."
const char PartialFailureText[] =
    "Instalce dokon\xE8" "ena \x96 n\xEC" "kter\xE9 soubory \xE8i z\xE1stupce v\x9A" "ak "
    "bohu\x9E" "el nebylo mo\x9Eno nainstalovat.";

// "Instalaci lze dokončit jen programem REMOVE.EXE ve složce
// C:\Program Files\Orvola."
const char NotInInstallDirectoryText[] =
    "Instalaci lze dokon\xE8it jen programem REMOVE.EXE ve slo\x9E" "ce " INSTALL_FOLDER_TEXT ".";

// A file of the install directory by its full path: the current directory
// is whatever the starting program chose.
std::string Installed(const char* name) { return std::string(InstallFolder) + "\\" + name; }

// Whether the running program is the tool in the install directory, the
// only folder it takes the shortcuts and the log from: only administrators
// can change what lies there.
bool RunsFromInstallFolder() {
  return SameIgnoringAsciiCase(FolderOf(os::GetModuleFileNameA()), Installed(""));
}

// The uninstall entry; the log is not open yet, so it has no "R" line (the
// removal deletes the entry itself).  Without the entry the product cannot
// be removed from the list of installed programs: the installation has
// failed then.
bool RegisterProduct() {
  UninstallDetails details;
  details.displayIcon = ProductIcon;
  details.displayVersion = ProductVersion;
  details.publisher = Publisher;
  details.installLocation = InstallFolder;
  details.urlInfoAbout = WebPage;
  details.estimatedSizeKiB = EstimatedSizeKiB;
  details.noModifyNoRepair = true;
  return RegisterUninstallEntry(ProductName, ProductName, UninstallCommand, details);
}

// The install directory and the product's files, listed whether or not
// they are there.
void LogInstalledFiles() {
  WriteLogText(std::string("D") + InstallFolder);
  EndLogLine();
  for (const char* file : InstalledFiles) {
    WriteLogText(std::string("F") + InstallFolder + file);
    EndLogLine();
  }
}

// A shortcut copied into a held folder: a shortcut of that name already
// there is deleted as itself (never what a link in its place leads to), and
// the copy makes a new file.
bool CopyShortcut(const std::string& source, const std::string& destination) {
  return DeleteItemIfExists(destination, false) && CopyFileLogged(source, destination);
}

// The Start-menu subfolder and its two shortcuts; true when both are there.
// The folders are the user's: the Programs folder is read from HKCU once and
// held, the subfolder made in it and held as well, before anything is
// written (an administrator would otherwise write where the user's program
// re-points them).
bool CopyStartMenuShortcuts() {
  const std::string programs = GetShellFolder(ProgramsFolder);
  os::Handle heldPrograms = os::InvalidHandle;
  if (programs.empty() || !HoldFolder(programs, heldPrograms)) return false;
  const std::string startMenu = EnsureShellSubfolder(programs, ProductName);
  os::Handle heldStartMenu = os::InvalidHandle;
  bool main = false, manual = false;
  if (!startMenu.empty() && HoldFolder(startMenu, heldStartMenu)) {
    // each copy is made whatever the other gave
    main = CopyShortcut(Installed(MainShortcut), startMenu + MainShortcutInStartMenu);
    manual = CopyShortcut(Installed(ManualShortcut), startMenu + ManualShortcut);
  }
  ReleaseFolder(heldStartMenu);
  ReleaseFolder(heldPrograms);
  return main && manual;
}

// The Startup shortcut, if the user wants the texts at every log-on; true
// when it is not wanted or was made.
bool CopyStartupShortcutIfWanted() {
  if (os::MessageBoxA(0, StartupQuestion, InstallCaption, os::MbYesNo) != os::IdYes) return true;
  const std::string startup = GetShellFolder(StartupFolder);
  os::Handle held = os::InvalidHandle;
  const bool copied = !startup.empty() && HoldFolder(startup, held) &&
                      CopyShortcut(Installed(MainShortcut), startup + MainShortcut);
  ReleaseFolder(held);
  return copied;
}

}  // namespace

void InstallMain() {
  if (!RunsFromInstallFolder()) {
    os::MessageBoxA(0, NotInInstallDirectoryText, InstallCaption, os::MbOk | os::MbIconError);
    return;
  }
  const bool registered = RegisterProduct();
  bool success = OpenInstallLog(InstallLogPath, true) && registered;
  if (LoggingOn) LogInstalledFiles();
  success = CopyStartMenuShortcuts() && success;
  success = CopyStartupShortcutIfWanted() && success;
  // a log whose text did not all reach the disk would leave things behind
  // at the removal: that is a partial failure too
  if (LoggingOn) success = CloseInstallLog() && success;
  if (success)
    os::MessageBoxA(0, SuccessText, InstallCaption, os::MbOk);
  else
    os::MessageBoxA(0, PartialFailureText, InstallCaption, os::MbIconWarning);
}
