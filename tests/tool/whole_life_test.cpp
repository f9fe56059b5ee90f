// A whole life of the product on Jan's machine: installed, installed again,
// removed from the list of installed programs; afterwards nothing of it is
// left but the two copies in the removal's own folder, which the system
// deletes at its next start.
#include <algorithm>

#include <gtest/gtest.h>

#include "tool_machine.h"
#include "tool_main.h"

namespace {

using machine::Wininit;

class WholeLife : public ToolMachine {
 protected:
  // What the system's list of installed programs starts.
  static std::string UninstallCommand() {
    std::string command = Value(os::HkeyLocalMachine, machine::UninstallKey, "UninstallString");
    EXPECT_EQ(command.back(), '\0');
    command.pop_back();
    return command;
  }
};

TEST_F(WholeLife, InstalledTwiceThenRemoved) {
  const std::vector<std::string> before = Everything();

  // installed with a Startup shortcut, then once more without
  host::AnswerBoxes({os::IdYes});
  RunTool("/INSTALL");
  host::AnswerBoxes({os::IdNo});
  RunTool("/INSTALL");
  EXPECT_EQ(NewBoxes().size(), 4u);
  EXPECT_TRUE(host::Exists(machine::Startup + "\\Orvola.lnk"));

  // Jan starts the removal from the list, first changing his mind; the
  // program runs in the install directory, with that as current directory
  host::SetCommandLine(UninstallCommand());
  host::AnswerBoxes({os::IdNo});
  ToolMain();
  EXPECT_TRUE(host::Processes().empty());
  host::AnswerBoxes({os::IdYes});
  ToolMain();
  EXPECT_EQ(NewBoxes().size(), 2u);  // the two questions, nothing more
  ASSERT_EQ(host::Processes().size(), 1u);
  const std::string removalCopy = host::Processes()[0].program;
  const std::string folder = removalCopy.substr(0, removalCopy.rfind('\\'));
  const std::string logCopy = folder + "\\~REMOVE.DAT";
  EXPECT_EQ(host::Processes()[0].commandLine, "\"" + removalCopy + "\" /REMOVE");

  // the copy does the removal once the first process has ended
  RunStartedProcess();
  const std::vector<host::Box> boxes = NewBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Cp("Odinstalace úspěšně dokončena."));
  EXPECT_EQ(boxes[0].caption, "Odinstalace programu Orvola");

  // nothing of the product is left, not even what the distribution put
  // into the install directory: no file, folder, shortcut or registry key
  std::vector<std::string> expected;
  const std::string installed = std::string(machine::InstallFolder) + "\\";
  for (const std::string& thing : before)
    if (thing.compare(0, installed.size(), installed) != 0) expected.push_back(thing);
  expected.push_back(folder + "\\");
  expected.push_back(removalCopy);
  expected.push_back(logCopy);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Everything(), expected);
  EXPECT_EQ(File(Wininit), "<none>");
  // and the system deletes the copies and their folder when it next starts,
  // and the install directory, had the removal not taken it
  EXPECT_EQ(host::DeletionsAtRestart(),
            (std::vector<std::string>{removalCopy, logCopy, folder, machine::InstallFolder}));
}

TEST_F(WholeLife, RemovedFromADirectoryWithAForeignFile) {
  host::AnswerBoxes({os::IdNo});
  RunTool("/INSTALL");
  // Jan keeps his reminders in the install directory
  host::PutFile(std::string(machine::InstallFolder) + "\\DIAR.TXT", "Denne\r\n");
  host::StartIn("C:\\Windows\\system32");
  host::SetCommandLine(UninstallCommand());
  host::AnswerBoxes({os::IdYes});
  ToolMain();
  RunStartedProcess();
  const std::vector<host::Box> boxes = NewBoxes();
  ASSERT_EQ(boxes.size(), 4u);  // two of the installation, two of the removal
  EXPECT_EQ(boxes[3].text, Cp("Odinstalace dokončena – některé soubory či složky však bohužel "
                              "nebylo možno odstranit."));
  // his file stays, and so does the folder that holds it; the rest is gone
  EXPECT_EQ(File(std::string(machine::InstallFolder) + "\\DIAR.TXT"), "Denne\r\n");
  EXPECT_FALSE(host::Exists(machine::Tool));
  EXPECT_FALSE(host::Exists(machine::StartMenu));
  // the folder noted for deletion at the next start keeps it, since it
  // holds his file
  host::RestartWindows();
  EXPECT_EQ(File(std::string(machine::InstallFolder) + "\\DIAR.TXT"), "Denne\r\n");
}

// A removal cut off part way, or one whose copy refuses its log, leaves the
// uninstall entry: the removal can be started again from the list of
// installed programs, and then goes through.
TEST_F(WholeLife, ARemovalThatDidNotActOnTheLogCanBeStartedAgain) {
  host::AnswerBoxes({os::IdNo});
  RunTool("/INSTALL");
  host::SetCommandLine(UninstallCommand());
  host::AnswerBoxes({os::IdYes});
  ToolMain();
  // a program of the user rewrites... nothing it can reach: the install log
  // itself goes missing before the copy reads it, as on a disk error
  const std::string installLog = machine::InstallLog;
  std::string log;
  ASSERT_TRUE(host::GetFile(installLog, log));
  host::PutFile(installLog, log + "FC:\\Windows\\win.ini\r\n");
  RunStartedProcess();
  std::vector<host::Box> boxes = NewBoxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[3].type, os::MbOk | os::MbIconError);  // "Nenalezen soubor ...!"
  EXPECT_EQ(UninstallCommand(), "\"C:\\Program Files\\Orvola\\REMOVE.EXE\"");

  host::PutFile(installLog, log);
  host::SetModuleFileName(machine::Tool);
  host::SetCommandLine(UninstallCommand());
  host::AnswerBoxes({os::IdYes});
  ToolMain();
  RunStartedProcess();
  boxes = NewBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, Cp("Odinstalace úspěšně dokončena."));
  EXPECT_FALSE(host::Exists(machine::InstallFolder));
  EXPECT_EQ(Value(os::HkeyLocalMachine, machine::UninstallKey, "UninstallString"), "<none>");
}

}  // namespace
