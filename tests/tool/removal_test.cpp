// The removal run from the copy in TEMP: reading the log copy, acting on it
// from the last line to the first, the summary, and the wait before it.
#include "removal.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "tool_machine.h"
#include "tool_main.h"

namespace {

using machine::LogCopy;
using machine::RemovalCopy;

const std::string Caption = "Odinstalace programu Orvola";
const std::string Success = Cp("Odinstalace úspěšně dokončena.");
const std::string Failure = Cp(
    "Odinstalace dokončena – některé soubory či složky však bohužel nebylo možno odstranit.");

const std::string Folder = "C:\\Program Files\\Orvola";
const std::string Docs = Folder + "\\Docs";
const std::string Exe = Folder + "\\DV2.EXE";
const std::string Rtf = Folder + "\\DV2.RTF";
const std::string Manual = Docs + "\\manual.txt";
// the product's own uninstall entry: the only key a log may name, with the
// keys below it
const std::string TestKey = machine::UninstallKey;
// another product's uninstall entry
const char OtherEntry[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kalkulacka";
const char OtherKey[] = "Software\\Orvola Test";
const std::string WinIni = "C:\\Windows\\win.ini";

class Removal : public ToolMachine {
 protected:
  void SetUp() override {
    ToolMachine::SetUp();
    Prepare();
  }

  // The copy in TEMP with a product that its log may list.
  void Prepare() {
    host::PutFile(RemovalCopy, "MZ install and remove tool");
    host::PutFile(Manual, "manual");
    host::SetRegistryValue(os::HkeyLocalMachine, TestKey, "x", os::RegSz, "");
    host::SetRegistryValue(os::HkeyLocalMachine, OtherKey, "x", os::RegSz, "");
    host::PutFile(WinIni, "[fonts]");
  }

  void Again() {
    Restart();
    Prepare();
  }

  // Runs the copy on a log copy of these bytes, copied from an install log
  // of the same; the summary box's text.
  std::string Remove(const std::string& log) {
    host::PutFile(LogCopy, log);
    host::PutFile(machine::InstallLog, log);
    BecomeTheRemovalCopy();
    ToolMain();
    const std::vector<host::Box> boxes = NewBoxes();
    EXPECT_EQ(boxes.size(), 1u);
    if (boxes.empty()) return std::string();
    EXPECT_EQ(boxes[0].caption, Caption);
    EXPECT_EQ(boxes[0].type, os::MbOk);
    EXPECT_EQ(boxes[0].owner, 0u);
    return boxes[0].text;
  }

  // The removal copy, started with "/REMOVE", is the running process.
  static void BecomeTheRemovalCopy() {
    host::BecomeProcess(host::Process{"\"" + RemovalCopy + "\" /REMOVE", RemovalCopy, 0, "", ""});
  }

  static bool EntryThere() { return Value(os::HkeyLocalMachine, TestKey, "x") != "<none>"; }
};

struct LogCase {
  const char* label;
  std::string log;
  bool success;
  std::vector<std::string> left;  // of Exe, Rtf, Manual, Docs and Folder
};

TEST_F(Removal, LinesAreActedOnFromTheLastToTheFirst) {
  const std::string all[] = {Exe, Rtf, Manual, Docs + "\\", Folder + "\\"};
  const std::vector<std::string> everything(std::begin(all), std::end(all));
  const LogCase cases[] = {
      {"an empty log", "", true, everything},
      {"Ctrl-Z at the start", "\x1A" "F" + Exe + "\r\n", true, everything},
      {"Ctrl-Z at the start of a line", "F" + Exe + "\r\n\x1A" "F" + Rtf + "\r\n", true,
       {Rtf, Manual, Docs + "\\", Folder + "\\"}},
      // a control character belongs to no plain path: the line fails
      {"Ctrl-Z inside a line", "F" + Exe + "\x1A\r\n", false, everything},
      // an empty path is no drive path: it names nothing to remove
      {"a bare D and a bare F", "D\r\nF\r\n", false, everything},
      {"a directory before its content", "D" + Docs + "\r\nF" + Manual + "\r\n", true,
       {Exe, Rtf, Folder + "\\"}},
      {"a directory after its content", "F" + Manual + "\r\nD" + Docs + "\r\n", false,
       {Exe, Rtf, Docs + "\\", Folder + "\\"}},
      {"lone CR and lone LF end lines too", "F" + Exe + "\rF" + Rtf + "\nF" + Manual, true,
       {Docs + "\\", Folder + "\\"}},
      {"a directory holding unlisted files", "D" + Folder + "\r\nF" + Exe + "\r\nF" + Manual, false,
       {Rtf, Docs + "\\", Folder + "\\"}},
      {"things no longer there", "FC:\\gone.txt\r\nDC:\\Gone\r\nF" + Exe + "\r\n", true,
       {Rtf, Manual, Docs + "\\", Folder + "\\"}},
      {"F naming a directory, D naming a file", "F" + Docs + "\r\nD" + Exe + "\r\n", false,
       everything},
      {"a lower-case letter", "f" + Exe + "\r\n", false, everything},
      {"another letter", "X" + Exe + "\r\n", false, everything},
      {"an empty line", "F" + Exe + "\r\n\r\nF" + Rtf + "\r\n", false,
       {Manual, Docs + "\\", Folder + "\\"}},
      // " C:\..." is no drive path
      {"a blank before the path", "F " + Exe + "\r\n", false, everything},
      // Windows drops the blanks and dots at the end of a path: the file is
      // the one the line names without them
      {"blanks after the path", "F" + Exe + "  \r\n", true,
       {Rtf, Manual, Docs + "\\", Folder + "\\"}},
      // the system would read the path only up to the NUL: the line names
      // no file at all and must not remove the one before the NUL
      {"a NUL inside a path", "F" + Exe + std::string("\0.bak\r\n", 7), false, everything},
      {"a NUL inside a key", std::string("RHKLM\\") + TestKey + std::string("\0x\r\n", 4), false,
       everything},
      {"the own uninstall entry", std::string("RHKLM\\") + TestKey + "\r\n", true, everything},
      {"a key below it, not there", std::string("RHKLM\\") + TestKey + "\\Details\r\n", false,
       everything},
      {"a key no longer there", "RHKLM\\Software\\Gone\r\n", false, everything},
      {"a key with subkeys", "RHKLM\\Software\r\n", false, everything},
      {"hklm in lower case", std::string("Rhklm\\") + TestKey + "\r\n", false, everything},
      {"another root", std::string("RHKCU\\") + TestKey + "\r\n", false, everything},
      {"HKLM without its backslash", "RHKLM", false, everything},
  };
  for (const LogCase& c : cases) {
    SCOPED_TRACE(c.label);
    Again();
    const std::size_t calls = host::RegistryCallCount();
    EXPECT_EQ(Remove(c.log), c.success ? Success : Failure);
    std::vector<std::string> left;
    for (const std::string& thing : everything) {
      if (host::Exists(thing.back() == '\\' ? thing.substr(0, thing.size() - 1) : thing))
        left.push_back(thing);
    }
    EXPECT_EQ(left, c.left);
    // the uninstall entry goes last, unless the system failed at a line
    // (here: a directory that holds something, an item of the other kind),
    // which another removal started from the list may mend; a line refused
    // for what it is would be refused again
    const std::string label = c.label;
    const bool systemFailed = label == "a directory after its content" ||
                              label == "a directory holding unlisted files" ||
                              label == "F naming a directory, D naming a file";
    EXPECT_EQ(EntryThere(), systemFailed);
    // an "R" line only reaches the registry with "HKLM\" as written: else
    // the one call is that which deletes the uninstall entry
    if (c.log.find("RHKLM\\") == std::string::npos) {
      EXPECT_EQ(host::RegistryCallCount(), calls + (systemFailed ? 0 : 1));
    }
    // the copy and its log stay for Windows to delete
    EXPECT_TRUE(host::Exists(RemovalCopy));
    EXPECT_TRUE(host::Exists(LogCopy));
  }
}

// Lines that a program of the user could have written into the log copy,
// each of which would have the administrator's removal act elsewhere than
// on a plain path of a local drive, or on a key that is no uninstall entry.
TEST_F(Removal, LinesThatLeadElsewhereFailAndTouchNothing) {
  host::PutFile(Folder + "\\CON.txt", "a file of a device's name");
  host::PutFile(Folder + "\\nul", "another");
  const std::string lines[] = {
      "FC:\\Program Files\\Orvola\\..\\..\\Windows\\win.ini",
      "FC:\\Program Files\\Orvola\\Docs\\..\\manual.txt",
      "FC:\\Program Files\\Orvola\\.\\DV2.EXE",
      "FC:\\Program Files\\Orvola\\.. \\..\\Windows\\win.ini",
      "FC:\\Program Files\\Orvola\\...\\DV2.EXE",
      "DC:\\Program Files\\Orvola\\Docs\\..",
      "F\\\\host\\share\\file.txt",
      "D\\\\host\\share",
      "F\\\\?\\C:\\Windows\\win.ini",
      "F\\\\.\\C:\\Windows\\win.ini",
      "F\\\\.\\PhysicalDrive0",
      "F\\??\\C:\\Windows\\win.ini",
      "FC:\\Program Files\\Orvola\\DV2.EXE:Zone.Identifier",
      "FC:\\Program Files\\Orvola\\DV2.EXE::$DATA",
      "FC:\\Program Files\\Orvola\\CON.txt",
      "FC:\\Program Files\\Orvola\\nul",
      "FC:\\Program Files\\Orvola\\com1 .log",
      "FC:\\Program Files\\Orvola\\DV2.*",
      "FC:\\Program Files\\Orvola\\DV?.EXE",
      "FC:\\Program Files\\Orvola\\\\DV2.EXE",
      "FC:/Program Files/Orvola/DV2.EXE",
      "FC:Program Files\\Orvola\\DV2.EXE",
      "F\\Program Files\\Orvola\\DV2.EXE",
      "FProgram Files\\Orvola\\DV2.EXE",
      "FDV2.EXE",
      "FC:\\",
      "DC:\\",
      "F1:\\Program Files\\Orvola\\DV2.EXE",
      std::string("RHKLM\\") + OtherKey,
      "RHKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
      "RHKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\",
      "RHKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\\\Orvola",
      std::string("RHKLM\\") + TestKey + "\\",
      std::string("RHKLM\\") + TestKey + "\\\\Details",
      // another product's uninstall entry, one whose name only begins with
      // the product's, and a key below another product's entry
      std::string("RHKLM\\") + OtherEntry,
      std::string("RHKLM\\") + TestKey + " Test",
      std::string("RHKLM\\") + TestKey + "2",
      std::string("RHKLM\\") + OtherEntry + "\\Orvola",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    Again();
    host::PutFile(Folder + "\\CON.txt", "a file of a device's name");
    host::PutFile(Folder + "\\nul", "another");
    host::PutFile(LogCopy, "");
    host::PutFile(machine::InstallLog, "");
    host::SetRegistryValue(os::HkeyLocalMachine, TestKey + " Test", "x", os::RegSz, "");
    host::SetRegistryValue(os::HkeyLocalMachine, TestKey + "2", "x", os::RegSz, "");
    host::SetRegistryValue(os::HkeyLocalMachine, OtherEntry + std::string("\\Orvola"), "x",
                           os::RegSz, "");
    std::vector<std::string> before = Everything();
    const std::size_t registryCalls = host::RegistryCallCount();
    const std::uint64_t pathCalls = host::PathCallCount();
    EXPECT_EQ(Remove(line + "\r\n"), Failure);
    // all is as it was but the product's own uninstall entry, which goes last
    before.erase(std::find(before.begin(), before.end(), "HKLM\\" + TestKey));
    EXPECT_EQ(Everything(), before);
    EXPECT_EQ(File(WinIni), "[fonts]");
    // nothing is even looked for at such a path or key: the one registry
    // call deletes the uninstall entry
    EXPECT_EQ(host::PathCallCount(), pathCalls);
    EXPECT_EQ(host::RegistryCallCount(), registryCalls + 1);
  }
}

// The Start-menu folder is the user's: a junction made there leads the
// removal's paths into any folder, and a link in place of a listed file
// names another.  Such a path is not followed; its line fails.
TEST_F(Removal, AJunctionOnTheWayIsNotFollowed) {
  using machine::StartMenu;
  host::MakeJunction(StartMenu, "C:\\Windows");
  host::PutFile(Docs + "\\target.txt", "not listed");
  host::MakeJunction(Folder + "\\Linked", Docs);
  EXPECT_EQ(Remove("D" + StartMenu + "\r\nF" + StartMenu + "\\win.ini\r\nF" + Folder +
                   "\\Linked\\target.txt\r\nD" + Folder + "\\Linked\r\nF" + Exe + "\r\n"),
            Failure);
  EXPECT_EQ(File(WinIni), "[fonts]");
  EXPECT_EQ(File(Docs + "\\target.txt"), "not listed");
  EXPECT_EQ(File(StartMenu + "\\win.ini"), "[fonts]");  // the junction stays too
  EXPECT_FALSE(host::Exists(Exe));                      // a plain line is acted on
}

struct RepointCase {
  const char* label;
  std::string line;     // of the log
  std::string swapped;  // re-pointed after the removal checked the line's path
  std::string target;
};

// The user's program can also wait until the removal has checked a path
// and re-point a folder on it then (an opportunistic lock on a file the
// removal opens gives it the moment).  The item is opened as itself, what
// the handle refers to is checked and deleted by that handle: nothing
// where the junction leads is deleted.
TEST_F(Removal, AFolderRePointedAfterTheCheckLeadsNowhere) {
  using machine::Programs;
  using machine::StartMenu;
  const std::string victim = "C:\\Windows\\Victim";
  const std::string shortcut = StartMenu + "\\ Orvola.lnk";
  const RepointCase cases[] = {
      {"the shortcut's folder", "F" + shortcut, StartMenu, victim},
      {"a folder further up", "F" + shortcut, Programs, victim + "\\Programs"},
      {"the Start-menu subfolder itself", "D" + StartMenu, StartMenu, victim + "\\Empty"},
      {"a folder below it", "D" + StartMenu + "\\Sub", StartMenu, victim},
  };
  for (const RepointCase& c : cases) {
    SCOPED_TRACE(c.label);
    Again();
    host::PutFile(shortcut, "shortcut");
    host::PutFile(StartMenu + "\\Sub\\x", "");
    ASSERT_TRUE(os::DeleteFileA(StartMenu + "\\Sub\\x"));
    host::PutFile(victim + "\\ Orvola.lnk", "the system's");
    host::PutFile(victim + "\\Programs\\Orvola\\ Orvola.lnk", "the system's");
    host::PutFile(victim + "\\Sub\\x", "");
    ASSERT_TRUE(os::DeleteFileA(victim + "\\Sub\\x"));
    host::PutFile(victim + "\\Empty\\x", "");
    ASSERT_TRUE(os::DeleteFileA(victim + "\\Empty\\x"));
    std::vector<std::string> victims;
    for (const std::string& thing : Everything())
      if (thing.compare(0, victim.size(), victim) == 0) victims.push_back(thing);
    host::RepointMeanwhile(c.swapped, c.target, host::Moment::AfterCheck, c.line.substr(1));
    EXPECT_EQ(Remove(c.line + "\r\n"), Failure);
    EXPECT_EQ(host::RepointsMeanwhileMade(), 1u);
    std::vector<std::string> after;
    for (const std::string& thing : Everything())
      if (thing.compare(0, victim.size(), victim) == 0) after.push_back(thing);
    EXPECT_EQ(after, victims);
  }
  // where nothing was re-pointed, the same lines are acted on
  Again();
  host::PutFile(shortcut, "shortcut");
  EXPECT_EQ(Remove("D" + StartMenu + "\r\nF" + shortcut + "\r\n"), Success);
  EXPECT_FALSE(host::Exists(StartMenu));
}

// Systems before Vista cannot tell which item a handle refers to nor delete
// by it: there the removal deletes by path, after the checks by path.
TEST_F(Removal, OlderSystemsDeleteByPath) {
  host::WithoutCalls({"GetFinalPathNameByHandleA", "SetFileInformationByHandle"});
  host::PutFile(machine::StartMenu + "\\ Orvola.lnk", "shortcut");
  EXPECT_EQ(Remove("D" + machine::StartMenu + "\r\nF" + machine::StartMenu +
                   "\\ Orvola.lnk\r\nF" + Exe + "\r\n"),
            Success);
  EXPECT_FALSE(host::Exists(machine::StartMenu));
  EXPECT_FALSE(host::Exists(Exe));
}

TEST_F(Removal, WithoutItsLogNothingIsRemoved) {
  BecomeTheRemovalCopy();
  const std::vector<std::string> before = Everything();
  ToolMain();
  const std::vector<host::Box> boxes = NewBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Nenalezen soubor " + LogCopy + "!");
  EXPECT_EQ(boxes[0].caption, Caption);
  EXPECT_EQ(boxes[0].type, os::MbOk | os::MbIconError);
  EXPECT_EQ(boxes[0].owner, 0u);
  EXPECT_EQ(Everything(), before);

  // nor when another program holds it
  host::PutFile(LogCopy, "F" + Exe + "\r\n");
  const os::Handle held =
      os::CreateFileA(LogCopy, os::GenericRead, 0, os::OpenExisting, os::FileAttributeNormal);
  ToolMain();
  os::CloseHandle(held);
  ASSERT_EQ(NewBoxes().size(), 1u);
  EXPECT_TRUE(host::Exists(Exe));
}

TEST_F(Removal, ALogOfMoreThan255LinesIsActedOnWhole) {
  // two installations and more: every listed file goes
  std::string log = "D" + Folder + "\r\nD" + Docs + "\r\n";
  for (int i = 0; i < 298; ++i) {
    const std::string file = Docs + "\\page" + std::to_string(i) + ".txt";
    host::PutFile(file, "page");
    log += "F" + file + "\r\n";
  }
  host::PutFile(Folder + "\\last.txt", "");
  log += "F" + Folder + "\\last.txt\r\nF" + Manual + "\r\nF" + Exe + "\r\nF" + Rtf + "\r\nF" +
         machine::InstallLog + "\r\n";
  for (const auto& file : machine::ShippedFiles()) log += "F" + Folder + "\\" + file.first + "\r\n";
  EXPECT_EQ(Remove(log), Success);
  EXPECT_FALSE(host::Exists(Folder));
}

TEST_F(Removal, ALongLineIsTakenWholeNotCutToAnotherName) {
  // a path of 258 characters, and a file named as its first 254
  std::string path = Docs;
  while (path.size() < 200) path += "\\level";
  path += "\\" + std::string(258 - path.size() - 1, 'n');
  ASSERT_EQ(path.size(), 258u);
  host::PutFile(path, "listed");
  const std::string cut = path.substr(0, 254);
  host::PutFile(cut, "not listed");
  EXPECT_EQ(Remove("F" + path + "\r\n"), Success);
  EXPECT_FALSE(host::Exists(path));
  EXPECT_EQ(File(cut), "not listed");
  // a path too long for the system names nothing that could be there
  EXPECT_EQ(Remove("F" + path + std::string(300, 'x') + "\r\n"), Success);
  EXPECT_EQ(Remove("FC:\\" + std::string(1000, 'x') + "\r\nDC:\\" + std::string(1000, 'y') + "\r\n"),
            Success);
  EXPECT_EQ(File(cut), "not listed");
}

TEST_F(Removal, AReadErrorIsReported) {
  const std::string log = "D" + Docs + "\r\nF" + Manual + "\r\nF" + Exe + "\r\nF" + Rtf + "\r\n";
  // the read breaks off in "F...DV2.EXE": what was read whole is removed,
  // the broken line names "DV2" and is left alone
  host::PutFile(Folder + "\\DV2", "not listed");
  host::FailReadsAfter(LogCopy, log.find("DV2.EXE") + 3);
  EXPECT_EQ(Remove(log), Failure);
  EXPECT_FALSE(host::Exists(Docs));
  EXPECT_TRUE(host::Exists(Folder + "\\DV2"));
  EXPECT_TRUE(host::Exists(Exe));
  EXPECT_TRUE(host::Exists(Rtf));
}

struct ForeignLogCase {
  const char* label;
  std::string installLog;  // "<none>" for none
  std::string logCopy;
  std::uint64_t rewriteAfter;  // readings of the clock into the wait; 0: none
  std::string rewrite;
};

// The log copy lies in TEMP, which any program of the user can write, also
// while the removal waits; the install log it was copied from lies in the
// install folder, which only administrators can write.  The removal acts
// only on a log copy that is the install log, byte for byte.
TEST_F(Removal, ALogCopyThatIsNotTheInstallLogRemovesNothing) {
  const std::string log = "F" + Exe + "\r\nF" + Rtf + "\r\n";
  const std::string hostile = "F" + WinIni + "\r\n" + log;
  const ForeignLogCase cases[] = {
      {"rewritten during the wait", log, log, 500, hostile},
      {"rewritten at the wait's last reading", log, log, 1000, hostile},
      {"different from the start", log, hostile, 0, ""},
      {"a line more in the install log", log + "F" + Manual + "\r\n", log, 0, ""},
      {"a line less in the install log", "F" + Rtf + "\r\n", log, 0, ""},
      {"no install log", "<none>", log, 0, ""},
  };
  for (const ForeignLogCase& c : cases) {
    SCOPED_TRACE(c.label);
    Again();
    host::PutFile(LogCopy, c.logCopy);
    if (c.installLog != "<none>") host::PutFile(machine::InstallLog, c.installLog);
    if (c.rewriteAfter != 0) {
      host::WriteMeanwhile(LogCopy, c.rewrite, host::Moment::AfterClockReadings, c.rewriteAfter);
    }
    const std::vector<std::string> before = Everything();
    BecomeTheRemovalCopy();
    ToolMain();
    const std::vector<host::Box> boxes = NewBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Nenalezen soubor " + LogCopy + "!");
    EXPECT_EQ(boxes[0].type, os::MbOk | os::MbIconError);
    EXPECT_EQ(Everything(), before);
    EXPECT_EQ(File(WinIni), "[fonts]");
    EXPECT_EQ(host::WritesMeanwhileMade(), c.rewriteAfter != 0 ? 1u : 0u);
  }
}

TEST_F(Removal, ItWorksInTheSystemFolderNotInTemp) {
  // TEMP is the user's to write: what the system looks for in the current
  // directory must not be found there
  host::StartIn(machine::Temp);
  EXPECT_EQ(Remove("F" + Exe + "\r\n"), Success);
  EXPECT_EQ(host::CurrentDirectory(), "C:\\Windows\\system32");
}

TEST_F(Removal, TheInstallDirectoryGoesEvenWhenItWasTheCurrentDirectory) {
  host::StartIn(Docs);  // inherited from the process that started the copy
  EXPECT_EQ(Remove("D" + Folder + "\r\nD" + Docs + "\r\nF" + Manual + "\r\nF" + Exe + "\r\nF" +
                   Rtf + "\r\nF" + machine::InstallLog + "\r\n" + [] {
                     std::string more;
                     for (const auto& file : machine::ShippedFiles())
                       more += "F" + Folder + "\\" + file.first + "\r\n";
                     return more;
                   }()),
            Success);
  EXPECT_FALSE(host::Exists(Folder));
}

// The whole log of an installation: the install directory, Docs and the
// manual, and every file the distribution put there.
std::string WholeLog() {
  std::string log = "D" + Folder + "\r\nD" + Docs + "\r\nF" + Manual + "\r\n";
  for (const auto& file : machine::ShippedFiles()) log += "F" + Folder + "\\" + file.first + "\r\n";
  return log + "F" + machine::InstallLog + "\r\n";
}

struct LastItemsCase {
  const char* label;
  std::string held;  // a file that another program holds open, so that it
                     // cannot be deleted; empty for none
  std::string extra;  // a file the log does not name; empty for none
  std::vector<std::string> left;  // of the log, the tool, the folder, the entry
  bool scheduled;  // the folder is noted for deletion at the next start
};

// The log, the installed tool and the install folder go after everything
// else, in this order, each only once the one before is gone, and the
// uninstall entry last; before them the folder, and only the folder, is
// noted for deletion at the next start of Windows.  A removal stopped at
// any point thus leaves either the tool and its log for the list to start
// again, or the tool alone for it to finish, or an empty folder that goes
// at that start.
TEST_F(Removal, TheLogTheToolAndTheFolderGoLastInThisOrder) {
  const std::string log = machine::InstallLog, tool = machine::Tool;
  const std::string entry = "the entry";
  const LastItemsCase cases[] = {
      {"nothing in the way", "", "", {}, true},
      {"another line fails", Rtf, "", {log, tool, Folder, entry}, false},
      {"the log cannot go", log, "", {log, tool, Folder, entry}, true},
      {"the tool cannot go", tool, "", {tool, Folder, entry}, true},
      {"the folder holds the user's file", "", Folder + "\\DIAR.TXT", {Folder, entry}, true},
  };
  for (const LastItemsCase& c : cases) {
    SCOPED_TRACE(c.label);
    Again();
    // deleted by path, which a file held open stops
    host::WithoutCalls({"GetFinalPathNameByHandleA", "SetFileInformationByHandle"});
    if (!c.extra.empty()) host::PutFile(c.extra, "Denne\r\n");
    const std::string bytes = WholeLog();
    host::PutFile(LogCopy, bytes);
    host::PutFile(machine::InstallLog, bytes);
    os::Handle held = os::InvalidHandle;
    if (!c.held.empty()) {
      held = os::CreateFileA(c.held, os::GenericRead, os::FileShareRead, os::OpenExisting,
                             os::FileAttributeNormal);
      ASSERT_NE(held, os::InvalidHandle);
    }
    BecomeTheRemovalCopy();
    ToolMain();
    if (held != os::InvalidHandle) os::CloseHandle(held);
    const std::vector<host::Box> boxes = NewBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.left.empty() ? Success : Failure);
    std::vector<std::string> left;
    for (const std::string& thing : {log, tool, Folder})
      if (host::Exists(thing)) left.push_back(thing);
    if (EntryThere()) left.push_back(entry);
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(host::DeletionsAtRestart(),
              c.scheduled ? std::vector<std::string>{Folder} : std::vector<std::string>{});
    // the restart takes the folder only when it is empty
    host::RestartWindows();
    if (!c.extra.empty()) {
      EXPECT_EQ(File(c.extra), "Denne\r\n");
    }
  }
}

struct FinishingCase {
  const char* label;
  bool installLog;  // the install log is there
  bool logCopy;     // a log copy is beside the removal copy
  std::string left;  // another file left in the install folder; empty: none
  std::string box;
  bool finishes;  // the tool, the folder when empty, and the entry go
};

// Started from the list after a removal that was stopped once the install
// log was gone, the hand-off copies only the tool, and the copy finishes:
// the installed tool, the install folder and the uninstall entry, nothing
// else.  Only where the system finds neither log, nor any other of the
// product's files: a log copy without the install log, or the reverse, is
// refused as ever, and so is an installation whose log was deleted by hand.
TEST_F(Removal, ARemovalStoppedOnceItsLogWasGoneIsFinished) {
  const std::string missing = "Nenalezen soubor " + LogCopy + "!";
  const std::string diar = Folder + "\\DIAR.TXT";
  const FinishingCase cases[] = {
      {"only the tool left", false, false, "", Success, true},
      {"the user's reminders left", false, false, diar, Failure, true},
      {"a file the product never had", false, false, Manual, Failure, true},
      {"the log deleted by hand from an installation", false, false, Exe, missing, false},
      {"a manual of the product left", false, false, Folder + "\\DV.RTF", missing, false},
      {"the install log without a log copy", true, false, "", missing, false},
      {"a log copy without the install log", false, true, "", missing, false},
  };
  for (const FinishingCase& c : cases) {
    SCOPED_TRACE(c.label);
    Again();
    // all that the log named is gone, but the tool and its folder
    for (const auto& file : machine::ShippedFiles())
      if (file.first != "REMOVE.EXE") os::DeleteFileA(Folder + "\\" + file.first);
    if (c.left != Manual) {
      os::DeleteFileA(Manual);
      os::RemoveDirectoryA(Docs);
    }
    if (!c.left.empty()) host::PutFile(c.left, "kept");
    if (c.installLog) host::PutFile(machine::InstallLog, "F" + Rtf + "\r\n");
    if (c.logCopy) host::PutFile(LogCopy, "F" + Rtf + "\r\n");
    const std::vector<std::string> before = Everything();
    BecomeTheRemovalCopy();
    ToolMain();
    const std::vector<host::Box> boxes = NewBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.box);
    // what went: the finishing run's own items at most
    std::vector<std::string> gone;
    for (const std::string& thing : before)
      if (!Has(Everything(), thing)) gone.push_back(thing);
    std::vector<std::string> expected;
    if (c.finishes) {
      expected.push_back(machine::Tool);
      if (c.left.empty()) expected.push_back(Folder + "\\");
      if (c.left.empty()) expected.push_back("HKLM\\" + TestKey);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(gone, expected);
    EXPECT_EQ(host::DeletionsAtRestart(),
              c.finishes ? std::vector<std::string>{Folder} : std::vector<std::string>{});
  }
}

TEST_F(Removal, ItWaitsBeforeItBegins) {
  host::PutFile(LogCopy, "F" + Exe + "\r\n");
  host::PutFile(machine::InstallLog, "F" + Exe + "\r\n");
  BecomeTheRemovalCopy();
  // a second on the clock: with a millisecond a reading, 1001 readings
  const std::uint64_t before = host::ClockReadingCount();
  ToolMain();
  EXPECT_EQ(host::ClockReadingCount() - before, 1001u);
  EXPECT_FALSE(host::Exists(Exe));
}

struct WaitCase {
  const char* label;
  std::uint16_t milliseconds;
  std::uint64_t moveAfter;  // readings; 0 for none
  std::int64_t moveBy;
  std::uint64_t readings;   // that the wait takes, one millisecond each
};

TEST_F(Removal, WaitingForTheClock) {
  const WaitCase cases[] = {
      {"a second", 1000, 0, 0, 1001},
      {"nothing: a single reading after the first", 0, 0, 0, 2},
      {"a millisecond", 1, 0, 0, 2},
      {"the longest", 65535, 0, 0, 65536},
      {"set back half a second", 1000, 600, -500, 1501},
      {"set back an hour: at most a second more", 1000, 500, -3600000, 1501},
      {"set forward", 1000, 300, 10000, 301},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.label);
    host::SetLocalTime(2002, 3, 15, 10, 0);
    host::MoveClockAfterReadings(c.moveAfter, c.moveBy);
    const std::uint64_t before = host::ClockReadingCount();
    WaitMilliseconds(c.milliseconds);
    EXPECT_EQ(host::ClockReadingCount() - before, c.readings);
  }
}

TEST_F(Removal, WaitingAcrossMidnightAndTheYearsEnd) {
  host::SetLocalTime(2002, 12, 31, 23, 59, 59, 500);
  const std::uint64_t before = host::ClockReadingCount();
  WaitMilliseconds(1000);
  EXPECT_EQ(host::ClockReadingCount() - before, 1001u);
  os::SystemTime now;
  os::GetLocalTime(now);
  EXPECT_EQ(now.wYear, 2003);
  EXPECT_EQ(now.wMilliseconds, 501);
}

}  // namespace
