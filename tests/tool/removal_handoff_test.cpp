// The start of a removal: confirmation, the two copies in a folder of the
// removal's own (in TEMP with WININIT.INI on the 9x family), the system's
// deletion at restart, the started copy; the uninstall entry stays for the
// removal.
#include "removal_handoff.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "installation.h"
#include "tool_machine.h"

namespace {

using machine::InstallLog;
using machine::LogCopy;
using machine::RemovalCopy;
using machine::Temp;
using machine::Wininit;

const std::string Caption = "Odinstalace programu Orvola";
const std::string Confirmation = "Opravdu chcete odstranit program Orvola?";
const std::string CannotStart = Cp("Není možné inicializovat odinstalační program!");
const std::string RemovalSuccess = Cp("Odinstalace úspěšně dokončena.");
// owned by the administrators, whatever the system makes the owner of what
// an administrator creates; full control for the system and them only
const std::string AdministratorsOnly = "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
const std::string SharedTemp = "C:\\Windows\\Temp";
const std::string System = "C:\\Windows\\system32";
// What GetVersion reports on Windows 98.
constexpr std::uint32_t Windows98 = 0xC0000A04;
// The calls that the 9x family lacks.
const std::vector<std::string> NewerCalls = {
    "GetSystemWindowsDirectoryA", "ConvertStringSecurityDescriptorToSecurityDescriptorA",
    "GetFinalPathNameByHandleA", "SetFileInformationByHandle"};

// Whether a path is a removal folder's: the shared Temp, "\~RM" and 16 hex
// digits.
bool IsRemovalFolder(const std::string& path) {
  const std::string prefix = SharedTemp + "\\~RM";
  return path.size() == prefix.size() + 16 && path.compare(0, prefix.size(), prefix) == 0 &&
         path.find_first_not_of("0123456789ABCDEF", prefix.size()) == std::string::npos;
}

std::string FolderOfFile(const std::string& path) { return path.substr(0, path.rfind('\\')); }

class RemovalHandOff : public ToolMachine {
 protected:
  void SetUp() override {
    ToolMachine::SetUp();
    Installed();
  }

  // The machine as new and installed, for the next case of a table.
  virtual void Again() {
    Restart();
    Installed();
  }

  // Installed, as the distribution leaves it.
  void Installed() {
    host::AnswerBoxes({os::IdYes});
    RunTool("/INSTALL");
    NewBoxes();
  }

  // Started as the list of installed programs starts it, and answered.
  void StartRemovalAnswering(int answer) {
    host::AnswerBoxes({answer});
    RunTool("");
  }

  static bool Registered() {
    return Value(os::HkeyLocalMachine, machine::UninstallKey, "DisplayName") != "<none>";
  }

  void ExpectConfirmationThen(const std::vector<std::string>& more) {
    const std::vector<host::Box> boxes = NewBoxes();
    ASSERT_EQ(boxes.size(), 1 + more.size());
    EXPECT_EQ(boxes[0].text, Confirmation);
    EXPECT_EQ(boxes[0].caption, Caption);
    EXPECT_EQ(boxes[0].type, os::MbYesNo | os::MbIconQuestion);
    EXPECT_EQ(boxes[0].owner, 0u);
    for (std::size_t i = 0; i < more.size(); ++i) {
      EXPECT_EQ(boxes[1 + i].text, more[i]);
      EXPECT_EQ(boxes[1 + i].caption, Caption);
      EXPECT_EQ(boxes[1 + i].type, os::MbOk | os::MbIconError);
      EXPECT_EQ(boxes[1 + i].owner, 0u);
    }
  }
};

// A machine of the 9x family: no rights on files, no reparse points, none
// of the newer calls; WININIT.INI deletes the copies at the next start.
class RemovalHandOffOn9x : public RemovalHandOff {
 protected:
  void SetUp() override {
    ToolMachine::SetUp();
    On9x();
    Installed();
  }
  void Again() override {
    Restart();
    On9x();
    Installed();
  }
  static void On9x() {
    host::SetVersion(Windows98);
    host::WithoutCalls(NewerCalls);
  }
};

TEST_F(RemovalHandOff, AnsweredNoChangesNothing) {
  const std::vector<std::string> before = Everything();
  StartRemovalAnswering(os::IdNo);
  ExpectConfirmationThen({});
  EXPECT_EQ(Everything(), before);
  EXPECT_TRUE(Registered());
  EXPECT_TRUE(host::Processes().empty());
  EXPECT_TRUE(host::DeletionsAtRestart().empty());
}

TEST_F(RemovalHandOffOn9x, AnsweredYesHandsTheRemovalToTheCopyInTemp) {
  StartRemovalAnswering(os::IdYes);
  ExpectConfirmationThen({});
  EXPECT_EQ(File(RemovalCopy), File(machine::Tool));
  EXPECT_EQ(File(LogCopy), File(InstallLog));
  EXPECT_EQ(File(Wininit), "[rename]\r\nnul=" + RemovalCopy + "\r\nnul=" + LogCopy + "\r\n\r\n");
  EXPECT_EQ(host::DeletionsAtRestart(), (std::vector<std::string>{RemovalCopy, LogCopy}));
  ASSERT_EQ(host::Processes().size(), 1u);
  EXPECT_EQ(host::Processes()[0].commandLine, "\"" + RemovalCopy + "\" /REMOVE");
  EXPECT_EQ(host::Processes()[0].program, RemovalCopy);
  EXPECT_EQ(host::Processes()[0].creationFlags, os::CreateNewConsole | os::NormalPriorityClass);
  EXPECT_TRUE(Registered());  // until the removal
  // the installation itself is still all there
  EXPECT_NE(File(machine::Tool), "<none>");
  EXPECT_NE(File(machine::StartMenu + "\\ Orvola.lnk"), "<none>");
}

struct CopyCase {
  bool program;  // the program can be copied (no folder of the copy's name)
  bool log;      // the install log is there to be copied
  std::string wininit;
};

TEST_F(RemovalHandOffOn9x, WhatWininitReceivesForEachOutcomeOfTheCopies) {
  const std::string p = RemovalCopy, l = LogCopy;
  const CopyCase cases[] = {
      {true, true, "[rename]\r\nnul=" + p + "\r\nnul=" + l + "\r\n\r\n"},
      {true, false, "[rename]\r\nnul=" + p + "\r\nnul=\r\n"},
      {false, true, "[rename]\r\nnul=" + l + "\r\n\r\n"},
      {false, false, "[rename]\r\nnul=\r\n"},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.wininit);
    Again();
    if (!c.program) {
      ASSERT_TRUE(os::CreateDirectoryA(RemovalCopy));
    }
    if (!c.log) {
      ASSERT_TRUE(os::DeleteFileA(InstallLog));
    }
    StartRemovalAnswering(os::IdYes);
    EXPECT_EQ(File(Wininit), c.wininit);
    if (c.program) {
      EXPECT_EQ(File(RemovalCopy), File(machine::Tool));
    }
    EXPECT_EQ(File(LogCopy), c.log ? File(InstallLog) : "<none>");
    std::vector<std::string> scheduled;
    if (c.program) scheduled.push_back(p);
    if (c.log) scheduled.push_back(l);
    EXPECT_EQ(host::DeletionsAtRestart(), scheduled);
    if (c.program && c.log) {
      ExpectConfirmationThen({});
      EXPECT_EQ(host::Processes().size(), 1u);
      EXPECT_TRUE(Registered());  // until the removal
    } else {
      ExpectConfirmationThen({CannotStart});
      EXPECT_TRUE(host::Processes().empty());
      EXPECT_TRUE(Registered());
    }
  }
}

struct SwapCase {
  const char* label;
  bool program;  // the removal copy, else the log copy
  host::Moment moment;
  bool started;  // the removal copy is started all the same
};

// Any program of the user can write TEMP.  The copy that runs as
// administrator is the tool the hand-off copied, and the log beside it the
// install log, or nothing is started: each copy is held against writing
// and deleting from when it is made and checked against its source.
TEST_F(RemovalHandOffOn9x, ACopyChangedBeforeTheRemovalStartsIsNotUsed) {
  const SwapCase cases[] = {
      {"the program, right after its copy", true, host::Moment::AfterCopy, false},
      {"the program, as the process starts", true, host::Moment::AtProcessStart, true},
      {"the log, right after its copy", false, host::Moment::AfterCopy, false},
      {"the log, as the process starts", false, host::Moment::AtProcessStart, true},
  };
  for (const SwapCase& c : cases) {
    SCOPED_TRACE(c.label);
    Again();
    const std::string copy = c.program ? RemovalCopy : LogCopy;
    host::WriteMeanwhile(copy, c.program ? "MZ another program" : "FC:\\Windows\\win.ini\r\n",
                         c.moment);
    StartRemovalAnswering(os::IdYes);
    EXPECT_EQ(host::WritesMeanwhileTried(), 1u);
    if (c.started) {
      ExpectConfirmationThen({});
      EXPECT_EQ(host::WritesMeanwhileMade(), 0u);  // held against it
      ASSERT_EQ(host::Processes().size(), 1u);
      EXPECT_EQ(host::Processes()[0].programBytes, File(machine::Tool));
      EXPECT_EQ(File(LogCopy), File(InstallLog));
      EXPECT_TRUE(Registered());  // until the removal
    } else {
      ExpectConfirmationThen({CannotStart});
      EXPECT_TRUE(host::Processes().empty());
      EXPECT_TRUE(Registered());
    }
    // nothing is left open once the hand-off has ended
    EXPECT_EQ(host::OpenHandleCount(), 0u);
  }
}

struct LeadCase {
  const char* label;
  std::string temp;
  bool started;
};

// TEMP is the user's to set and to fill.  What the administrator's hand-off
// writes there (and what the system deletes there at the next start) must
// not be led elsewhere: not through a junction or symbolic link on the
// way, and not written through a link in place of a copy.
TEST_F(RemovalHandOffOn9x, TheCopiesAreNotLedElsewhere) {
  const std::string system = "C:\\Windows\\system32";
  const std::string cmd = system + "\\cmd.exe";
  const std::string winIni = "C:\\Windows\\win.ini";
  const LeadCase cases[] = {
      {"TEMP through a junction", std::string(Temp) + "\\Link", false},
      {"TEMP a junction", "C:\\Users\\Jan\\Link", false},
      {"the removal copy a symbolic link", Temp, false},
      {"the log copy a symbolic link", Temp, false},
      {"the removal copy a hard link", Temp, true},
      {"the log copy a hard link", Temp, true},
  };
  for (const LeadCase& c : cases) {
    SCOPED_TRACE(c.label);
    Again();
    host::PutFile(winIni, "[fonts]");
    const std::string label = c.label;
    if (label.find("TEMP") == 0) host::MakeJunction(c.temp, system);
    if (label == "the removal copy a symbolic link") host::MakeFileLink(RemovalCopy, cmd);
    if (label == "the log copy a symbolic link") host::MakeFileLink(LogCopy, winIni);
    if (label == "the removal copy a hard link") host::MakeHardLink(RemovalCopy, cmd);
    if (label == "the log copy a hard link") host::MakeHardLink(LogCopy, winIni);
    SetEnvironmentWith({"TEMP=" + c.temp});
    StartRemovalAnswering(os::IdYes);
    EXPECT_EQ(File(cmd), "MZ command prompt");
    EXPECT_EQ(File(winIni), "[fonts]");
    EXPECT_FALSE(host::Exists(system + "\\~REMOVE.TMP"));
    EXPECT_FALSE(host::Exists(system + "\\~REMOVE.DAT"));
    if (c.started) {
      ExpectConfirmationThen({});
      ASSERT_EQ(host::Processes().size(), 1u);
      EXPECT_EQ(host::Processes()[0].programBytes, File(machine::Tool));
      EXPECT_EQ(File(LogCopy), File(InstallLog));
    } else {
      ExpectConfirmationThen({CannotStart});
      EXPECT_TRUE(host::Processes().empty());
      EXPECT_TRUE(host::DeletionsAtRestart().empty());
      EXPECT_TRUE(Registered());
    }
  }
}

TEST_F(RemovalHandOffOn9x, WininitIsAppendedTo) {
  host::PutFile(Wininit, "[rename]\r\nnul=C:\\old.tmp");  // no line end at its end
  StartRemovalAnswering(os::IdYes);
  const std::string section =
      "[rename]\r\nnul=" + RemovalCopy + "\r\nnul=" + LogCopy + "\r\n\r\n";
  EXPECT_EQ(File(Wininit), "[rename]\r\nnul=C:\\old.tmp" + section);

  // a second start appends a second section and copies anew
  host::PutFile(InstallLog, "FC:\\Program Files\\Orvola\\DV2.EXE\r\n");
  StartRemovalAnswering(os::IdYes);
  EXPECT_EQ(File(Wininit), "[rename]\r\nnul=C:\\old.tmp" + section + section);
  EXPECT_EQ(File(LogCopy), "FC:\\Program Files\\Orvola\\DV2.EXE\r\n");
  EXPECT_EQ(host::Processes().size(), 2u);
}

TEST_F(RemovalHandOffOn9x, ATempPathWithBlanksStillStartsTheRemoval) {
  const std::string temp = Cp("C:\\Users\\Jan Novák\\Local Settings\\Temp");
  host::PutFile(temp + "\\other.tmp", "");
  SetEnvironmentWith({"TEMP=" + temp});
  StartRemovalAnswering(os::IdYes);
  const std::string copy = temp + "\\~REMOVE.TMP";
  ASSERT_EQ(host::Processes().size(), 1u);
  EXPECT_EQ(host::Processes()[0].commandLine, "\"" + copy + "\" /REMOVE");
  EXPECT_EQ(host::Processes()[0].program, copy);
  // the copy finds "/REMOVE" as its first argument: it removes rather than
  // asking again
  RunStartedProcess();
  const std::vector<host::Box> boxes = NewBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, RemovalSuccess);
  EXPECT_FALSE(host::Exists(machine::InstallFolder));
}

struct TempCase {
  std::size_t length;  // of the TEMP path
  bool copied;
};

TEST_F(RemovalHandOffOn9x, ATempPathTooLongForTheCopyToReadItsPathIsNotUsed) {
  // The copy reads its own path back into 255 bytes to find its log:
  // "\~REMOVE.TMP" after TEMP must fit into 254 characters, so 242 do and
  // 243 do not.  At 247 the copy would find itself as "...\~REMOV", look
  // for "...\~REMOV.DAT" and remove nothing, after the uninstall entry was
  // deleted; from 248 the names themselves would be cut.
  const TempCase cases[] = {{242, true},  {243, false}, {246, false}, {247, false},
                            {248, false}, {250, false}, {300, false}};
  for (const TempCase& c : cases) {
    SCOPED_TRACE(c.length);
    Again();
    std::string temp = "C:\\Temp";
    while (temp.size() < c.length) temp += temp.size() % 100 == 99 ? '\\' : 'x';
    temp.resize(c.length);
    host::PutFile(temp.substr(0, 200) + "\\other.tmp", "");
    if (c.length < 260) host::PutFile(temp + "\\other.tmp", "");
    SetEnvironmentWith({"TEMP=" + temp});
    const std::vector<std::string> before = Everything();
    StartRemovalAnswering(os::IdYes);
    if (c.copied) {
      ExpectConfirmationThen({});
      EXPECT_EQ(File(temp + "\\~REMOVE.TMP"), File(machine::Tool));
      EXPECT_EQ(host::Processes().at(0).commandLine, "\"" + temp + "\\~REMOVE.TMP\" /REMOVE");
      EXPECT_TRUE(Registered());  // until the removal
      // and the copy finds its log and removes the product
      RunStartedProcess();
      const std::vector<host::Box> boxes = NewBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, RemovalSuccess);
      EXPECT_FALSE(host::Exists(machine::InstallFolder));
    } else {
      ExpectConfirmationThen({CannotStart});
      EXPECT_EQ(File(Wininit), "[rename]\r\nnul=\r\n");
      std::vector<std::string> after = Everything();
      after.erase(std::find(after.begin(), after.end(), Wininit));
      EXPECT_EQ(after, before);  // no copy anywhere
      EXPECT_TRUE(host::Processes().empty());
      EXPECT_TRUE(host::DeletionsAtRestart().empty());
      EXPECT_TRUE(Registered());
    }
  }
}

TEST_F(RemovalHandOffOn9x, WithoutTempTheRootOfTheCurrentDriveIsUsedWithoutWindirNoWininit) {
  SetEnvironmentWith({"TEMP", "windir"});
  StartRemovalAnswering(os::IdYes);
  ExpectConfirmationThen({});
  EXPECT_EQ(File("C:\\~REMOVE.TMP"), File(machine::Tool));
  EXPECT_EQ(File("C:\\~REMOVE.DAT"), File(InstallLog));
  // the root is not the Windows folder: the system deletes the copies
  EXPECT_EQ(File("C:\\WININIT.INI"), "<none>");
  EXPECT_EQ(File(Wininit), "<none>");
  EXPECT_EQ(host::DeletionsAtRestart(),
            (std::vector<std::string>{"\\~REMOVE.TMP", "\\~REMOVE.DAT"}));
  ASSERT_EQ(host::Processes().size(), 1u);
  EXPECT_EQ(host::Processes()[0].commandLine, "\"\\~REMOVE.TMP\" /REMOVE");
  EXPECT_TRUE(Registered());  // until the removal
}

TEST_F(RemovalHandOffOn9x, AWindowsDirectoryTooLongForWininitGetsNoFileOfACutName) {
  // "\WININIT.INI" after WINDIR must fit into 255 characters: 243 do, 244
  // do not (cut, the name would lose its end and name another file, such
  // as "...\WININI"); nothing is written then, and the removal goes on
  const TempCase cases[] = {{243, true}, {244, false}, {248, false}, {300, false}};
  for (const TempCase& c : cases) {
    SCOPED_TRACE(c.length);
    Again();
    std::string windir = "C:\\Win";
    while (windir.size() < c.length) windir += windir.size() % 100 == 99 ? '\\' : 'w';
    host::PutFile(windir.substr(0, 248) + "\\system.ini", "");
    SetEnvironmentWith({"windir=" + windir});
    host::SetWindowsDirectory(windir);  // the system's Windows folder is there indeed
    StartRemovalAnswering(os::IdYes);
    ExpectConfirmationThen({});
    const std::string wininit = windir + "\\WININIT.INI";
    if (c.copied) {
      EXPECT_EQ(File(wininit), "[rename]\r\nnul=" + RemovalCopy + "\r\nnul=" + LogCopy + "\r\n\r\n");
    } else {
      // no file of any other name beside system.ini either
      for (const std::string& thing : Everything()) {
        if (thing.compare(0, 100, windir, 0, 100) == 0 && thing.back() != '\\') {
          EXPECT_EQ(thing, windir.substr(0, 248) + "\\system.ini");
        }
      }
      EXPECT_EQ(File(Wininit), "<none>");
    }
    EXPECT_EQ(host::DeletionsAtRestart(), (std::vector<std::string>{RemovalCopy, LogCopy}));
    EXPECT_EQ(host::Processes().size(), 1u);
    EXPECT_TRUE(Registered());  // until the removal
  }
}

struct WindirCase {
  std::string windir;
  bool written;  // WININIT.INI written in that folder
};

TEST_F(RemovalHandOffOn9x, WininitIsWrittenOnlyInTheSystemsWindowsFolder) {
  // WINDIR comes from the user's environment, which any program of the
  // user can change; the removal runs as administrator
  const WindirCase cases[] = {
      {"C:\\Windows", true},
      {"C:\\WINDOWS", true},
      {"c:\\windows", true},
      {"C:\\Users\\Jan\\Fake", false},
      {"C:\\Program Files\\Orvola", false},
      {"C:\\Windows\\", false},
      {"C:\\Windows\\system32", false},
      {"C:\\Users\\Jan\\..\\..\\Windows", false},
      {"\\\\host\\share", false},
  };
  for (const WindirCase& c : cases) {
    SCOPED_TRACE(c.windir);
    Again();
    host::PutFile("C:\\Users\\Jan\\Fake\\notes.txt", "");
    SetEnvironmentWith({"windir=" + c.windir});
    const std::vector<std::string> before = Everything();
    StartRemovalAnswering(os::IdYes);
    ExpectConfirmationThen({});
    const std::string section = "[rename]\r\nnul=" + RemovalCopy + "\r\nnul=" + LogCopy + "\r\n\r\n";
    std::vector<std::string> made = {RemovalCopy, LogCopy};
    if (c.written) {
      EXPECT_EQ(File(Wininit), section);
      made.push_back(Wininit);
    }
    // nothing else anywhere: no WININIT.INI where WINDIR points
    std::vector<std::string> expected = before;
    expected.insert(expected.end(), made.begin(), made.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Everything(), expected);
    // the system deletes the copies all the same, and the removal goes on
    EXPECT_EQ(host::DeletionsAtRestart(), (std::vector<std::string>{RemovalCopy, LogCopy}));
    EXPECT_EQ(host::Processes().size(), 1u);
    EXPECT_TRUE(Registered());  // until the removal
  }
}

TEST_F(RemovalHandOffOn9x, AWininitThatCannotBeWrittenDoesNotStopTheRemoval) {
  host::DenyWritesBelow(machine::Windows);
  StartRemovalAnswering(os::IdYes);
  ExpectConfirmationThen({});
  EXPECT_EQ(File(Wininit), "<none>");
  EXPECT_EQ(host::DeletionsAtRestart(), (std::vector<std::string>{RemovalCopy, LogCopy}));
  EXPECT_EQ(host::Processes().size(), 1u);
  EXPECT_TRUE(Registered());  // until the removal
}

TEST_F(RemovalHandOff, AnsweredYesHandsTheRemovalToACopyInAFolderOfItsOwn) {
  const std::vector<std::string> before = Everything();
  StartRemovalAnswering(os::IdYes);
  ExpectConfirmationThen({});
  ASSERT_EQ(host::Processes().size(), 1u);
  const host::Process started = host::Processes()[0];
  const std::string folder = FolderOfFile(started.program);
  EXPECT_TRUE(IsRemovalFolder(folder)) << folder;
  EXPECT_EQ(started.program, folder + "\\~REMOVE.TMP");
  EXPECT_EQ(started.commandLine, "\"" + started.program + "\" /REMOVE");
  EXPECT_EQ(started.creationFlags, os::CreateNewConsole | os::NormalPriorityClass);
  EXPECT_EQ(started.programBytes, File(machine::Tool));
  EXPECT_EQ(File(folder + "\\~REMOVE.DAT"), File(InstallLog));
  // made by this run, for administrators and the system only
  EXPECT_EQ(host::SecurityDescriptorOf(folder), AdministratorsOnly);
  // the copies and then their folder go at the next start
  EXPECT_EQ(host::DeletionsAtRestart(),
            (std::vector<std::string>{folder + "\\~REMOVE.TMP", folder + "\\~REMOVE.DAT", folder}));
  // nothing else is made anywhere: nothing in TEMP, no WININIT.INI, which
  // this family of Windows does not read
  std::vector<std::string> expected = before;
  expected.push_back(folder + "\\");
  expected.push_back(folder + "\\~REMOVE.TMP");
  expected.push_back(folder + "\\~REMOVE.DAT");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Everything(), expected);
  EXPECT_EQ(File(Wininit), "<none>");
  // the uninstall entry goes in the removal, which the copy then does
  EXPECT_TRUE(Registered());
  RunStartedProcess();
  const std::vector<host::Box> boxes = NewBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, RemovalSuccess);
  EXPECT_FALSE(Registered());
  EXPECT_FALSE(host::Exists(machine::InstallFolder));
}

struct StoppedCase {
  const char* label;
  bool on9x;
  std::string left;   // another file left in the install folder; empty: none
  bool oldLogCopy;    // a log copy of an earlier removal lies in TEMP (9x)
  bool started;       // the copy of the tool alone is started, and finishes
};

// A removal stopped once the install log was gone, started again from the
// list: the tool is copied alone, as it is copied for any removal, and its
// copy finishes the removal.  An installation that still holds other files
// of the product (its log deleted by hand) is not taken apart so: nothing
// starts, as before.
TEST_F(RemovalHandOff, ARemovalStoppedOnceItsLogWasGoneHandsOffTheToolAlone) {
  const std::string diar = std::string(machine::InstallFolder) + "\\DIAR.TXT";
  const StoppedCase cases[] = {
      {"only the tool left", false, "", false, true},
      {"the user's reminders left too", false, diar, false, true},
      {"the log deleted by hand", false, machine::InstallFolder + std::string("\\DV2.EXE"), false,
       false},
      {"9x: only the tool left", true, "", false, true},
      {"9x: an old log copy in TEMP", true, "", true, true},
      {"9x: the log deleted by hand", true, machine::InstallFolder + std::string("\\DV.EXE"), false,
       false},
  };
  for (const StoppedCase& c : cases) {
    SCOPED_TRACE(c.label);
    Restart();
    if (c.on9x) {
      host::SetVersion(Windows98);
      host::WithoutCalls(NewerCalls);
    }
    Installed();
    // where the removal stopped: the install folder holds the tool alone
    for (const auto& file : machine::ShippedFiles()) {
      if (file.first != "REMOVE.EXE") {
        ASSERT_TRUE(os::DeleteFileA(std::string(machine::InstallFolder) + "\\" + file.first));
      }
    }
    ASSERT_TRUE(os::DeleteFileA(InstallLog));
    if (!c.left.empty()) host::PutFile(c.left, "kept");
    if (c.oldLogCopy) host::PutFile(LogCopy, "F" + diar + "\r\n");
    StartRemovalAnswering(os::IdYes);
    if (!c.started) {
      ExpectConfirmationThen({CannotStart});
      EXPECT_TRUE(host::Processes().empty());
      EXPECT_TRUE(Registered());
      continue;
    }
    ExpectConfirmationThen({});
    ASSERT_EQ(host::Processes().size(), 1u);
    const host::Process started = host::Processes()[0];
    EXPECT_EQ(started.programBytes, File(machine::Tool));
    const std::string logCopy = FolderOfFile(started.program) + "\\~REMOVE.DAT";
    EXPECT_EQ(File(logCopy), "<none>");
    std::vector<std::string> scheduled = {started.program};
    if (!c.on9x) scheduled.push_back(FolderOfFile(started.program));
    EXPECT_EQ(host::DeletionsAtRestart(), scheduled);
    RunStartedProcess();
    const std::vector<host::Box> boxes = NewBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.left.empty() ? RemovalSuccess
                                            : Cp("Odinstalace dokončena – některé soubory či "
                                                 "složky však bohužel nebylo možno odstranit."));
    EXPECT_EQ(File(machine::Tool), "<none>");
    EXPECT_EQ(host::Exists(machine::InstallFolder), !c.left.empty());
    // with the folder left, the entry stays for the list to take off, as
    // after any removal that could not take the folder
    EXPECT_EQ(Registered(), !c.left.empty());
    if (!c.left.empty()) {
      EXPECT_EQ(File(c.left), "kept");
    }
  }
}

struct AttackCase {
  const char* label;
  std::function<void(const std::string& firstFolder)> attack;
};

// A program of the user, running unelevated, changes what it can at the
// moment it chooses (an opportunistic lock on a file the tool opens gives
// it that moment): it re-points TEMP, takes the removal folder's name
// first, or writes into the copies.  The program started as administrator
// is the tool all the same, its log is the install log, and nothing
// outside the tool's own folder is written.
TEST_F(RemovalHandOff, WhatAUsersProgramDoesMeanwhileNeverStartsItsProgram) {
  const std::string evil = "C:\\Users\\Jan\\Evil";
  const AttackCase cases[] = {
      {"TEMP re-pointed as the process starts",
       [&](const std::string&) {
         host::RepointMeanwhile(Temp, evil, host::Moment::AtProcessStart);
       }},
      {"TEMP re-pointed into the system folder after a check of the copy's path",
       [&](const std::string&) {
         host::RepointMeanwhile(Temp, System, host::Moment::AfterCheck, RemovalCopy);
       }},
      {"TEMP re-pointed after the copy there was opened and held",
       [&](const std::string&) {
         host::RepointMeanwhile(Temp, evil, host::Moment::AfterOpen, RemovalCopy);
       }},
      {"TEMP re-pointed after WININIT.INI was opened",
       [&](const std::string&) {
         host::RepointMeanwhile(Temp, evil, host::Moment::AfterOpen, Wininit);
       }},
      {"the folder's name taken first, a junction into the system folder",
       [&](const std::string& first) { host::MakeJunction(first, System); }},
      {"the folder's name taken first, a folder with a program in it",
       [&](const std::string& first) {
         host::PutFile(first + "\\~REMOVE.TMP", "MZ another program");
       }},
      {"the copy written right after it is made",
       [&](const std::string& first) {
         host::WriteMeanwhile(first + "\\~REMOVE.TMP", "MZ another program",
                              host::Moment::AfterCopy);
       }},
      {"the copy written as the process starts",
       [&](const std::string& first) {
         host::WriteMeanwhile(first + "\\~REMOVE.TMP", "MZ another program",
                              host::Moment::AtProcessStart);
       }},
      {"the removal folder re-pointed as the process starts",
       [&](const std::string& first) {
         host::RepointMeanwhile(first, evil, host::Moment::AtProcessStart);
       }},
  };
  // the name the first try gives, the same after each restart of the machine
  StartRemovalAnswering(os::IdYes);
  ASSERT_EQ(host::Processes().size(), 1u);
  const std::string first = FolderOfFile(host::Processes()[0].program);
  for (const AttackCase& c : cases) {
    SCOPED_TRACE(c.label);
    Again();
    host::PutFile(evil + "\\~REMOVE.TMP", "MZ another program");
    host::PutFile(evil + "\\~REMOVE.DAT", "FC:\\Windows\\win.ini\r\n");
    c.attack(first);
    std::vector<std::string> system;
    for (const std::string& thing : Everything())
      if (thing.compare(0, System.size(), System) == 0) system.push_back(thing);
    StartRemovalAnswering(os::IdYes);
    ExpectConfirmationThen({});
    if (host::Processes().size() != 1u) {
      ADD_FAILURE() << "no removal started";
      continue;
    }
    const host::Process started = host::Processes()[0];
    EXPECT_EQ(started.programBytes, File(machine::Tool));
    EXPECT_TRUE(IsRemovalFolder(FolderOfFile(started.program))) << started.program;
    EXPECT_EQ(File(FolderOfFile(started.program) + "\\~REMOVE.DAT"), File(InstallLog));
    EXPECT_EQ(host::SecurityDescriptorOf(FolderOfFile(started.program)), AdministratorsOnly);
    EXPECT_EQ(host::WritesMeanwhileMade(), 0u);
    // nothing in the system folder was written or deleted
    std::vector<std::string> systemAfter;
    for (const std::string& thing : Everything())
      if (thing.compare(0, System.size(), System) == 0) systemAfter.push_back(thing);
    EXPECT_EQ(systemAfter, system);
    EXPECT_EQ(File(System + "\\cmd.exe"), "MZ command prompt");
    EXPECT_EQ(File(evil + "\\~REMOVE.TMP"), "MZ another program");
    // nothing is deleted at the next start but the tool's own
    for (const std::string& path : host::DeletionsAtRestart()) {
      EXPECT_EQ(FolderOfFile(path + "\\x").substr(0, SharedTemp.size() + 4), SharedTemp + "\\~RM")
          << path;
    }
  }
}

struct WindowsFolderCase {
  const char* label;
  std::string windows;        // GetWindowsDirectoryA
  std::string sharedWindows;  // GetSystemWindowsDirectoryA; "-" for a system without it
  std::string folderBelow;    // where the removal folder is made
};

// The folder is found from the system, never from the environment (WINDIR,
// TEMP and TMP are the user's to set).  On a terminal server the Windows
// folder of GetWindowsDirectoryA may be the user's own.
TEST_F(RemovalHandOff, TheRemovalFolderLiesInTheSharedWindowsFolder) {
  const WindowsFolderCase cases[] = {
      {"as usual", "C:\\Windows", "C:\\Windows", SharedTemp},
      {"a terminal server", "C:\\Users\\Jan\\WINDOWS", "C:\\Windows", SharedTemp},
      {"Windows on another folder", "C:\\WINNT", "C:\\WINNT", "C:\\WINNT\\Temp"},
      {"a system without the shared folder's call", "C:\\WINNT", "-", "C:\\WINNT\\Temp"},
  };
  for (const WindowsFolderCase& c : cases) {
    SCOPED_TRACE(c.label);
    Again();
    host::PutFile(c.folderBelow + "\\other.tmp", "");
    host::PutFile("C:\\Users\\Jan\\WINDOWS\\Temp\\other.tmp", "");
    host::SetWindowsDirectory(c.windows);
    if (c.sharedWindows == "-")
      host::WithoutCalls({"GetSystemWindowsDirectoryA"});
    else
      host::SetSystemWindowsDirectory(c.sharedWindows);
    SetEnvironmentWith({"windir=C:\\Users\\Jan\\Fake", "TEMP=C:\\Users\\Jan\\Fake",
                        "TMP=C:\\Users\\Jan\\Fake"});
    StartRemovalAnswering(os::IdYes);
    ExpectConfirmationThen({});
    ASSERT_EQ(host::Processes().size(), 1u);
    const std::string folder = FolderOfFile(host::Processes()[0].program);
    EXPECT_EQ(folder.substr(0, c.folderBelow.size() + 4), c.folderBelow + "\\~RM");
    EXPECT_FALSE(host::Exists("C:\\Users\\Jan\\Fake"));
  }
}

// The folder's name comes from the system's random source, never from the
// clock: whoever knows the time (another user of the machine, a program of
// the user) cannot tell the names the tool will try and take them all first.
// The simulated source gives the same bytes after each restart, so the name
// stays the same whatever the time.
TEST_F(RemovalHandOff, TheFolderNameDoesNotFollowFromTheClock) {
  std::vector<std::string> folders;
  for (const std::uint16_t minute : {0, 37}) {
    Again();
    host::SetLocalTime(2002, 6, 1, 10, minute, 5, 250);
    StartRemovalAnswering(os::IdYes);
    ASSERT_EQ(host::Processes().size(), 1u);
    folders.push_back(FolderOfFile(host::Processes()[0].program));
    EXPECT_TRUE(IsRemovalFolder(folders.back())) << folders.back();
  }
  EXPECT_EQ(folders[0], folders[1]);
}

TEST_F(RemovalHandOff, WithoutAFolderOfItsOwnNothingIsStarted) {
  const std::vector<std::string> cases[] = {
      // NT 4 and older: no descriptor can be made of the text
      {"ConvertStringSecurityDescriptorToSecurityDescriptorA"},
      // no Temp in the Windows folder
      {},
  };
  for (const std::vector<std::string>& missing : cases) {
    Again();
    host::WithoutCalls(missing);
    if (missing.empty()) host::SetSystemWindowsDirectory("C:\\Users\\Jan");
    const std::vector<std::string> before = Everything();
    StartRemovalAnswering(os::IdYes);
    ExpectConfirmationThen({CannotStart});
    EXPECT_TRUE(host::Processes().empty());
    EXPECT_EQ(Everything(), before);
    EXPECT_TRUE(Registered());
  }
}

struct VersionLieCase {
  const char* label;
  std::vector<std::string> missing;  // calls the system lacks
  std::string folderBelow;           // where the removal folder is made; empty: none
};

// A compatibility mode of the user's choosing ("Windows 98" in HKCU's
// AppCompatFlags\Layers, or __COMPAT_LAYER in the environment) makes the NT
// family's GetVersion report the 9x family.  The NT calls are still there:
// the removal goes through a folder of its own all the same, or starts
// nothing; never through TEMP, which the user's program re-points as the
// copy starts.
TEST_F(RemovalHandOff, AVersionOfThe9xFamilyWithTheNtCallsIsNotTaken) {
  const std::string evil = "C:\\Users\\Jan\\Evil";
  const VersionLieCase cases[] = {
      {"every call there", {}, SharedTemp},
      {"no shared Windows folder's call",
       {"GetSystemWindowsDirectoryA"}, SharedTemp},
      {"no descriptor from text", {"ConvertStringSecurityDescriptorToSecurityDescriptorA"}, ""},
  };
  for (const VersionLieCase& c : cases) {
    SCOPED_TRACE(c.label);
    Again();
    host::SetVersion(Windows98);
    host::WithoutCalls(c.missing);
    host::PutFile(evil + "\\~REMOVE.TMP", "MZ another program");
    host::RepointMeanwhile(Temp, evil, host::Moment::AtProcessStart);
    StartRemovalAnswering(os::IdYes);
    EXPECT_EQ(File(evil + "\\~REMOVE.TMP"), "MZ another program");
    EXPECT_EQ(File(Wininit), "<none>");
    if (c.folderBelow.empty()) {
      ExpectConfirmationThen({CannotStart});
      EXPECT_TRUE(host::Processes().empty());
      continue;
    }
    ExpectConfirmationThen({});
    ASSERT_EQ(host::Processes().size(), 1u);
    EXPECT_EQ(host::Processes()[0].programBytes, File(machine::Tool));
    EXPECT_TRUE(IsRemovalFolder(FolderOfFile(host::Processes()[0].program)))
        << host::Processes()[0].program;
  }
}

// The tool may have been started in a folder of the user's choosing; the
// removal copy, run as administrator, starts in the system folder, where
// the user can put nothing (no DLL the loader would find there first).
TEST_F(RemovalHandOff, TheRemovalCopyStartsInTheSystemFolder) {
  for (const bool on9x : {false, true}) {
    SCOPED_TRACE(on9x ? "the 9x family" : "the NT family");
    Again();
    if (on9x) {
      host::SetVersion(Windows98);
      host::WithoutCalls(NewerCalls);
    }
    host::PutFile("C:\\Users\\Jan\\Downloads\\version.dll", "MZ another program");
    host::StartIn("C:\\Users\\Jan\\Downloads");
    StartRemovalAnswering(os::IdYes);
    ExpectConfirmationThen({});
    ASSERT_EQ(host::Processes().size(), 1u);
    EXPECT_EQ(host::Processes()[0].currentDirectory, System);
    RunStartedProcess();
    EXPECT_EQ(host::CurrentDirectory(), System);
  }
}

TEST_F(RemovalHandOff, ACopyThatCannotBeStartedIsTold) {
  host::FailProcessCreation();
  StartRemovalAnswering(os::IdYes);
  ExpectConfirmationThen({CannotStart});
  EXPECT_TRUE(Registered());
  // the copies stay in their folder, to be deleted with it at the next start
  ASSERT_EQ(host::DeletionsAtRestart().size(), 3u);
  const std::string folder = host::DeletionsAtRestart()[2];
  EXPECT_TRUE(IsRemovalFolder(folder));
  EXPECT_EQ(File(folder + "\\~REMOVE.TMP"), File(machine::Tool));
  EXPECT_EQ(File(Wininit), "<none>");
}

TEST_F(RemovalHandOff, WithoutTheRightToChangeTheMachinesKeysTheRemovalStillStarts) {
  host::DenyRegistryWrites(os::HkeyLocalMachine);
  StartRemovalAnswering(os::IdYes);
  ExpectConfirmationThen({});  // the deletions at the next start cannot be noted: not told
  EXPECT_EQ(host::Processes().size(), 1u);
  EXPECT_TRUE(Registered());
  EXPECT_TRUE(host::DeletionsAtRestart().empty());
}

struct EnvironmentCase {
  const char* label;
  std::vector<std::string> entries;
  std::string wanted;
  std::string value;
};

TEST_F(RemovalHandOff, EnvironmentLookUp) {
  const std::string long300 = std::string(300, 'v');
  const EnvironmentCase cases[] = {
      {"exact", {"A=1", "TEMP=C:\\T", "B=2"}, "TEMP", "C:\\T"},
      {"mixed case", {"Temp=C:\\T"}, "TEMP", "C:\\T"},
      {"lower case", {"temp=C:\\T"}, "TEMP", "C:\\T"},
      {"lower-case wanted name", {"TEMP=C:\\T"}, "temp", "C:\\T"},
      {"the first match", {"temp=1", "TEMP=2"}, "TEMP", "1"},
      {"a longer name", {"TEMPDIR=C:\\T"}, "TEMP", ""},
      {"a shorter name", {"TEM=C:\\T"}, "TEMP", ""},
      {"an entry of a drive's directory", {"=C:=C:\\T", "=TEMP=x"}, "TEMP", ""},
      {"an entry without =", {"TEMP"}, "TEMP", ""},
      {"an empty value", {"TEMP=", "temp=2"}, "TEMP", ""},
      {"= in the value", {"TEMP=a=b"}, "TEMP", "a=b"},
      {"accented letters compared as they are", {Cp("TEMPá=1"), Cp("TEMPÁ=2")}, Cp("tempÁ"),
       "2"},
      {"an entry cut to 255 characters", {"TEMP=" + long300}, "TEMP", long300.substr(0, 250)},
      {"a name cut off", {std::string(255, 'N') + "=x"}, std::string(255, 'N'), ""},
      {"nothing set", {}, "TEMP", ""},
  };
  for (const EnvironmentCase& c : cases) {
    host::SetEnvironment(c.entries);
    EXPECT_EQ(GetEnvValue(c.wanted), c.value) << c.label;
  }
  host::WithholdEnvironment();
  EXPECT_EQ(GetEnvValue("TEMP"), "");
}

}  // namespace
