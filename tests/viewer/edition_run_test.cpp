// What tells the editions apart, run for each edition that the release ships
// (built once with the edition of 2002 and once with that of 2001): the year
// whose texts it shows from its own table, the year in its captions and in
// the web page offer, and the hand-over to the other edition in its folder.
#include <gtest/gtest.h>

#include "edition.h"
#include "numbers.h"
#include "os.h"
#include "sandbox.h"
#include "table_entries.h"
#include "viewer_main.h"
#include "viewer_state.h"

namespace {

const std::string Folder = "C:\\Program Files\\Orvola\\";
const char Documents[] = "C:\\Users\\Jan\\Documents";
// the other edition of the release: 2002 for 2001, 2001 for 2002
const unsigned OtherYear = EditionYear == 2001 ? 2002 : 2001;

std::string Year(unsigned year) { return NumberToText(static_cast<std::int32_t>(year)); }

class EditionRun : public Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    program = Folder + EditionFileName(EditionYear);
    host::PutFile(program, "program");
    host::SetModuleFileName(program);
    host::PutFile(std::string(Documents) + "\\DIAR.TXT", "Denne\r\n");
    host::StartIn(Documents);
    host::SetLocalTime(EditionYear, 3, 15, 7, 30);
  }

  void Run(const std::string& arguments) {
    host::SetCommandLine("\"" + program + "\" " + arguments);
    ViewerMain();
  }

  std::string program;
};

TEST_F(EditionRun, ItsOwnYearShowsTheTextsOfItsTable) {
  const std::vector<std::string> entries = TableEntries();
  Run("24.12." + Year(EditionYear));
  ASSERT_EQ(host::Boxes().size(), 3u);
  EXPECT_EQ(host::Boxes()[0].caption, "Verdika 24.12." + Year(EditionYear) + " SZ");
  EXPECT_EQ(host::Boxes()[0].text, entries[SlotOf(12, 24)]);
  EXPECT_EQ(host::Boxes()[1].caption, "Verdika 24.12." + Year(EditionYear) + " NZ");
  EXPECT_EQ(host::Boxes()[1].text, entries[SlotOf(12, 24) + 1]);
  EXPECT_FALSE(host::Boxes()[0].text.empty());
  EXPECT_EQ(host::Boxes()[2].text, "Denne");
  EXPECT_TRUE(host::Processes().empty());
}

TEST_F(EditionRun, TheOtherEditionsYearGoesToItInTheSameFolder) {
  const std::string other = Folder + EditionFileName(OtherYear);
  host::PutFile(other, "program");
  Run("1.1." + Year(OtherYear) + " @77");
  EXPECT_TRUE(host::Boxes().empty());
  ASSERT_EQ(host::Processes().size(), 1u);
  EXPECT_EQ(host::Processes()[0].program, other);
  EXPECT_EQ(host::Processes()[0].commandLine, "\"" + other + "\" 1.1." + Year(OtherYear) + " @77");
}

TEST_F(EditionRun, TheWebPageOfferNamesItsYear) {
  host::AnswerBoxes({os::IdNo});
  Run("1.1.2003");  // no DV3.EXE
  ASSERT_EQ(host::Boxes().size(), 2u);
  EXPECT_EQ(host::Boxes()[0].caption, "Orvola " + Year(EditionYear));
  EXPECT_EQ(host::Boxes()[0].text.rfind("Tato verze programu obsahuje pouze texty pro rok " +
                                            Year(EditionYear) + ". ",
                                        0),
            0u)
      << host::Boxes()[0].text;
  EXPECT_EQ(host::Boxes()[1].text, "Denne");
}

TEST_F(EditionRun, TheInvalidParameterBoxNamesItsYear) {
  Run("x");
  ASSERT_EQ(host::Boxes().size(), 1u);
  EXPECT_EQ(host::Boxes()[0].caption, "Orvola " + Year(EditionYear));
}

}  // namespace
