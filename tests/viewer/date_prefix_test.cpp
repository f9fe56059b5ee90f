/*
 * Checks the parsers that take a date or a weekday abbreviation off the front of a reminder line
 * and leave the rest of the text in place. ParseDatePrefix reads day, month and year with
 * ReadLeadingNumber, keeps the passed month and year where the text gives none, and sets the day
 * to 255 when there is no day. ReadLeadingNumber returns 255 and leaves the text alone for 255 or
 * more digits. ParseWeekdayPrefix returns 0 for Sunday through 6 for Saturday, or 255.
 */
#include "date_prefix.h"

#include <gtest/gtest.h>

#include "viewer_state.h"

namespace {

// The displayed date the defaults come from: 5 March 2002.
class DatePrefix : public ::testing::Test {
 protected:
  // Resets the global viewer state so that each test starts from the same displayed date, whatever
  // an earlier test left in it.
  void SetUp() override {
    Viewer = ViewerState();
    Viewer.year = 2002;
    Viewer.month = 3;
    Viewer.day = 5;
  }
};

struct DateCase {
  std::string text;
  std::uint16_t day, month, year;
  std::string rest;
};

TEST_F(DatePrefix, DayMonthAndYear) {
  // Two-digit years land in 2000 to 2090 or in 1991 to 1999 (90 gives 2090, 91 gives 1991). Day
  // 280 becomes 24 and day 256 becomes 0, so the day is kept modulo 256. A month or year that
  // comes out as 255 counts as missing and keeps its default. Ranges are not checked, so 40.13.
  // passes.
  const DateCase cases[] = {
      {"24.12.2002 Text", 24, 12, 2002, "Text"},
      {"24. 12. 2002 Text", 24, 12, 2002, "Text"},
      {"24 12 2002 Text", 24, 12, 2002, "Text"},
      {"24.12.2002Text", 24, 12, 2002, "Text"},
      {"24.12. Text", 24, 12, 2002, "Text"},
      {"24 Text", 24, 3, 2002, "Text"},
      {"Text", 255, 3, 2002, "Text"},
      {"", 255, 3, 2002, ""},
      {"24-12-2002", 24, 3, 2002, "-12-2002"},
      {"24/12", 24, 3, 2002, "/12"},
      {"24,12", 24, 3, 2002, ",12"},
      {"24\t12", 24, 3, 2002, "\t12"},
      {"24.12.02", 24, 12, 2002, ""},
      {"24.12.0", 24, 12, 2000, ""},
      {"24.12.90", 24, 12, 2090, ""},
      {"24.12.91", 24, 12, 1991, ""},
      {"24.12.99", 24, 12, 1999, ""},
      {"24.12.100", 24, 12, 100, ""},
      {"24.12.", 24, 12, 2002, "."},
      {"7 ", 7, 3, 2002, " "},
      {"280.1.", 24, 1, 2002, "."},
      {"256.1.", 0, 1, 2002, "."},
      {"255.1.", 255, 1, 2002, "."},
      {"511.1.", 255, 1, 2002, "."},
      {"24.255.", 24, 3, 2002, "."},
      {"24.511.", 24, 3, 2002, "."},
      {"24.12.255 x", 24, 12, 2002, "x"},
      {"1.1.65536 x", 1, 1, 2000, "x"},  // 65536 is 0 in 16 bits
      {"40.13.2002", 40, 13, 2002, ""},
      {"1..  . 2", 1, 2, 2002, ""},
  };
  for (const DateCase& c : cases) {
    std::string text = c.text;
    // The day starts at 1 rather than at a default, because the cases without a day expect 255, so
    // the parse writes the day itself.
    std::uint16_t day = 1, month = Viewer.month, year = Viewer.year;
    ParseDatePrefix(text, day, month, year);
    EXPECT_EQ(day, c.day) << c.text;
    EXPECT_EQ(month, c.month) << c.text;
    EXPECT_EQ(year, c.year) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

TEST_F(DatePrefix, DefaultsAreTheDisplayedDateWhenTheCallBegins) {
  // the command line passes the displayed date's own fields as defaults and
  // results
  std::string text = "24";
  ParseDatePrefix(text, Viewer.day, Viewer.month, Viewer.year);
  EXPECT_EQ(Viewer.day, 24);
  EXPECT_EQ(Viewer.month, 3);
  EXPECT_EQ(Viewer.year, 2002);
}

TEST_F(DatePrefix, LongNumbers) {
  // 254 digits are still a number (taken modulo 65536); 255 are none
  std::string text = std::string(253, '0') + "7 x";
  // 253 zeros and a 7 make 254 digits, read as 7, and the blank after them is removed as well.
  EXPECT_EQ(ReadLeadingNumber(text), 7);
  EXPECT_EQ(text, "x");
  const std::string digits255 = std::string(255, '1') + " x";
  text = digits255;
  EXPECT_EQ(ReadLeadingNumber(text), 255);
  EXPECT_EQ(text, digits255);
  const std::string digits300 = std::string(300, '9');
  text = digits300;
  EXPECT_EQ(ReadLeadingNumber(text), 255);
  EXPECT_EQ(text, digits300);
  std::uint16_t day, month = Viewer.month, year = Viewer.year;
  text = digits255;
  ParseDatePrefix(text, day, month, year);
  EXPECT_EQ(day, 255);
  EXPECT_EQ(text, digits255);

  text = "65535";
  EXPECT_EQ(ReadLeadingNumber(text), 65535);
  text = "65536";
  EXPECT_EQ(ReadLeadingNumber(text), 0);
  text = "123";
  EXPECT_EQ(ReadLeadingNumber(text), 123);
  EXPECT_EQ(text, "");
}

TEST_F(DatePrefix, BlanksAndDotsAfterANumberMayRunPastTheFirst255Characters) {
  std::string text = "1" + std::string(300, ' ') + ". x";
  EXPECT_EQ(ReadLeadingNumber(text), 1);
  EXPECT_EQ(text, "x");
  // Of a run of 300 dots one is left, just as 24.12. keeps its last dot when nothing follows it.
  text = "1" + std::string(300, '.');
  EXPECT_EQ(ReadLeadingNumber(text), 1);
  EXPECT_EQ(text, ".");
}

struct WeekdayCase {
  std::string text;
  int weekday;
  std::string rest;
};

TEST(WeekdayPrefix, AbbreviationsAndWhatTheyFind) {
  // An abbreviation in any letter case counts only when a blank or the end of the text follows it,
  // and only one blank is removed. Accented letters and longer words give 255 and leave the text
  // untouched.
  const WeekdayCase cases[] = {
      {"po text", 1, "text"},
      {"Po text", 1, "text"},
      {"PO text", 1, "text"},
      {"Po  text", 1, " text"},
      {"Ne", 0, ""},
      {"pa", 5, ""},
      {"so x", 6, "x"},
      {"ct x", 4, "x"},
      {"ST", 3, ""},
      {"ut", 2, ""},
      {"Pond\xEC" "l\xED", 255, "Pond\xEC" "l\xED"},  // "Pondělí": PON is no abbreviation
      {"Po:", 255, "Po:"},
      {"P\xE1 x", 255, "P\xE1 x"},  // "Pá" with its accent
      {"\xDAt x", 255, "\xDAt x"},  // "Út"
      {"", 255, ""},
      {"Text", 255, "Text"},
      // three characters across two abbreviations count for the first
      {"E Pxx", 0, "xx"},
      {"O Uxx", 1, "xx"},
      {"T Sxx", 2, "xx"},
      {"T Cxx", 3, "xx"},
      {"T Pxx", 4, "xx"},
      {"A Sxx", 5, "xx"},
      {"a sraz", 5, "raz"},
      {"P", 1, ""},
      {"E", 0, ""},
      {"T", 2, ""},
  };
  for (const WeekdayCase& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(ParseWeekdayPrefix(text), c.weekday) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

}  // namespace
