// Whole runs of the viewer: command line, clock, files and box answers in,
// message boxes and started programs out.
#include <gtest/gtest.h>

#include "os.h"
#include "sandbox.h"
#include "table_entries.h"
#include "viewer_main.h"
#include "viewer_state.h"

namespace {

// Set as the module file name in Prepare; edition programs are looked for in the same folder, as
// the DV3.EXE, DV.EXE and DV100.EXE cases below show.
const char Program[] = "C:\\Program Files\\Orvola\\DV2.EXE";
const char Documents[] = "C:\\Users\\Jan\\Documents";
// Boxes carry only the low 16 bits of this handle, hence the expected owner Desktop & 0xFFFF when
// no @ is given.
const os::Window Desktop = 0x0001002A;  // the shell's desktop window

// Tests that run a table of cases call Restart in each case, since host::Boxes, host::Processes
// and host::ShellCalls keep what every run since the last reset left.
class ViewerRun : public Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    Prepare();
  }

  // A machine with the viewer installed, a reminder for every day and the
  // clock on Friday 15 March 2002.
  void Prepare() {
    host::PutFile(Program, "program");
    host::SetModuleFileName(Program);
    // One plain line, so every day shows exactly one reminder, as the last box after the two
    // texts.
    host::PutFile(std::string(Documents) + "\\DIAR.TXT", "Denne\r\n");
    host::StartIn(Documents);
    host::SetDesktopWindow(Desktop);
    host::SetLocalTime(2002, 3, 15, 7, 30);  // a Friday
  }

  // The same machine again, for the next case of a table.
  void Restart() {
    host::Reset(root);
    Prepare();
  }

  // Runs the viewer with this text after the program name.
  void Run(const std::string& arguments) {
    // The program path is quoted, and the arguments follow after one blank; with none, nothing
    // follows the closing quote.
    host::SetCommandLine(std::string("\"") + Program + "\"" +
                         (arguments.empty() ? "" : " " + arguments));
    ViewerMain();
  }

  static const std::vector<host::Box>& Boxes() { return host::Boxes(); }
};

// Two blanks follow the colon, then the arguments as the viewer got them.
std::string InvalidParameter(const std::string& arguments) {
  return "Neplatn\xFD parametr:  " + arguments;
}

// The Yes/No box of runs in which no edition is started for the year; two CRs set the question
// apart.
const std::string Offer =
    "Tato verze programu obsahuje pouze texty pro rok 2002. Pod\xEDvejte se pros\xEDm na "
    "str\xE1nku https://www.orvola.cz/ po aktu\xE1ln\xECj\x9A\xED verzi...\r\r"
    "M\xE1m zkusit str\xE1nku rovnou otev\xF8\xEDt?";

// From the clock, the caption has day and month only, with SZ on the first box and NZ on the
// second; the texts are the table entry at SlotOf(3, 15) and the entry after it.
TEST_F(ViewerRun, WithoutArgumentsTodaysTextsThenTheReminders) {
  Run("");
  const std::vector<std::string> entries = TableEntries();
  ASSERT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(Boxes()[0].caption, "Verdika 15.3. SZ");
  EXPECT_EQ(Boxes()[0].text, entries[SlotOf(3, 15)]);
  EXPECT_EQ(Boxes()[0].type, os::MbOk);
  EXPECT_EQ(Boxes()[0].owner, Desktop & 0xFFFF);
  EXPECT_EQ(Boxes()[1].caption, "Verdika 15.3. NZ");
  EXPECT_EQ(Boxes()[1].text, entries[SlotOf(3, 15) + 1]);
  EXPECT_EQ(Boxes()[1].type, os::MbOk);
  EXPECT_EQ(Boxes()[2].caption, Cp("[uzel na kapesníku]"));
  EXPECT_EQ(Boxes()[2].text, "Denne");
  EXPECT_EQ(Boxes()[2].owner, Desktop & 0xFFFF);
  // A run that has its year's texts starts no program and opens no page.
  EXPECT_TRUE(host::Processes().empty());
  EXPECT_TRUE(host::ShellCalls().empty());
}

struct ArgumentCase {
  const char* arguments;
  const char* caption;  // of the first box
  os::Window owner;
};

// "@99999" keeps 99999 − 65536 = 34463. "$" reads hex, "%" binary and "+" a sign, and a quoted "@
// 42" may hold a blank. A minus, trailing text, no digits, a digit outside the base or a second
// owner all give 0. A date may be split over two arguments or quoted with either kind of quote,
// and words after it are ignored.
TEST_F(ViewerRun, DatesAndOwnerWindowsOnTheCommandLine) {
  const ArgumentCase cases[] = {
      {"\"\"", "Verdika 15.3. SZ", Desktop & 0xFFFF},
      {"5. 4.", "Verdika 5.4.2002 SZ", Desktop & 0xFFFF},
      {"\"5.\" '4.'", "Verdika 5.4.2002 SZ", Desktop & 0xFFFF},
      {"24.12.02", "Verdika 24.12.2002 SZ", Desktop & 0xFFFF},
      {"15.3.", "Verdika 15.3.2002 SZ", Desktop & 0xFFFF},
      {"1.1.2002 neco dalsiho", "Verdika 1.1.2002 SZ", Desktop & 0xFFFF},
      {"15.3.2002 @12345", "Verdika 15.3.2002 SZ", 12345},
      {"15.3.2002 @99999", "Verdika 15.3.2002 SZ", 99999 % 65536},
      {"1.1.2002 @65536", "Verdika 1.1.2002 SZ", 0},
      {"1.1.2002 @$FFFF", "Verdika 1.1.2002 SZ", 0xFFFF},
      {"1.1.2002 @$ffff", "Verdika 1.1.2002 SZ", 0xFFFF},
      {"1.1.2002 @$1FFFF", "Verdika 1.1.2002 SZ", 0x1FFF},  // five characters: $1FFF
      {"1.1.2002 @%101", "Verdika 1.1.2002 SZ", 5},
      {"1.1.2002 @+42", "Verdika 1.1.2002 SZ", 42},
      {"1.1.2002 \"@ 42\"", "Verdika 1.1.2002 SZ", 42},
      {"1.1.2002 @-1", "Verdika 1.1.2002 SZ", 0},
      {"1.1.2002 @12 x", "Verdika 1.1.2002 SZ", 0},
      {"1.1.2002 @", "Verdika 1.1.2002 SZ", 0},
      {"1.1.2002 @$", "Verdika 1.1.2002 SZ", 0},
      {"1.1.2002 @%102", "Verdika 1.1.2002 SZ", 0},
      {"1.1.2002 @12@34", "Verdika 1.1.2002 SZ", 0},
      {"1.1.2002 @7 @8", "Verdika 1.1.2002 SZ", 0},
  };
  for (const ArgumentCase& c : cases) {
    Restart();
    Run(c.arguments);
    ASSERT_GE(Boxes().size(), 2u) << c.arguments;
    EXPECT_EQ(Boxes()[0].caption, c.caption) << c.arguments;
    EXPECT_EQ(Boxes()[0].owner, c.owner) << c.arguments;
    EXPECT_EQ(Boxes()[1].owner, c.owner) << c.arguments;
    // The reminder box comes last and must carry the same owner as the texts.
    EXPECT_EQ(Boxes().back().owner, c.owner) << c.arguments;  // the reminder's
  }
}

// 255 ones, a day number no date can have; the box must repeat it whole.
const std::string Digits255(255, '1');

// Each case gives one warning box and starts nothing. Two empty quoted arguments come back as the
// one blank between them, and "-1.1.2002" and "255.1.2002" fail just as words do.
TEST_F(ViewerRun, WithoutADayNumberInFrontTheInvalidParameterBoxAlone) {
  const std::pair<const char*, const char*> cases[] = {
      {"x", "x"},
      {"@12345", "@12345"},
      {"\"\" \"\"", " "},
      {"Po 1.1.", "Po 1.1."},
      {"-1.1.2002", "-1.1.2002"},
      {"255.1.2002", "255.1.2002"},
      {Digits255.c_str(), nullptr},
  };
  for (const auto& c : cases) {
    Restart();
    Run(c.first);
    ASSERT_EQ(Boxes().size(), 1u) << c.first;
    EXPECT_EQ(Boxes()[0].text, InvalidParameter(c.second ? c.second : c.first)) << c.first;
    EXPECT_EQ(Boxes()[0].caption, "Orvola 2002");
    EXPECT_EQ(Boxes()[0].type, os::MbIconWarning);
    EXPECT_TRUE(host::Processes().empty());
  }
  // the owner part counts even when the date does not
  EXPECT_EQ(Boxes()[0].owner, Desktop & 0xFFFF);
  Restart();
  Run("@12345");
  EXPECT_EQ(Boxes()[0].owner, 12345u);
}

TEST_F(ViewerRun, LongCommandLines) {
  // 32,000 characters: arguments of up to 255 characters joined by blanks
  std::string arguments = "1.1.2002";
  while (arguments.size() < 32000) arguments += " " + std::string(300, 'x');
  Run(arguments);
  // The 300-character arguments after the date are ignored; the run still shows both texts and the
  // reminder.
  ASSERT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(Boxes()[0].caption, "Verdika 1.1.2002 SZ");
  // without a date in front, the whole argument text in the box
  Restart();
  // 10,000 one-letter arguments, 19,999 characters, which the box must repeat in full.
  std::string many = "x";
  for (int i = 1; i < 10000; ++i) many += " x";
  Run(many);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, InvalidParameter(many));
}

// A day or month out of range has no slot, so the warning box comes alone, without texts or
// reminders.
TEST_F(ViewerRun, ADateOf2002WithoutASlotInTheTableIsAnInvalidParameter) {
  for (const char* arguments : {"32.1.2002", "0.1.2002", "1.0.2002", "1.13.2002", "40.13.2002"}) {
    Restart();
    Run(arguments);
    ASSERT_EQ(Boxes().size(), 1u) << arguments;
    EXPECT_EQ(Boxes()[0].text, InvalidParameter(arguments));
    EXPECT_EQ(Boxes()[0].caption, "Orvola 2002");
    EXPECT_EQ(Boxes()[0].type, os::MbIconWarning);
  }
}

// 30 February has a slot, but its texts are empty; both boxes still show, with the year in the
// caption, then the reminder.
TEST_F(ViewerRun, ADayTheYearDoesNotHaveShowsEmptyTexts) {
  Run("30.2.2002");
  ASSERT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(Boxes()[0].caption, "Verdika 30.2.2002 SZ");
  EXPECT_EQ(Boxes()[0].text, "");
  EXPECT_EQ(Boxes()[1].caption, "Verdika 30.2.2002 NZ");
  EXPECT_EQ(Boxes()[1].text, "");
}

// An edition found beside the program is started, and the viewer shows nothing itself: 2003 starts
// DV3.EXE, 2001 DV.EXE and 2100 DV100.EXE. The process gets the quoted path, a blank and the same
// arguments, so no arguments leave a trailing blank.
TEST_F(ViewerRun, AnotherYearStartsItsEdition) {
  host::SetLocalTime(2003, 1, 10);
  host::PutFile("C:\\Program Files\\Orvola\\DV3.EXE", "program");
  Run("");
  EXPECT_TRUE(Boxes().empty());
  ASSERT_EQ(host::Processes().size(), 1u);
  EXPECT_EQ(host::Processes()[0].commandLine, "\"C:\\Program Files\\Orvola\\DV3.EXE\" ");
  EXPECT_EQ(host::Processes()[0].program, "C:\\Program Files\\Orvola\\DV3.EXE");
  EXPECT_EQ(host::Processes()[0].creationFlags, 0x30u);

  Restart();
  host::PutFile("C:\\Program Files\\Orvola\\DV.EXE", "program");
  Run("1.1.2001 @77");
  EXPECT_TRUE(Boxes().empty());
  ASSERT_EQ(host::Processes().size(), 1u);
  EXPECT_EQ(host::Processes()[0].commandLine,
            "\"C:\\Program Files\\Orvola\\DV.EXE\" 1.1.2001 @77");

  Restart();
  host::PutFile("C:\\Program Files\\Orvola\\DV100.EXE", "program");
  Run("1.1.2100");
  ASSERT_EQ(host::Processes().size(), 1u);
  EXPECT_EQ(host::Processes()[0].program, "C:\\Program Files\\Orvola\\DV100.EXE");
}

// The clock shows 2003 and there is no DV3.EXE, so the offer comes first; No skips the page and
// leads straight to the reminder.
TEST_F(ViewerRun, WithoutTheEditionTheWebPageOfferThenTheReminders) {
  host::SetLocalTime(2003, 1, 10);
  host::AnswerBoxes({os::IdNo});
  Run("");
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0].text, Offer);
  EXPECT_EQ(Boxes()[0].caption, "Orvola 2002");
  EXPECT_EQ(Boxes()[0].type, os::MbYesNo | os::MbIconQuestion);
  EXPECT_EQ(Boxes()[0].owner, Desktop & 0xFFFF);
  EXPECT_EQ(Boxes()[1].text, "Denne");
  EXPECT_TRUE(host::ShellCalls().empty());
  EXPECT_TRUE(host::Processes().empty());
}

// Yes opens the download section through the shell with no owner window; a result of 33 counts as
// opened, so no failure box comes between the offer and the reminder.
TEST_F(ViewerRun, YesOpensTheDownloadSection) {
  host::AnswerBoxes({os::IdYes});
  host::SetShellExecuteResult(33);
  Run("1.1.1999");  // no edition is tried for 1999
  EXPECT_TRUE(host::Processes().empty());
  ASSERT_EQ(host::ShellCalls().size(), 1u);
  EXPECT_EQ(host::ShellCalls()[0].file, "https://www.orvola.cz/#download");
  EXPECT_EQ(host::ShellCalls()[0].owner, 0u);
  EXPECT_EQ(host::ShellCalls()[0].show, os::SwShowNormal);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0].text, Offer);
  EXPECT_EQ(Boxes()[1].text, "Denne");
}

// Results of 32 and below count as failure, and the failure box comes between the offer and the
// reminder.
TEST_F(ViewerRun, APageThatDoesNotOpenGetsTheFailureBox) {
  for (std::intptr_t result : {0, 2, 31, 32}) {
    Restart();
    host::AnswerBoxes({os::IdYes});
    host::SetShellExecuteResult(result);
    Run("24.12.99");
    ASSERT_EQ(Boxes().size(), 3u) << result;
    EXPECT_EQ(Boxes()[1].text, "Webovou str\xE1nku programu se bohu\x9E" "el nepovedlo otev\xF8\xEDt...");
    EXPECT_EQ(Boxes()[1].caption, "Orvola 2002");
    EXPECT_EQ(Boxes()[1].type, os::MbIconWarning);
    EXPECT_EQ(Boxes()[2].text, "Denne");
  }
}

// For 2000 and earlier, two-digit "00" and year 100 included, nothing is started even though
// DV0.EXE and DV.EXE exist. Without Restart, boxes pile up across the runs; only the empty process
// list is checked.
TEST_F(ViewerRun, Year2000AndEarlierTryNoEdition) {
  host::PutFile("C:\\Program Files\\Orvola\\DV0.EXE", "program");
  host::PutFile("C:\\Program Files\\Orvola\\DV.EXE", "program");
  for (const char* arguments : {"1.1.2000", "1.1.00", "1.1.1999", "1.1.100"}) {
    host::AnswerBoxes({os::IdNo});
    Run(arguments);
  }
  EXPECT_TRUE(host::Processes().empty());
}

TEST_F(ViewerRun, AnEditionPathThatDoesNotFitIsNotStarted) {
  // In a folder this long the path of the edition of 2100 would be cut to
  // "...\DV10", which starts the edition of 2010: nothing is started instead.
  const std::string folder = "C:\\" + std::string(246, 'o');
  const std::string program = folder + "\\DV2.EXE";
  host::PutFile(program, "program");
  host::PutFile(folder + "\\DV100.EXE", "program");
  host::PutFile(folder + "\\DV10.EXE", "program");
  host::SetModuleFileName(program);
  host::AnswerBoxes({os::IdNo});
  Run("1.1.2100");
  EXPECT_TRUE(host::Processes().empty());
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0].text, Offer);

  // the longest path that fits is started
  Restart();
  // "C:\" is 3 characters, plus 242 'o' and the 10 of "\DV100.EXE", giving 255, the length the
  // started path must have.
  const std::string fits = "C:\\" + std::string(242, 'o');
  host::PutFile(fits + "\\DV2.EXE", "program");
  host::PutFile(fits + "\\DV100.EXE", "program");
  host::SetModuleFileName(fits + "\\DV2.EXE");
  Run("1.1.2100");
  ASSERT_EQ(host::Processes().size(), 1u);
  EXPECT_EQ(host::Processes()[0].program.size(), 255u);
}

// The displayed 24.12.2003 is a Wednesday and the clock a Friday: PA shows and ST does not, and
// both dated lines show. Box 0 is the offer, answered No.
TEST_F(ViewerRun, OtherYearsWithTheirReminders) {
  // the reminders of the displayed date, the weekday of the clock
  host::PutFile(std::string(Documents) + "\\DIAR.TXT",
                "24.12.2003 Stedry den\r\nPA Patek\r\n24.12. Kazdy rok\r\nST Streda\r\n");
  host::AnswerBoxes({os::IdNo});
  Run("24.12.2003");
  ASSERT_EQ(Boxes().size(), 4u);
  EXPECT_EQ(Boxes()[1].text, "Stedry den");
  EXPECT_EQ(Boxes()[2].text, "Patek");
  EXPECT_EQ(Boxes()[3].text, "Kazdy rok");
}

}  // namespace
