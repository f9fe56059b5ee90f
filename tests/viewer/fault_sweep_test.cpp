// Every call of the seam that can fail, failed in turn, in three runs of the
// viewer: with a date and a reminder file of every kind of line, without
// arguments on a day of 2002 (its reminders in UTF-8), and with a date of
// another year whose edition lies beside it.  After every run: the viewer
// wrote nothing, closed what it opened, showed the day's texts (unless the
// box itself could not be shown) and of the reminders only those it read
// before the failure, each as it is in the file.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "fault_sweep.h"
#include "os.h"
#include "sandbox.h"
#include "table_entries.h"
#include "viewer_main.h"

namespace {

const std::string Folder = "C:\\Program Files\\Orvola\\";
const std::string Program = Folder + "DV2.EXE";
const std::string NextEdition = Folder + "DV3.EXE";
const char Documents[] = "C:\\Users\\Jan\\Documents";
const os::Window Desktop = 0x0001002A;
const std::vector<host::Fault> AllFaults = {host::Fault::Once, host::Fault::FromOn,
                                            host::Fault::PowerCut};
// "Webovou stránku programu se bohužel nepovedlo otevřít..."
const std::string PageFailed =
    Cp("Webovou stránku programu se bohužel nepovedlo otevřít...");

// A reminder file with a line of every kind, for Tuesday 5 March 2002 by the
// clock and 26 December 2002 on the command line; its line ends are CR LF,
// LF and CR, one plain line runs across the first block of reading, and a
// Ctrl-Z at the start of a line hides what follows it.
std::string EveryKindOfLine() {
  return Cp("; poznámka\r\n"
            "\r\n"
            "   \r\n"
            "UT každé úterý\r\n"
            "ct každý čtvrtek\n"
            "26.12. Vánoce\n"
            "26.12.2002 jen letos\r"
            "26 každého 26.\r\n"
            "5.3. dnes podle hodin\r\n"
            "Denně\r\n"
            "\tse záložkou\r\n"
            "255 bez dne\r\n"
            "  ; mezery, pak poznámka\r\n"
            "uvnitř \x1A znak\r\n") +
         "Dlouhy " + std::string(70000, 'x') + "\r\n" + Cp("Za dlouhým\r\n") +
         "\x1A" "skryto\r\n";
}

// The same kinds of line in UTF-8 without a byte-order mark, more than one
// block of reading long: the viewer looks at it all before it reads it.
std::string Utf8Reminders() {
  return "PA každý pátek\r\n"
         "15.3. Ides března\r\n"
         "Příliš žluťoučký kůň\r\n"
         "Dlouhý " + std::string(70000, 'y') + "\r\n" +
         "Úpěl ďábelské ódy\r\n"
         "; konec\r\n";
}

// Everything on drive C: with its bytes, and every registry key.
std::map<std::string, std::string> Machine(const std::string& root) {
  std::map<std::string, std::string> all;
  const std::filesystem::path drive = root + "/C";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(drive)) {
    std::string bytes = "<folder>";
    if (!entry.is_directory()) {
      std::ifstream file(entry.path(), std::ios::binary);
      std::ostringstream read;
      read << file.rdbuf();
      bytes = read.str();
    }
    all[entry.path().string()] = bytes;
  }
  for (const std::string& key : host::RegistryKeys(os::HkeyLocalMachine)) all["HKLM\\" + key];
  for (const std::string& key : host::RegistryKeys(os::HkeyCurrentUser)) all["HKCU\\" + key];
  return all;
}

struct Shown {
  std::string caption;
  std::string text;
  os::Window owner;
  bool operator==(const Shown& other) const {
    return caption == other.caption && text == other.text;
  }
};

std::vector<Shown> ShownBoxes() {
  std::vector<Shown> shown;
  for (const host::Box& box : host::Boxes())
    shown.push_back(Shown{box.caption, box.text, box.owner});
  return shown;
}

bool IsSubsequence(const std::vector<Shown>& part, const std::vector<Shown>& whole) {
  std::size_t i = 0;
  for (const Shown& box : whole)
    if (i < part.size() && part[i] == box) ++i;
  return i == part.size();
}

bool IsPrefix(const std::vector<Shown>& part, const std::vector<Shown>& whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

std::string Listing(const std::vector<Shown>& boxes) {
  std::string text;
  for (const Shown& box : boxes) text += "[" + box.caption + "] " + box.text.substr(0, 40) + "\n";
  return text;
}

class ViewerSweep : public Sandbox {
 protected:
  // The viewer installed with the edition of 2003 beside it, the reminder
  // file in the current directory, the clock on Tuesday 5 March 2002.
  void Prepare(const std::string& reminders) {
    std::error_code ignored;
    std::filesystem::remove_all(root + "/C", ignored);
    host::Reset(root);
    host::PutFile(Program, "MZ viewer of 2002");
    host::PutFile(NextEdition, "MZ viewer of 2003");
    host::SetModuleFileName(Program);
    host::PutFile(std::string(Documents) + "\\DIAR.TXT", reminders);
    host::StartIn(Documents);
    host::SetDesktopWindow(Desktop);
    host::SetLocalTime(2002, 3, 5, 7, 30);
  }

  // Runs the viewer with the fault placed.
  sweep::Outcome Run(const std::string& arguments, host::Fault fault, std::uint64_t call) {
    host::SetCommandLine("\"" + Program + "\"" + (arguments.empty() ? "" : " " + arguments));
    const std::map<std::string, std::string> before = Machine(root);
    host::PlaceFault(fault, call);
    const sweep::Ended ended = sweep::RunProcess(ViewerMain);
    const sweep::Outcome outcome{host::FaultHappened(), host::FallibleCallCount()};
    const bool happened = outcome.happened;
    where = sweep::Where(fault, call);
    failedCall = fault == host::Fault::None ? "" : host::FallibleCallName(call);
    if (ended.completed) {
      EXPECT_EQ(ended.leftOpen, 0u) << where << ": a handle left open";
    }
    EXPECT_EQ(fault == host::Fault::PowerCut && happened, !ended.completed) << where;
    EXPECT_TRUE(Machine(root) == before) << where << ": the viewer changed a file or key";
    return outcome;
  }

  // The boxes of a run with a fault against those of the run without: each
  // box as it was (no garbage); missing only the one that failed, or the
  // reminders after a failure in reading them or at the fault; those of the
  // day's texts all there unless their own box failed.
  void CheckBoxes(host::Fault fault, const std::vector<Shown>& reference,
                  std::size_t textBoxes) {
    const std::vector<Shown> got = ShownBoxes();
    const std::string listing = "\nshown:\n" + Listing(got) + "without the fault:\n" +
                                Listing(reference);
    if (fault == host::Fault::FromOn || fault == host::Fault::PowerCut) {
      EXPECT_TRUE(IsPrefix(got, reference)) << where << listing;
      return;
    }
    if (failedCall == "MessageBoxA") {
      EXPECT_TRUE(IsSubsequence(got, reference) && got.size() + 1 == reference.size())
          << where << listing;
    } else {
      EXPECT_TRUE(IsPrefix(got, reference) && got.size() >= textBoxes) << where << listing;
    }
    // the owner: the desktop window, or none when it could not be found
    for (const Shown& box : got)
      EXPECT_EQ(box.owner, failedCall == "FindWindowA" ? 0u : (Desktop & 0xFFFF)) << where;
  }

  std::string where;
  std::string failedCall;
};

TEST_F(ViewerSweep, ADateAndAReminderFileOfEveryKindOfLine) {
  std::vector<Shown> reference;
  sweep::Sweep("viewer with a date and every kind of reminder line", AllFaults,
               [&](host::Fault fault, std::uint64_t call) {
                 Prepare(EveryKindOfLine());
                 const sweep::Outcome outcome = Run("26.12.2002", fault, call);
                 if (fault == host::Fault::None) {
                   reference = ShownBoxes();
                   // the day's texts, then the reminders of that day
                   const std::vector<std::string> entries = TableEntries();
                   EXPECT_EQ(reference.size(), 12u) << Listing(reference);
                   if (reference.size() >= 2) {
                     EXPECT_EQ(reference[0].text, entries[SlotOf(12, 26)]);
                     EXPECT_EQ(reference[1].text, entries[SlotOf(12, 26) + 1]);
                   }
                 } else {
                   CheckBoxes(fault, reference, 2);
                 }
                 EXPECT_TRUE(host::Processes().empty()) << where;
                 EXPECT_TRUE(host::ShellCalls().empty()) << where;
                 return outcome;
               });
}

TEST_F(ViewerSweep, WithoutArgumentsOnADayOf2002WithRemindersInUtf8) {
  std::vector<Shown> reference;
  sweep::Sweep("viewer without arguments, reminders in UTF-8", AllFaults,
               [&](host::Fault fault, std::uint64_t call) {
                 Prepare(Utf8Reminders());
                 host::SetLocalTime(2002, 3, 15, 7, 30);  // a Friday
                 const sweep::Outcome outcome = Run("", fault, call);
                 if (fault == host::Fault::None) {
                   reference = ShownBoxes();
                   EXPECT_EQ(reference.size(), 7u) << Listing(reference);
                 } else {
                   CheckBoxes(fault, reference, 2);
                 }
                 EXPECT_TRUE(host::Processes().empty()) << where;
                 return outcome;
               });
}

TEST_F(ViewerSweep, AnotherYearGoesToItsEdition) {
  // what the viewer shows when the edition cannot be started: the web page
  // offer, answered Yes, then the reminders
  Prepare("Denne\r\nUT v utery\r\n");
  host::FailProcessCreation();
  host::AnswerBoxes({os::IdYes});
  host::SetCommandLine("\"" + Program + "\" 1.1.2003 @77");
  ViewerMain();
  const std::vector<Shown> fallback = ShownBoxes();
  ASSERT_EQ(fallback.size(), 3u) << Listing(fallback);

  const std::string commandLine = "\"" + NextEdition + "\" 1.1.2003 @77";
  sweep::Sweep("viewer handing another year to its edition", AllFaults,
               [&](host::Fault fault, std::uint64_t call) {
                 Prepare("Denne\r\nUT v utery\r\n");
                 host::AnswerBoxes({os::IdYes});
                 const sweep::Outcome outcome = Run("1.1.2003 @77", fault, call);
                 const std::vector<Shown> got = ShownBoxes();
                 const std::vector<host::Process>& started = host::Processes();
                 EXPECT_LE(started.size(), 1u) << where;
                 if (!started.empty()) {
                   // the edition beside the viewer, with the same arguments,
                   // and nothing shown
                   EXPECT_EQ(started[0].program, NextEdition) << where;
                   EXPECT_EQ(started[0].commandLine, commandLine) << where;
                   EXPECT_TRUE(got.empty()) << where << "\n" << Listing(got);
                   return outcome;
                 }
                 EXPECT_NE(fault, host::Fault::None);
                 // the offer and the reminders as without the edition; that
                 // the page could not be opened only when it was not
                 std::vector<Shown> rest;
                 for (const Shown& box : got)
                   if (box.text != PageFailed) rest.push_back(box);
                 if (rest.size() < got.size()) {
                   EXPECT_TRUE(host::ShellCalls().empty()) << where;
                 }
                 if (fault == host::Fault::Once && failedCall != "MessageBoxA") {
                   EXPECT_TRUE(IsPrefix(rest, fallback)) << where << "\n" << Listing(got);
                 } else {
                   EXPECT_TRUE(IsSubsequence(rest, fallback)) << where << "\n" << Listing(got);
                 }
                 return outcome;
               });
}

}  // namespace
