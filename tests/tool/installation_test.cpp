// Completing an installation: boxes, log entries, uninstall entry and
// shortcut copies.
#include "installation.h"

#include <functional>

#include <gtest/gtest.h>

#include "tool_machine.h"

namespace {

using machine::InstallLog;
using machine::ManualName;
using machine::StartMenu;
using machine::Startup;

const std::string Caption = "Instalace programu Orvola";
const std::string Question = Cp("Chcete vytvořit zástupce programu Orvola ve složce \"Po spuštění\"?");
const std::string Success = Cp("Instalace úspěšně dokončena.");
const std::string PartialFailure =
    Cp("Instalce dokončena – některé soubory či zástupce však bohužel nebylo možno nainstalovat.");

// The nine entries every installation writes first.
const std::string FixedEntries = Cp(
    "DC:\\Program Files\\Orvola\r\n"
    "FC:\\Program Files\\Orvola\\DV2.EXE\r\n"
    "FC:\\Program Files\\Orvola\\DV2.RTF\r\n"
    "FC:\\Program Files\\Orvola\\Orvola.lnk\r\n"
    "FC:\\Program Files\\Orvola\\Něco jako manuál.lnk\r\n"
    "FC:\\Program Files\\Orvola\\REMOVE.EXE\r\n"
    "FC:\\Program Files\\Orvola\\REMOVE.DAT\r\n"
    "FC:\\Program Files\\Orvola\\DV.EXE\r\n"
    "FC:\\Program Files\\Orvola\\DV.RTF\r\n");
const std::string SubfolderEntry = "D" + StartMenu + "\r\n";
const std::string StartMenuEntries =
    "F" + StartMenu + "\\ Orvola.lnk\r\n" + "F" + StartMenu + "\\" + ManualName + "\r\n";
const std::string StartupEntry = "F" + Startup + "\\Orvola.lnk\r\n";

class Installation : public ToolMachine {
 protected:
  // Installs as the distribution does it, answering the Startup question.
  void Install(int answer) {
    host::AnswerBoxes({answer});
    RunTool("/INSTALL");
  }

  // The two boxes of an installation: the question, then the outcome.
  void ExpectBoxes(const std::string& outcome, unsigned type) {
    const std::vector<host::Box> boxes = NewBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, Question);
    EXPECT_EQ(boxes[0].caption, Caption);
    EXPECT_EQ(boxes[0].type, os::MbYesNo);
    EXPECT_EQ(boxes[0].owner, 0u);
    EXPECT_EQ(boxes[1].text, outcome);
    EXPECT_EQ(boxes[1].caption, Caption);
    EXPECT_EQ(boxes[1].type, type);
    EXPECT_EQ(boxes[1].owner, 0u);
  }

  static std::string Shipped(const std::string& name) {
    return File(std::string(machine::InstallFolder) + "\\" + name);
  }
};

TEST_F(Installation, AnsweredYes) {
  Install(os::IdYes);
  ExpectBoxes(Success, os::MbOk);
  EXPECT_EQ(File(InstallLog), FixedEntries + SubfolderEntry + StartMenuEntries + StartupEntry);
  EXPECT_EQ(File(StartMenu + "\\ Orvola.lnk"), Shipped("Orvola.lnk"));
  EXPECT_EQ(File(StartMenu + "\\" + ManualName), Shipped(ManualName));
  EXPECT_EQ(File(Startup + "\\Orvola.lnk"), Shipped("Orvola.lnk"));
  EXPECT_EQ(Value(os::HkeyLocalMachine, machine::UninstallKey, "DisplayName"),
            std::string("Orvola\0", 7));
  // quoted, so that "C:\Program.exe" can never be started in its stead
  EXPECT_EQ(Value(os::HkeyLocalMachine, machine::UninstallKey, "UninstallString"),
            std::string("\"C:\\Program Files\\Orvola\\REMOVE.EXE\"\0", 37));
  // what the list of installed programs shows besides, and no Change or Repair
  const std::pair<const char*, std::string> details[] = {
      {"DisplayIcon", std::string("C:\\Program Files\\Orvola\\DV2.EXE,0") + '\0'},
      {"DisplayVersion", std::string("2002\0", 5)},
      {"Publisher", std::string("Orvola\0", 7)},
      {"InstallLocation", std::string("C:\\Program Files\\Orvola") + '\0'},
      {"URLInfoAbout", std::string("https://www.orvola.cz/") + '\0'},
      {"NoModify", std::string("\x01\0\0\0", 4)},
      {"NoRepair", std::string("\x01\0\0\0", 4)},
  };
  for (const auto& detail : details)
    EXPECT_EQ(Value(os::HkeyLocalMachine, machine::UninstallKey, detail.first), detail.second)
        << detail.first;
  EXPECT_EQ(Value(os::HkeyLocalMachine, machine::UninstallKey, "EstimatedSize").size(), 4u);
  EXPECT_TRUE(host::Processes().empty());
}

TEST_F(Installation, AnsweredNo) {
  Install(os::IdNo);
  ExpectBoxes(Success, os::MbOk);
  EXPECT_EQ(File(InstallLog), FixedEntries + SubfolderEntry + StartMenuEntries);
  EXPECT_EQ(File(Startup + "\\Orvola.lnk"), "<none>");
  EXPECT_EQ(File(StartMenu + "\\ Orvola.lnk"), Shipped("Orvola.lnk"));
}

TEST_F(Installation, ASecondInstallationAppendsItsEntries) {
  host::PutFile(InstallLog, "FC:\\Program Files\\Orvola\\OLD.TXT\r\n");  // a shipped log
  Install(os::IdYes);
  ExpectBoxes(Success, os::MbOk);
  // a newer shortcut, and an uninstall entry someone changed
  host::PutFile(std::string(machine::InstallFolder) + "\\Orvola.lnk", "newer shortcut");
  host::SetRegistryValue(os::HkeyLocalMachine, machine::UninstallKey, "UninstallString",
                         os::RegSz, std::string("x\0", 2));
  Install(os::IdNo);
  ExpectBoxes(Success, os::MbOk);
  EXPECT_EQ(File(InstallLog), "FC:\\Program Files\\Orvola\\OLD.TXT\r\n" + FixedEntries +
                                  SubfolderEntry + StartMenuEntries + StartupEntry +
                                  FixedEntries + StartMenuEntries);
  EXPECT_EQ(File(StartMenu + "\\ Orvola.lnk"), "newer shortcut");
  EXPECT_EQ(Value(os::HkeyLocalMachine, machine::UninstallKey, "UninstallString"),
            std::string("\"C:\\Program Files\\Orvola\\REMOVE.EXE\"\0", 37));
}

struct FailureCase {
  const char* label;
  std::function<void()> prepare;
  int answer;
  const char* outcome;  // "success" or "partial"
  std::string log;      // REMOVE.DAT afterwards
};

TEST_F(Installation, EveryStepIsTriedAndAFailureOnlyChangesTheLastBox) {
  const std::string keys = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  const FailureCase cases[] = {
      {"the user has no Startup folder value",
       [&] { ASSERT_EQ(os::RegDeleteKeyA(os::HkeyCurrentUser, keys), os::ErrorSuccess);
             host::SetRegistryValue(os::HkeyCurrentUser, keys, "Programs", os::RegSz,
                                    machine::Programs + '\0'); },
       os::IdYes, "partial", FixedEntries + SubfolderEntry + StartMenuEntries},
      {"no Startup value, but no Startup shortcut wanted",
       [&] { ASSERT_EQ(os::RegDeleteKeyA(os::HkeyCurrentUser, keys), os::ErrorSuccess);
             host::SetRegistryValue(os::HkeyCurrentUser, keys, "Programs", os::RegSz,
                                    machine::Programs + '\0'); },
       os::IdNo, "success", FixedEntries + SubfolderEntry + StartMenuEntries},
      {"no Programs folder value",
       [&] { ASSERT_EQ(os::RegDeleteKeyA(os::HkeyCurrentUser, keys), os::ErrorSuccess);
             host::SetRegistryValue(os::HkeyCurrentUser, keys, "Startup", os::RegSz,
                                    Startup + '\0'); },
       os::IdYes, "partial", FixedEntries + StartupEntry},
      {"the Start-menu subfolder exists already",
       [] { host::PutFile(StartMenu + "\\readme.txt", ""); },
       os::IdYes, "success", FixedEntries + StartMenuEntries + StartupEntry},
      {"the manual's shortcut is missing",
       [] { ASSERT_TRUE(os::DeleteFileA(std::string(machine::InstallFolder) + "\\" +
                                        ManualName)); },
       os::IdYes, "partial",
       FixedEntries + SubfolderEntry + "F" + StartMenu + "\\ Orvola.lnk\r\n" + StartupEntry},
      {"the Startup shortcut cannot be written",
       [] { host::DenyWritesBelow(Startup); },
       os::IdYes, "partial", FixedEntries + SubfolderEntry + StartMenuEntries},
      {"no right to change HKEY_LOCAL_MACHINE: no uninstall entry to remove it by",
       [] { host::DenyRegistryWrites(os::HkeyLocalMachine); },
       os::IdYes, "partial", FixedEntries + SubfolderEntry + StartMenuEntries + StartupEntry},
      {"the disk fills up while the log is written",
       [] { host::FailWritesAfter(InstallLog, 100); },
       os::IdNo, "partial", FixedEntries.substr(0, 100)},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    Restart();
    c.prepare();
    Install(c.answer);
    if (std::string(c.outcome) == "success")
      ExpectBoxes(Success, os::MbOk);
    else
      ExpectBoxes(PartialFailure, os::MbIconWarning);
    EXPECT_EQ(File(InstallLog), c.log);
  }
}

TEST_F(Installation, AReadOnlyInstallDirectoryGetsNoLogButTheShortcuts) {
  host::DenyWritesBelow(machine::InstallFolder);
  const std::vector<std::string> before = Everything();
  Install(os::IdYes);
  ExpectBoxes(PartialFailure, os::MbIconWarning);
  EXPECT_EQ(File(InstallLog), "<none>");
  EXPECT_EQ(File(StartMenu + "\\ Orvola.lnk"), Shipped("Orvola.lnk"));
  EXPECT_EQ(File(StartMenu + "\\" + ManualName), Shipped(ManualName));
  EXPECT_EQ(File(Startup + "\\Orvola.lnk"), Shipped("Orvola.lnk"));
  // nothing else was written anywhere: the subfolder, three shortcuts and
  // the uninstall entry are all that is new
  std::vector<std::string> after = Everything();
  EXPECT_EQ(after.size(), before.size() + 5);
}

// The tool runs as administrator.  Started in a folder of the user's
// choosing, with that folder's own shortcut beside it, it would put that
// shortcut into the administrator's Startup folder: the shortcuts and the
// log come from the install directory alone, whatever the current
// directory, and a tool elsewhere refuses.
TEST_F(Installation, TheShortcutsComeFromTheInstallDirectoryOnly) {
  const std::string elsewhere = "C:\\Users\\Jan\\Downloads";
  host::PutFile(elsewhere + "\\Orvola.lnk", "the user's shortcut");
  host::PutFile(elsewhere + "\\" + ManualName, "the user's other shortcut");

  // the installed tool with another current directory
  host::StartIn(elsewhere);
  Install(os::IdYes);
  ExpectBoxes(Success, os::MbOk);
  EXPECT_EQ(File(InstallLog), FixedEntries + SubfolderEntry + StartMenuEntries + StartupEntry);
  EXPECT_EQ(File(StartMenu + "\\ Orvola.lnk"), Shipped("Orvola.lnk"));
  EXPECT_EQ(File(StartMenu + "\\" + ManualName), Shipped(ManualName));
  EXPECT_EQ(File(Startup + "\\Orvola.lnk"), Shipped("Orvola.lnk"));
  EXPECT_EQ(File(elsewhere + "\\REMOVE.DAT"), "<none>");

  // a copy of the tool in that folder, started there: a box, nothing else
  const std::string copies[] = {elsewhere + "\\REMOVE.EXE",
                                "C:\\Program Files\\Orvola Copy\\REMOVE.EXE",
                                "C:\\Program Files\\Orvola\\Sub\\REMOVE.EXE"};
  for (const std::string& tool : copies) {
    SCOPED_TRACE(tool);
    Restart();
    host::PutFile(elsewhere + "\\Orvola.lnk", "the user's shortcut");
    host::PutFile(tool, "MZ install and remove tool");
    host::SetModuleFileName(tool);
    host::StartIn(elsewhere);
    const std::vector<std::string> before = Everything();
    Install(os::IdYes);
    const std::vector<host::Box> boxes = NewBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Cp("Instalaci lze dokončit jen programem REMOVE.EXE ve složce "
                                "C:\\Program Files\\Orvola."));
    EXPECT_EQ(boxes[0].caption, Caption);
    EXPECT_EQ(boxes[0].type, os::MbOk | os::MbIconError);
    EXPECT_EQ(boxes[0].owner, 0u);
    EXPECT_EQ(Everything(), before);
  }

  // the install directory however the system spells its case
  Restart();
  host::SetModuleFileName("C:\\PROGRAM FILES\\orvola\\remove.exe");
  Install(os::IdNo);
  ExpectBoxes(Success, os::MbOk);
}

struct ShellFolderAttack {
  const char* label;
  std::function<void()> attack;
  bool success;  // the outcome box: success, or the partial failure
};

// The Start-menu and Startup folders are the user's, and so is HKCU, which
// names them: a program of the user may point them, or a folder on their
// way, anywhere by a junction, also right after the tool checked the path.
// The tool, as administrator, writes and creates nothing outside the
// folders as the path names them, never writes into an existing file, and
// an installation that could not put its shortcuts says so.
TEST_F(Installation, ShortcutsGoOnlyIntoTheUsersOwnFolders) {
  const std::string system = "C:\\Windows\\system32";
  const std::string evil = "C:\\Users\\Jan\\Evil";
  const std::string junction = "C:\\Users\\Jan\\J";
  const ShellFolderAttack cases[] = {
      {"Startup named in HKCU through a junction into the system folder",
       [&] {
         host::MakeJunction(junction, system);
         host::SetRegistryValue(os::HkeyCurrentUser, machine::ShellFoldersKey, "Startup",
                                os::RegSz, junction + '\0');
       },
       false},
      {"Startup re-pointed into the system folder after its check",
       [&] { host::RepointMeanwhile(Startup, system, host::Moment::AfterCheck, Startup); },
       false},
      {"Startup re-pointed after it was opened and held",
       [&] { host::RepointMeanwhile(Startup, system, host::Moment::AfterOpen, Startup); },
       true},
      {"Programs re-pointed while the Start-menu subfolder is looked for",
       [&] {
         host::RepointMeanwhile(machine::Programs, evil, host::Moment::AfterCheck, StartMenu);
       },
       true},
      {"Programs re-pointed after its check",
       [&] {
         host::RepointMeanwhile(machine::Programs, evil, host::Moment::AfterCheck,
                                machine::Programs);
       },
       false},
      {"a folder on Startup's way re-pointed after Startup's check",
       [&] {
         host::PutFile(evil + "\\Programs\\Startup\\desktop.ini", "");
         host::RepointMeanwhile(machine::Programs.substr(0, machine::Programs.rfind('\\')),
                                evil, host::Moment::AfterCheck, Startup);
       },
       false},
      {"the Start-menu subfolder a junction into the system folder",
       [&] { host::MakeJunction(StartMenu, system); }, false},
      {"an old shortcut in Startup a hard link to a system file",
       [&] { host::MakeHardLink(Startup + "\\Orvola.lnk", system + "\\cmd.exe"); }, true},
  };
  for (const ShellFolderAttack& c : cases) {
    SCOPED_TRACE(c.label);
    Restart();
    host::PutFile(evil + "\\readme.txt", "the user's");
    c.attack();
    std::vector<std::string> outside;
    for (const std::string& thing : Everything())
      if (thing.compare(0, system.size(), system) == 0 || thing.compare(0, evil.size(), evil) == 0)
        outside.push_back(thing);
    Install(os::IdYes);
    ExpectBoxes(c.success ? Success : PartialFailure, c.success ? os::MbOk : os::MbIconWarning);
    std::vector<std::string> outsideAfter;
    for (const std::string& thing : Everything())
      if (thing.compare(0, system.size(), system) == 0 || thing.compare(0, evil.size(), evil) == 0)
        outsideAfter.push_back(thing);
    EXPECT_EQ(outsideAfter, outside);
    EXPECT_EQ(File(system + "\\cmd.exe"), "MZ command prompt");
    EXPECT_EQ(File(evil + "\\readme.txt"), "the user's");
  }
}

// Older systems cannot hold a folder checked by its handle: the path is
// still checked for junctions and links.
TEST_F(Installation, OlderSystemsStillRefuseAJunctionOnTheWay) {
  host::WithoutCalls({"GetFinalPathNameByHandleA", "SetFileInformationByHandle"});
  host::MakeJunction("C:\\Users\\Jan\\J", "C:\\Windows\\system32");
  host::SetRegistryValue(os::HkeyCurrentUser, machine::ShellFoldersKey, "Startup", os::RegSz,
                         std::string("C:\\Users\\Jan\\J") + '\0');
  Install(os::IdYes);
  ExpectBoxes(PartialFailure, os::MbIconWarning);
  EXPECT_EQ(File("C:\\Windows\\system32\\Orvola.lnk"), "<none>");
  EXPECT_EQ(File(StartMenu + "\\ Orvola.lnk"), Shipped("Orvola.lnk"));
}

}  // namespace
