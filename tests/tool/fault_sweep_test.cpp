// Every call of the seam that can fail, failed in turn, in the runs of the
// tool: a first installation and a second one over it, the hand-off answered
// Yes, and the removal copy on the log of a real installation.  After every
// run: nothing reported as done that was not; all that an installation made
// can be removed again unless the user was told that it failed; a removal
// takes only what the log names, and one stopped anywhere ends with all of
// it gone once it is started again from the list of installed programs and
// Windows has started again (a removal stopped once its log was gone is
// finished so too).
#include <algorithm>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "command_line.h"
#include "fault_sweep.h"
#include "install_log.h"
#include "tool_machine.h"
#include "tool_main.h"

namespace {

using machine::InstallLog;
using machine::StartMenu;
using machine::Startup;

const std::vector<host::Fault> AllFaults = {host::Fault::Once, host::Fault::FromOn,
                                            host::Fault::PowerCut};
const std::string Question =
    Cp("Chcete vytvořit zástupce programu Orvola ve složce \"Po spuštění\"?");
const std::string InstallSuccess = Cp("Instalace úspěšně dokončena.");
const std::string InstallFailure = Cp(
    "Instalce dokončena – některé soubory či zástupce však bohužel nebylo možno nainstalovat.");
const std::string RemovalSuccess = Cp("Odinstalace úspěšně dokončena.");
const std::string CannotStart = Cp("Není možné inicializovat odinstalační program!");
const std::string Entry = std::string("HKLM\\") + machine::UninstallKey;
const std::string OtherEntry =
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kalkulacka";

class ToolSweep : public ToolMachine {
 protected:
  // Runs the tool as a new process with this command line; the install log
  // state is that of a new process.
  sweep::Ended RunToolProcess(const std::string& commandLine) {
    host::SetCommandLine(commandLine);
    LoggingOn = false;
    WriteKindLetters = false;
    return sweep::RunProcess(ToolMain);
  }

  static std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

  // A run of a process that must not fail: no fault is placed.
  void RunClean(const std::string& commandLine) {
    const sweep::Ended ended = RunToolProcess(commandLine);
    EXPECT_TRUE(ended.completed && ended.leftOpen == 0) << where;
  }

  void Install(int answer) {
    host::SetModuleFileName(machine::Tool);
    host::StartIn(machine::InstallFolder);
    host::AnswerBoxes({answer});
    RunClean(Quoted(machine::Tool) + " /INSTALL");
  }

  // What the install log names, as Everything() writes it: a directory
  // with "\" at its end, a key with "HKLM\" in front.
  static std::set<std::string> NamedByLog() {
    std::set<std::string> named;
    const std::string log = File(InstallLog);
    std::size_t start = 0;
    while (start < log.size()) {
      std::size_t end = log.find("\r\n", start);
      if (end == std::string::npos) end = log.size();
      const std::string line = log.substr(start, end - start);
      start = end + 2;
      if (line.size() < 2) continue;
      if (line[0] == 'D') named.insert(line.substr(1) + "\\");
      if (line[0] == 'F') named.insert(line.substr(1));
      if (line[0] == 'R') named.insert(line.substr(1));
    }
    return named;
  }

  // What is there now and was not before, less what the removal leaves for
  // the system to delete at its next start (its copies and their folder,
  // WININIT.INI).
  std::vector<std::string> Added(const std::vector<std::string>& before) const {
    std::vector<std::string> added;
    for (const std::string& thing : Everything()) {
      if (Has(before, thing) || thing == machine::Wininit) continue;
      bool scheduled = false;
      for (const std::string& path : host::DeletionsAtRestart())
        scheduled = scheduled || thing == path || thing == path + "\\" ||
                    (path.compare(0, thing.size(), thing) == 0 && thing.back() == '\\');
      if (!scheduled) added.push_back(thing);
    }
    return added;
  }

  static std::string Listing(const std::vector<std::string>& things) {
    std::string text;
    for (const std::string& thing : things) text += "  " + thing + "\n";
    return text;
  }

  // Starts the removal as the list of installed programs does, answers its
  // question Yes and runs the copy that it starts; false with the reason
  // when the list cannot start it or it starts no copy.  When the entry's
  // program is gone, the list offers to take the entry off it, as Windows
  // does, and the user agrees.
  bool RemoveFromTheList(std::string& why) {
    std::string command;
    if (!host::GetRegistryValue(os::HkeyLocalMachine, machine::UninstallKey, "UninstallString",
                                command)) {
      why = "no uninstall entry is left to start it from";
      return false;
    }
    command = command.c_str();
    const std::vector<std::string> items = SplitArguments("x " + command);
    if (items.empty() || !host::Exists(items[0])) {
      EXPECT_EQ(os::RegDeleteKeyA(os::HkeyLocalMachine, machine::UninstallKey), os::ErrorSuccess);
      return true;
    }
    host::SetModuleFileName(items[0]);
    const std::size_t started = host::Processes().size();
    host::AnswerBoxes({os::IdYes});
    RunClean(command);
    if (host::Processes().size() == started) {
      why = "the list's start began no removal";
      return false;
    }
    host::BecomeProcess(host::Processes().back());
    RunClean(host::Processes().back().commandLine);
    return true;
  }

  // The promises of a removal: nothing gone that the log does not name
  // (but the product's own uninstall entry), no other key touched.
  void ExpectTakenOnlyWhatTheLogNames(const std::vector<std::string>& before,
                                      const std::set<std::string>& named) {
    const std::vector<std::string> now = Everything();
    for (const std::string& thing : before) {
      if (!Has(now, thing)) {
        EXPECT_TRUE(named.count(thing) == 1 || thing == Entry)
            << where << ": removed what the log does not name: " << thing;
      }
    }
    EXPECT_TRUE(Has(now, OtherEntry)) << where;
  }

  // All that the log names is gone, and the uninstall entry.
  void ExpectAllGone(const std::set<std::string>& named) {
    const std::vector<std::string> now = Everything();
    std::vector<std::string> left;
    for (const std::string& thing : named)
      if (Has(now, thing)) left.push_back(thing);
    if (Has(now, Entry)) left.push_back(Entry);
    EXPECT_TRUE(left.empty()) << where << ": left behind\n" << Listing(left);
  }

  // A removal that a fault stopped, started again from the list, then
  // Windows started again; afterwards all that the log names must be gone.
  void ExpectFinishedFromTheList(const std::set<std::string>& named) {
    if (Has(Everything(), Entry)) {
      std::string why;
      EXPECT_TRUE(RemoveFromTheList(why)) << where << ": " << why;
    }
    // Windows carries out the deletions the removal asked of its next start
    host::RestartWindows();
    ExpectAllGone(named);
  }

  // The promises of an installation run with a fault, from the machine as
  // it was before the first installation.  Where the fault left the tool no
  // way to tell (the power went, or every call failed from one on, the
  // boxes too), the user runs the installation again once the machine
  // works; from there the list of installed programs takes it all away.
  void CheckInstallation(host::Fault fault, const sweep::Ended& ended,
                         const std::vector<std::string>& before) {
    if (ended.completed) {
      EXPECT_EQ(ended.leftOpen, 0u) << where;
    }
    bool yes = false, success = false, told = false;
    for (const host::Box& box : NewBoxes()) {
      yes = yes || (box.text == Question && box.answer == os::IdYes);
      success = success || box.text == InstallSuccess;
      told = told || box.text == InstallFailure;
    }
    EXPECT_FALSE(success && told) << where;
    if (success) {
      // all that an installation does was done
      std::vector<std::string> missing;
      for (const std::string& path :
           {StartMenu + "\\ Orvola.lnk", StartMenu + "\\" + machine::ManualName})
        if (!host::Exists(path)) missing.push_back(path);
      if (yes && !host::Exists(Startup + "\\Orvola.lnk")) missing.push_back("the Startup shortcut");
      for (const char* name : {"DisplayName", "UninstallString"})
        if (Value(os::HkeyLocalMachine, machine::UninstallKey, name) == "<none>")
          missing.push_back(std::string("the uninstall entry's ") + name);
      EXPECT_TRUE(missing.empty()) << where << ": success reported, but not done:\n"
                                   << Listing(missing);
    }
    if (told || Added(before).empty()) return;
    if (fault == host::Fault::FromOn || fault == host::Fault::PowerCut) Install(os::IdYes);
    // Not told that it failed: the log names all that was made, and the
    // list of installed programs takes it all away again.
    const std::set<std::string> named = NamedByLog();
    std::vector<std::string> unnamed;
    for (const std::string& thing : Added(before))
      if (named.count(thing) == 0 && thing != Entry) unnamed.push_back(thing);
    EXPECT_TRUE(unnamed.empty()) << where << ": made, but not in the log\n" << Listing(unnamed);
    std::string why;
    EXPECT_TRUE(RemoveFromTheList(why)) << where << ": cannot be removed: " << why;
    const std::vector<std::string> left = Added(before);
    EXPECT_TRUE(left.empty()) << where << ": left after the removal\n" << Listing(left);
  }

  // Places the fault for the runs that follow; afterwards, Placed() tells
  // whether it happened and where it was, and counts no further.
  void Place(host::Fault fault, std::uint64_t call) {
    placedFault = fault;
    placedCall = call;
    host::PlaceFault(fault, call);
  }
  sweep::Outcome Placed() {
    const sweep::Outcome outcome{host::FaultHappened(), host::FallibleCallCount()};
    where = sweep::Where(placedFault, placedCall);
    failedCall = placedFault == host::Fault::None ? "" : host::FallibleCallName(placedCall);
    host::PlaceFault(host::Fault::None);
    return outcome;
  }

  // The promises of a removal run that a fault may have stopped: every
  // handle closed if it ended; nothing taken that the log does not name;
  // all gone after a success box; and all gone once it is started again
  // from the list.
  void CheckRemoval(const sweep::Ended& ended, const std::vector<std::string>& before,
                    const std::set<std::string>& named) {
    if (ended.completed) {
      EXPECT_EQ(ended.leftOpen, 0u) << where;
    }
    bool success = false;
    for (const host::Box& box : NewBoxes()) success = success || box.text == RemovalSuccess;
    ExpectTakenOnlyWhatTheLogNames(before, named);
    if (success) {
      ExpectAllGone(named);
    }
    ExpectFinishedFromTheList(named);
  }

  // The removal copy on the log of a real installation, on a system
  // without these calls.
  void SweepTheRemovalCopy(const std::string& name, const std::vector<std::string>& missing) {
    sweep::Sweep(name, AllFaults, [&](host::Fault fault, std::uint64_t call) {
      Restart();
      host::WithoutCalls(missing);
      Install(os::IdYes);
      const std::set<std::string> named = NamedByLog();
      host::AnswerBoxes({os::IdYes});
      RunClean(Quoted(machine::Tool));
      EXPECT_EQ(host::Processes().size(), 1u);
      if (host::Processes().empty()) return sweep::Outcome{false, 0};
      NewBoxes();
      const std::vector<std::string> before = Everything();
      host::BecomeProcess(host::Processes().back());
      Place(fault, call);
      const sweep::Ended ended = RunToolProcess(host::Processes().back().commandLine);
      const sweep::Outcome outcome = Placed();
      CheckRemoval(ended, before, named);
      return outcome;
    });
  }

  std::string where;
  std::string failedCall;  // the name of the call where the fault was placed
  host::Fault placedFault = host::Fault::None;
  std::uint64_t placedCall = 0;
};

// A removal stopped once the install log was gone, finished from the list
// of installed programs: the hand-off copies only the tool, and the copy
// takes the tool, the install folder and the uninstall entry.  Each call of
// both processes fails in turn; then the list, and a restart of Windows.
TEST_F(ToolSweep, FinishingARemovalStoppedOnceItsLogWasGone) {
  sweep::Sweep("finishing from the list", AllFaults, [&](host::Fault fault, std::uint64_t call) {
    Restart();
    Install(os::IdYes);
    NewBoxes();
    const std::set<std::string> named = NamedByLog();
    // where the removal stopped: all but the tool and its folder gone, the
    // folder noted for deletion at the next start
    std::vector<std::string> byLength(named.begin(), named.end());
    std::sort(byLength.begin(), byLength.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (std::string thing : byLength) {
      if (thing.compare(0, 5, "HKLM\\") == 0) continue;
      if (thing.back() == '\\') thing.pop_back();
      if (thing == machine::Tool || thing == machine::InstallFolder) continue;
      std::error_code ignored;
      std::filesystem::remove(host::HostPath(thing), ignored);
    }
    EXPECT_TRUE(os::MoveFileExA(machine::InstallFolder, os::MovefileDelayUntilReboot));
    const std::vector<std::string> before = Everything();
    host::SetModuleFileName(machine::Tool);
    host::AnswerBoxes({os::IdYes});
    Place(fault, call);
    sweep::Ended ended = RunToolProcess(Quoted(machine::Tool));
    if (ended.completed && !host::Processes().empty()) {
      EXPECT_EQ(ended.leftOpen, 0u);
      host::BecomeProcess(host::Processes().back());
      ended = RunToolProcess(host::Processes().back().commandLine);
    }
    const sweep::Outcome outcome = Placed();
    CheckRemoval(ended, before, named);
    return outcome;
  });
}

TEST_F(ToolSweep, AFirstInstallation) {
  sweep::Sweep("first /INSTALL", AllFaults, [&](host::Fault fault, std::uint64_t call) {
    Restart();
    const std::vector<std::string> before = Everything();
    host::AnswerBoxes({os::IdYes});
    Place(fault, call);
    const sweep::Ended ended = RunToolProcess(Quoted(machine::Tool) + " /INSTALL");
    const sweep::Outcome outcome = Placed();
    CheckInstallation(fault, ended, before);
    return outcome;
  });
}

TEST_F(ToolSweep, ASecondInstallationOverTheFirst) {
  sweep::Sweep("second /INSTALL over the first", AllFaults,
               [&](host::Fault fault, std::uint64_t call) {
                 Restart();
                 const std::vector<std::string> before = Everything();
                 Install(os::IdYes);
                 NewBoxes();
                 host::AnswerBoxes({os::IdYes});
                 Place(fault, call);
                 const sweep::Ended ended = RunToolProcess(Quoted(machine::Tool) + " /INSTALL");
                 const sweep::Outcome outcome = Placed();
                 CheckInstallation(fault, ended, before);
                 return outcome;
               });
}

TEST_F(ToolSweep, TheHandOffAnsweredYes) {
  sweep::Sweep("hand-off answered Yes", AllFaults, [&](host::Fault fault, std::uint64_t call) {
    Restart();
    Install(os::IdYes);
    NewBoxes();
    const std::set<std::string> named = NamedByLog();
    const std::vector<std::string> before = Everything();
    host::AnswerBoxes({os::IdYes});
    Place(fault, call);
    const sweep::Ended ended = RunToolProcess(Quoted(machine::Tool));
    const sweep::Outcome outcome = Placed();
    if (ended.completed) {
      EXPECT_EQ(ended.leftOpen, 0u) << where;
    }
    bool told = false;
    for (const host::Box& box : NewBoxes()) told = told || box.text == CannotStart;
    ExpectTakenOnlyWhatTheLogNames(before, named);
    if (!host::Processes().empty()) {
      // the copy started is the tool, whatever failed on the way
      EXPECT_EQ(host::Processes().back().programBytes, File(machine::Tool)) << where;
      EXPECT_FALSE(told) << where;
      host::BecomeProcess(host::Processes().back());
      RunClean(host::Processes().back().commandLine);
      EXPECT_FALSE(NewBoxes().empty()) << where;
      ExpectTakenOnlyWhatTheLogNames(before, named);
    } else if (ended.completed && fault == host::Fault::Once && failedCall != "MessageBoxA") {
      EXPECT_TRUE(told) << where << ": no removal started, and nothing said";
    }
    ExpectFinishedFromTheList(named);
    return outcome;
  });
}

TEST_F(ToolSweep, TheRemovalCopyOnARealInstallLog) { SweepTheRemovalCopy("removal copy", {}); }

// Before Vista nothing is deleted by a handle that was checked: the
// removal looks for each listed item by its path.
TEST_F(ToolSweep, TheRemovalCopyOnASystemThatCannotDeleteByHandle) {
  SweepTheRemovalCopy("removal copy, no deletion by handle",
                      {"GetFinalPathNameByHandleA", "SetFileInformationByHandle"});
}

}  // namespace
