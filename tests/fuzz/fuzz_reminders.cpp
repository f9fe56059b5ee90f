// A whole reminder file of any bytes: every box shows a piece of the file
// (of its characters in Windows-1250, when it is read as UTF-8, converted
// here in one piece while the viewer converts block by block) under one of
// the captions a reminder can have, no more boxes than lines, and the file
// is closed again.  The first bytes choose the displayed date and today's
// weekday.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "host.h"
#include "reminders.h"
#include "utf8.h"
#include "viewer_state.h"

namespace {

bool IsDatePrefix(const std::string& caption) {
  return !caption.empty() && caption.find_first_not_of("0123456789 .") == std::string::npos &&
         caption[0] >= '0' && caption[0] <= '9';
}

// What the reminders are read from: the file, or its characters in
// Windows-1250 when it begins with the UTF-8 mark or is all valid UTF-8
// beyond ASCII.
std::string ReadAs(const std::string& file) {
  const char* begin = file.data();
  const char* const end = begin + file.size();
  bool utf8 = BeginsWithUtf8Mark(begin, end);
  if (utf8) {
    begin += 3;
  } else {
    Utf8Check check;
    CheckUtf8(check, begin, end);
    FinishUtf8Check(check);
    utf8 = check.valid && check.beyondAscii;
  }
  if (!utf8) return file;
  std::string text(static_cast<std::size_t>(end - begin), '\0');
  std::size_t used = 0;
  text.resize(Utf8ToWindows1250(begin, end, true, &text[0], used));
  Check(used == static_cast<std::size_t>(end - begin));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  host::Reset(SandboxRoot());
  Viewer = ViewerState();
  Viewer.year = 2002;
  Viewer.day = static_cast<std::uint16_t>(data[0] % 33);
  Viewer.month = static_cast<std::uint16_t>(data[1] % 14);
  Viewer.todayWeekday = static_cast<std::uint16_t>(data[2] % 7);
  const std::string file(reinterpret_cast<const char*>(data) + 3, size - 3);
  host::PutFile("C:\\DIAR.TXT", file);
  ShowReminders();
  const std::string text = ReadAs(file);

  std::size_t lines = 1;
  for (char c : text) lines += c == '\r' || c == '\n';
  Check(host::Boxes().size() <= lines);
  Check(host::OpenHandleCount() == 0);
  for (const host::Box& box : host::Boxes()) {
    Check(text.find(box.text) != std::string::npos);
    Check(box.caption == WeekdayNames[Viewer.todayWeekday] ||
          box.caption == "[uzel na kapesn\xEDku]" ||
          (IsDatePrefix(box.caption) && text.find(box.caption + box.text) != std::string::npos));
  }
  return 0;
}
