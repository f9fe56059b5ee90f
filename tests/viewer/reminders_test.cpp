/*
 * Runs ShowReminders against a DIAR.TXT placed in the sandboxed Documents folder and checks the
 * message boxes it produces. The fixture sets the global Viewer to a fixed displayed date and
 * weekday. Show writes the file's bytes, calls ShowReminders and returns only the boxes that this
 * call added, so one test can try many files. The cases cover which lines become reminders and
 * under which caption, and how line ends, Ctrl-Z and NUL bytes end the text. They also cover
 * reading in 64 KiB blocks, read errors, and when a file is read as UTF-8 or byte for byte as
 * Windows-1250.
 */
#include "reminders.h"

#include <gtest/gtest.h>

#include "os.h"
#include "sandbox.h"
#include "viewer_state.h"

namespace {

// The viewer is expected to find the file here, in the start folder set in SetUp; the last test
// shows that the case of the name does not matter.
const char ReminderFile[] = "C:\\Users\\Jan\\Documents\\DIAR.TXT";

// Tuesday 5 March 2002, the displayed date from the clock; boxes owned by
// window 0x1234.
class Reminders : public Sandbox {
 protected:
  void SetUp() override {
    Sandbox::SetUp();
    host::StartIn("C:\\Users\\Jan\\Documents");
    // A fresh ViewerState first, so that no field set by an earlier test carries into this one.
    Viewer = ViewerState();
    Viewer.year = 2002;
    Viewer.month = 3;
    Viewer.day = 5;
    // Weekdays count from Sunday as 0, as the WeekdayNames test below shows, so 2 is Tuesday, the
    // clock's day in these tests.
    Viewer.todayWeekday = 2;
    Viewer.ownerWindow = 0x1234;
  }

  // The boxes that a reminder file of these bytes shows.
  std::vector<host::Box> Show(const std::string& bytes) {
    // Counting the boxes before the call is needed because host::Boxes keeps every box of the
    // test, not only this call's.
    host::PutFile(ReminderFile, bytes);
    const std::size_t before = host::Boxes().size();
    ShowReminders();
    return std::vector<host::Box>(host::Boxes().begin() + before, host::Boxes().end());
  }

  // Keeps only the texts, in the order shown, for tests that check which lines came through rather
  // than their captions.
  static std::vector<std::string> Messages(const std::vector<host::Box>& boxes) {
    std::vector<std::string> messages;
    for (const host::Box& box : boxes) messages.push_back(box.text);
    return messages;
  }
};

// With shown false the line must add no box and the other fields go unused; the UTF-8 strings are
// turned into Windows-1250 bytes with Cp before writing and comparing.
struct LineCase {
  std::string line;     // UTF-8
  bool shown;
  std::string caption;  // UTF-8
  std::string message;  // UTF-8
};

// Each line is written alone, with CR LF, against Tuesday 5 March 2002. The "02" of "5.3.02"
// counts as 2002, while "5.3.1902" does not match. A weekday line is checked only by its weekday:
// "UT 6.3." shows and "PO 5.3." does not. A bare "5.3." splits into "5.3" and ".". A leading
// number that is no day, such as 255 or 511, is dropped, and the rest goes under the plain
// caption.
TEST_F(Reminders, KindsOfLines) {
  // The caption of lines that are neither dated nor a weekday; "Út" lands here because of its
  // accent, and so does a leading tab, which is kept in the message.
  const std::string plain = "[uzel na kapesníku]";
  const LineCase cases[] = {
      {"", false, "", ""},
      {"     ", false, "", ""},
      {";5.3. Text", false, "", ""},
      {"   ; Text", false, "", ""},
      {"5.3.2002 Text", true, "5.3.2002 ", "Text"},
      {"5.3. Text", true, "5.3. ", "Text"},
      {"5 Text", true, "5 ", "Text"},
      {"   5.3. Text", true, "5.3. ", "Text"},
      {"05.03.2002 Text", true, "05.03.2002 ", "Text"},
      {"5.3.2003 Text", false, "", ""},
      {"6.3. Text", false, "", ""},
      {"5.4. Text", false, "", ""},
      {"5.3.02 Text", true, "5.3.02 ", "Text"},
      {"5.3.1902 Text", false, "", ""},
      {"5.3.", true, "5.3", "."},
      {"5.3.2002", true, "5.3.2002", ""},
      {"UT Text", true, "Úterý", "Text"},
      {"ut Text", true, "Úterý", "Text"},
      {"UT", true, "Úterý", ""},
      {"UT 5.3. Text", true, "Úterý", "5.3. Text"},
      {"UT 6.3. Text", true, "Úterý", "6.3. Text"},
      {"PO Text", false, "", ""},
      {"PO 5.3. Text", false, "", ""},
      {"a sraz", false, "", ""},
      {"Út Text", true, plain, "Út Text"},
      {"Text", true, plain, "Text"},
      {"\tText", true, plain, "\tText"},
      {"255 Text", true, plain, "Text"},
      {"511.3. Text", true, plain, "Text"},
      {"Schůzka v 10 hodin", true, plain, "Schůzka v 10 hodin"},
      {"-5.3. Text", true, plain, "-5.3. Text"},
  };
  // Every shown box must be a plain OK box owned by the window set in SetUp.
  for (const LineCase& c : cases) {
    const std::vector<host::Box> boxes = Show(Cp(c.line) + "\r\n");
    if (!c.shown) {
      EXPECT_TRUE(boxes.empty()) << c.line;
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u) << c.line;
    EXPECT_EQ(boxes[0].caption, Cp(c.caption)) << c.line;
    EXPECT_EQ(boxes[0].text, Cp(c.message)) << c.line;
    EXPECT_EQ(boxes[0].type, os::MbOk) << c.line;
    EXPECT_EQ(boxes[0].owner, 0x1234u) << c.line;
  }
}

// All seven weekday lines sit in one file, so each day must pick exactly one line; this also fixes
// WeekdayNames in the same order, with Sunday first.
TEST_F(Reminders, WeekdayNamesAreTheCaptionsOfTheirDays) {
  const char* lines[] = {"NE a", "PO a", "UT a", "ST a", "CT a", "PA a", "SO a"};
  const char* names[] = {"Neděle", "Pondělí", "Úterý", "Středa", "Čtvrtek", "Pátek", "Sobota"};
  std::string file;
  for (const char* line : lines) file += std::string(line) + "\n";
  for (std::uint16_t weekday = 0; weekday < 7; ++weekday) {
    Viewer.todayWeekday = weekday;
    const std::vector<host::Box> boxes = Show(file);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, Cp(names[weekday]));
    EXPECT_EQ(std::string(WeekdayNames[weekday]), Cp(names[weekday]));
  }
  // "a s…" finds "A S" inside the abbreviations: a Friday line
  Viewer.todayWeekday = 5;
  const std::vector<host::Box> friday = Show("a sraz\n");
  ASSERT_EQ(friday.size(), 1u);
  EXPECT_EQ(friday[0].caption, Cp("Pátek"));
  // The match uses up the three characters "a s", so "a sraz" leaves "raz" as the message.
  EXPECT_EQ(friday[0].text, "raz");
}

TEST_F(Reminders, WeekdayLinesFollowTheClockWhileDateLinesFollowTheDisplayedDate) {
  // 26 December 2002 (a Thursday) named on the command line on a Tuesday
  Viewer.day = 26;
  Viewer.month = 12;
  const std::vector<host::Box> boxes =
      Show("26.12. Vanoce\r\n5.3. Dnes\r\nUT Utery\r\nCT Ctvrtek\r\n");
  // The date lines follow the displayed 26.12., and the weekday lines follow the clock's Tuesday:
  // 5.3. and CT are dropped.
  EXPECT_EQ(Messages(boxes), (std::vector<std::string>{"Vanoce", "Utery"}));
}

// (One-letter lines would be weekday lines: "a" finds the A of "PA".)
TEST_F(Reminders, LineEnds) {
  // CR LF, LF and a lone CR each end a line, and a last line without a line end still counts.
  EXPECT_EQ(Messages(Show("x1\r\nx2\nx3\rx4")), (std::vector<std::string>{"x1", "x2", "x3", "x4"}));
  // Line ends in a row make empty lines, and these give no box: LF, then CR LF, then CR, then x2
  // with CR and CR LF.
  EXPECT_EQ(Messages(Show("x1\n\r\n\rx2\r\r\n")), (std::vector<std::string>{"x1", "x2"}));
  // A file of line ends alone, or an empty file, shows nothing.
  EXPECT_EQ(Messages(Show("\r\n\n")), std::vector<std::string>{});
  EXPECT_EQ(Messages(Show("")), std::vector<std::string>{});
}

TEST_F(Reminders, CtrlZAtTheStartOfALineEndsTheFile) {
  // Ctrl-Z as the first byte of a line stops the reading: even the complete lines after it are not
  // shown.
  EXPECT_EQ(Messages(Show("x1\r\n\x1A" "x2\r\nx3")), std::vector<std::string>{"x1"});
  EXPECT_EQ(Messages(Show("x1\n\x1A")), std::vector<std::string>{"x1"});
  // a lone CR before the Ctrl-Z ends the line; the Ctrl-Z starts the next
  EXPECT_EQ(Messages(Show("x1\r\x1A" "x2")), std::vector<std::string>{"x1"});
  // As the first byte of the file it hides everything.
  EXPECT_EQ(Messages(Show("\x1A" "x1\r\nx2")), std::vector<std::string>{});
  // anywhere else it is a character of its line
  EXPECT_EQ(Messages(Show("x1\x1A" "x2\r\n  \x1A\r\nx3")),
            (std::vector<std::string>{"x1\x1A" "x2", "\x1A", "x3"}));
}

// A 100,000-character line and a 10 MiB line each come through as one box; the 6.3. line after the
// huge one is dropped by its date.
TEST_F(Reminders, LongLinesAreShownWhole) {
  const std::string line(100000, 'x');
  const std::string huge(10 * 1024 * 1024, 'z');
  const std::vector<host::Box> boxes =
      Show("5.3. " + line + "\r\n" + std::string(1000, 'y') + "\n" + huge + "\n6.3. " + huge);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].caption, "5.3. ");
  EXPECT_EQ(boxes[0].text, line);
  EXPECT_EQ(boxes[1].text, std::string(1000, 'y'));
  EXPECT_EQ(boxes[2].text, huge);
}

TEST_F(Reminders, LineEndsAcrossTheBlocksOfReading) {
  // a CR LF split between two reads is one line end
  const std::string first(64 * 1024 - 1, 'a');
  // 64 KiB minus one 'a' puts the CR as the last byte of the first 64 KiB block and the LF first
  // in the next.
  EXPECT_EQ(Messages(Show(first + "\r\nb")), (std::vector<std::string>{first, "b"}));
  // The CR at the block's end ends the line, so the Ctrl-Z first in the next block starts a line
  // and ends the file.
  EXPECT_EQ(Messages(Show(first + "\r\x1A" "b")), std::vector<std::string>{first});
  const std::string exact(64 * 1024, 'a');
  // With exactly 64 KiB of 'a', the Ctrl-Z opens the second block but sits inside the line, so it
  // stays part of it.
  EXPECT_EQ(Messages(Show(exact + "\x1A")), std::vector<std::string>{exact + "\x1A"});
  // Here an LF opens the second block and ends the line, so the Ctrl-Z after it starts a line and
  // ends the file.
  EXPECT_EQ(Messages(Show(exact + "\n\x1A")), std::vector<std::string>{exact});
}

// The file is 16,384 bytes, each round of all 256 values shifted by one. However it splits into
// lines, every box text must occur somewhere in the file.
TEST_F(Reminders, BinaryJunk) {
  // every byte value, over and over: each box shows a piece of the file
  std::string junk;
  for (int round = 0; round < 64; ++round)
    for (int b = 0; b < 256; ++b) junk += static_cast<char>((b * 7 + round) % 256);
  const std::vector<host::Box> boxes = Show(junk);
  EXPECT_FALSE(boxes.empty());
  for (const host::Box& box : boxes) EXPECT_NE(junk.find(box.text), std::string::npos);
}

TEST_F(Reminders, ANulByteEndsWhatTheBoxShows) {
  // The length 13 keeps the NUL inside the bytes: the box text stops at it, and "hidden" makes no
  // box of its own.
  const std::vector<host::Box> boxes = Show(std::string("Text\0hidden\r\n", 13));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Text");
}

TEST_F(Reminders, NoFileOrALockedFileShowsNothing) {
  ShowReminders();
  EXPECT_TRUE(host::Boxes().empty());

  // The no-file case above is followed by one file and two other handles on it.
  host::PutFile(ReminderFile, "Text\r\n");
  // another program writes the file
  const os::Handle writer = os::CreateFileA(ReminderFile, os::GenericWrite,
                                            os::FileShareRead | os::FileShareWrite,
                                            os::OpenExisting, os::FileAttributeNormal);
  // This handle asks to write and itself shares read and write, yet the viewer must show nothing
  // while it is open.
  ASSERT_NE(writer, os::InvalidHandle);
  ShowReminders();
  EXPECT_TRUE(host::Boxes().empty());
  os::CloseHandle(writer);

  // another program only reads it
  const os::Handle reader = os::CreateFileA(ReminderFile, os::GenericRead, os::FileShareRead,
                                            os::OpenExisting, os::FileAttributeNormal);
  // A handle that only reads and shares reading must still leave the file readable by the viewer.
  ASSERT_NE(reader, os::InvalidHandle);
  ShowReminders();
  EXPECT_EQ(host::Boxes().size(), 1u);
  os::CloseHandle(reader);
}

TEST_F(Reminders, AReadErrorEndsTheReading) {
  // the first block reads, the second fails: what followed is not shown
  std::string file = "Prvni\r\n";
  while (file.size() < 70000) file += "; vypln\r\n";
  file += "Druhy\r\n";
  host::PutFile(ReminderFile, file);
  // Reads fail once 64 KiB have been read; the filler comment lines push the file past 70,000
  // bytes, so "Druhy" lies beyond that point.
  host::FailReadsAfter(ReminderFile, 64 * 1024);
  ShowReminders();
  EXPECT_EQ(Messages(host::Boxes()), std::vector<std::string>{"Prvni"});
}

// Today's editors save UTF-8, with or without the byte-order mark.
const char Mark[] = "\xEF\xBB\xBF";

// Each file is shown three times: as Windows-1250 bytes made with Cp, as UTF-8, and as UTF-8 after
// the mark; captions and texts must match the first run box for box. The third file uses lone CRs
// and a Ctrl-Z at a line start, so "5.3. skryto" stays hidden in all three.
TEST_F(Reminders, TheSameRemindersInWindows1250AndInUtf8GiveTheSameBoxes) {
  const std::string files[] = {
      "5.3. Štědrý den v březnu\r\nUT Úterní porada – sál č. 2\r\n; komentář\r\n"
      "Každý den: čaj\r\n6.3. Zítra\r\n5.3.2002 Přednáška „Ďáblík“\r\n",
      "UT Žluťoučký kůň\nPO Pondělí\n5 Nájem 5 000 €\nŘÍJEN ŠÍPEK Ý\n",
      "Čaj o páté\r5.3.02 Ř\r\x1A" "5.3. skryto",
  };
  for (const std::string& utf8 : files) {
    const std::vector<host::Box> windows1250 = Show(Cp(utf8));
    ASSERT_FALSE(windows1250.empty());
    for (const std::string& bytes : {utf8, Mark + utf8}) {
      const std::vector<host::Box> boxes = Show(bytes);
      ASSERT_EQ(boxes.size(), windows1250.size()) << bytes;
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].caption, windows1250[i].caption) << bytes;
        EXPECT_EQ(boxes[i].text, windows1250[i].text) << bytes;
      }
    }
  }
}

// Without the mark, a file is taken as UTF-8 only if all of it is valid UTF-8. Any fault makes the
// whole file come through byte for byte: a sequence cut short, overlong, a surrogate, beyond
// U+10FFFF, or a lone continuation byte. Characters that Windows-1250 lacks become one question
// mark each.
TEST_F(Reminders, WhatIsReadAsUtf8AndWhatByteForByte) {
  struct Case {
    std::string bytes;    // the file
    std::string message;  // of its one box
  };
  const std::string plain = Cp("Příliš žluťoučký kůň");
  const Case cases[] = {
      // characters that Windows-1250 lacks
      {"\xC4\x8C" "aj \xE2\x98\x95 a \xF0\x9F\x98\x80\r\n", Cp("Čaj ? a ?")},
      {"x \xC2\x80\xC2\x9F \xC3\xBF \xEF\xBB\xBF \xE2\x82\xAC\n", "x ?? ? ? \x80"},
      {"x \xC2\xA0\xCB\x87\xCB\x9D\xE2\x84\xA2\n", "x \xA0\xA1\xBD\x99"},
      // not UTF-8: byte for byte
      {plain + "\r\n", plain},
      {"Caj \xC4\x8C\xC4", "Caj \xC4\x8C\xC4"},                  // cut short at the end
      {"x \xC0\xAF \xC4\x8C", "x \xC0\xAF \xC4\x8C"},            // overlong
      {"x \xED\xA0\x80 \xC4\x8C", "x \xED\xA0\x80 \xC4\x8C"},    // surrogate
      {"x \xF4\x90\x80\x80 \xC4\x8C", "x \xF4\x90\x80\x80 \xC4\x8C"},  // beyond U+10FFFF
      {"x \xC4\x8C \x80", "x \xC4\x8C \x80"},                    // lone continuation byte
      {"Jen ASCII\r\n", "Jen ASCII"},
      // the mark makes it UTF-8; bytes that begin no character stay as they are
      {Mark + std::string("\xC4\x8C" "aj \xE8" "aj\r\n"), Cp("Čaj čaj")},
      {Mark + std::string("5.3.") , "."},
  };
  for (const Case& c : cases) {
    const std::vector<host::Box> boxes = Show(c.bytes);
    ASSERT_EQ(boxes.size(), 1u) << c.bytes;
    EXPECT_EQ(boxes[0].text, c.message) << c.bytes;
  }
  // The mark is not part of the first line: a mark alone gives nothing, and a following Ctrl-Z or
  // ";" acts at a line start. "5.3." after the mark is therefore a date line, split into "5.3" and
  // ".".
  EXPECT_TRUE(Show(Mark).empty());
  EXPECT_TRUE(Show(Mark + std::string("\x1A" "Text")).empty());
  EXPECT_TRUE(Show(Mark + std::string("; Text")).empty());
}

// The leading "x" makes the line a plain reminder. It then holds every byte from the blank upward
// that Cp1250Character maps to something other than U+FFFD. Each byte must survive Cp1250ToUtf8
// and the viewer's way back, with the mark and without it.
TEST_F(Reminders, EveryCharacterOfWindows1250ComesThroughUtf8) {
  std::string all = "x";
  for (int b = 0x20; b < 0x100; ++b)
    if (Cp1250Character(static_cast<unsigned char>(b)) != 0xFFFD) all += static_cast<char>(b);
  for (const std::string& bytes : {Cp1250ToUtf8(all), Mark + Cp1250ToUtf8(all)}) {
    const std::vector<host::Box> boxes = Show(bytes);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, all);
  }
}

TEST_F(Reminders, Utf8AcrossTheBlocksOfReading) {
  // a character cut by the end of a block, in a line and in a file longer
  // than a block; a fault at the file's very end makes all of it 1250
  for (std::size_t fill = 64 * 1024 - 4; fill <= 64 * 1024; ++fill) {
    // The "x" and fill−1 'a' put the first two-byte character at offset fill; as fill runs from
    // 65532 to 65536, the 64 KiB block end falls before, inside or between the two characters,
    // three bytes later with the mark.
    const std::string line = "x" + std::string(fill - 1, 'a') + "\xC5\xBD\xC4\x8F" "b";
    for (const std::string& start : {std::string(), std::string(Mark)}) {
      const std::vector<host::Box> boxes = Show(start + line + "\r\n\xC5\x99\r\n");
      ASSERT_EQ(boxes.size(), 2u);
      EXPECT_EQ(boxes[0].text, "x" + std::string(fill - 1, 'a') + Cp("Žď") + "b");
      EXPECT_EQ(boxes[1].text, Cp("ř"));
    }
  }
  // Each line is "Čaj" in UTF-8 plus CR LF, 6 bytes, repeated past 200,000 bytes across several
  // blocks; the box count is the byte count divided by 6.
  std::string lines;
  while (lines.size() < 200000) lines += "\xC4\x8C" "aj\r\n";
  const std::vector<host::Box> utf8 = Show(lines);
  EXPECT_EQ(utf8.size(), lines.size() / 6);
  EXPECT_EQ(utf8.back().text, Cp("Čaj"));
  // One byte, 0xE8, after the last line, far past the first block, turns the whole file byte for
  // byte: even the first box keeps its two raw bytes.
  const std::vector<host::Box> bytes = Show(lines + "\xE8");
  ASSERT_EQ(bytes.size(), lines.size() / 6 + 1);
  EXPECT_EQ(bytes.front().text, "\xC4\x8C" "aj");
  EXPECT_EQ(bytes.back().text, "\xE8");
}

// As AReadErrorEndsTheReading, but after the mark and with a UTF-8 first line, which must still
// come through converted.
TEST_F(Reminders, AReadErrorEndsTheReadingOfAUtf8File) {
  std::string file = Mark + Cp1250ToUtf8(Cp("První\r\n"));
  while (file.size() < 70000) file += "; vypln\r\n";
  file += "Druhy\r\n";
  host::PutFile(ReminderFile, file);
  host::FailReadsAfter(ReminderFile, 64 * 1024);
  ShowReminders();
  EXPECT_EQ(Messages(host::Boxes()), std::vector<std::string>{Cp("První")});
}

// Boxes come in file order, with a comment line and a day-6 line skipped between them.
TEST_F(Reminders, SeveralRemindersInFileOrder) {
  EXPECT_EQ(Messages(Show("5.3. jedna\r\n; ne\r\ndva\r\nUT tri\r\n5 ctyri\r\n6 ne\r\n")),
            (std::vector<std::string>{"jedna", "dva", "tri", "ctyri"}));
}

// Only a lower-case name is in the folder; one box shows that the viewer found it.
TEST_F(Reminders, TheFileIsFoundWhateverTheCaseOfItsName) {
  host::PutFile("C:\\Users\\Jan\\Documents\\diar.txt", "Text\r\n");
  ShowReminders();
  EXPECT_EQ(host::Boxes().size(), 1u);
}

}  // namespace
