#include "viewer_main.h"

#include <vector>

#include "command_line.h"
#include "daily_texts.h"
#include "date_prefix.h"
#include "edition.h"
#include "numbers.h"
#include "os.h"
#include "reminders.h"
#include "viewer_state.h"
#include "web_page.h"

ViewerState Viewer;

namespace {

// Texts of the viewer in Windows-1250.
const char EditionCaption[] = "Orvola " EDITION_YEAR_TEXT;
// "Neplatný parametr:  "
const char InvalidParameterText[] = "Neplatn\xFD parametr:  ";
// "Tato verze programu obsahuje pouze texty pro rok 2002. Podívejte se
// prosím na stránku <page> po aktuálnější verzi...\r\rMám zkusit stránku
// rovnou otevřít?"
const char OfferTextBeforePage[] =
    "Tato verze programu obsahuje pouze texty pro rok " EDITION_YEAR_TEXT
    ". Pod\xEDvejte se pros\xEDm na str\xE1nku ";
const char OfferTextAfterPage[] =
    " po aktu\xE1ln\xECj\x9A\xED verzi...\r\rM\xE1m zkusit str\xE1nku rovnou otev\xF8\xEDt?";
// "Webovou stránku programu se bohužel nepovedlo otevřít..."
const char PageFailedText[] =
    "Webovou str\xE1nku programu se bohu\x9E" "el nepovedlo otev\xF8\xEDt...";
const char TextCaptionPrefix[] = "Verdika ";
const char FirstTextSuffix[] = " SZ";
const char SecondTextSuffix[] = " NZ";

// The at most five characters after "@" that name the owner window.
constexpr std::size_t OwnerDigits = 5;

void ShowBox(const std::string& text, const std::string& caption, unsigned type) {
  os::MessageBoxA(Viewer.ownerWindow, text, caption, type);
}

void ShowInvalidParameter() {
  ShowBox(InvalidParameterText + Viewer.argumentText, EditionCaption, os::MbIconWarning);
}

// Fills Viewer.argumentText (the arguments joined by single blanks) and
// Viewer.ownerWindow: the window named after the first "@", else the shell's
// desktop.
void ReadArguments() {
  const std::vector<std::string> arguments = SplitArguments(os::GetCommandLineA());
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) Viewer.argumentText += ' ';
    Viewer.argumentText += arguments[i];
  }
  const std::size_t at = Viewer.argumentText.find('@');
  if (at != std::string::npos)
    Viewer.ownerWindow = ReadOwnerWindow(Viewer.argumentText.substr(at + 1, OwnerDigits));
  else
    Viewer.ownerWindow = static_cast<std::uint16_t>(os::FindWindowA("Progman") & 0xFFFF);
}

// Fills Viewer.year, .month, .day and .todayWeekday: today's date, replaced
// by a date at the front of Viewer.argumentText (a month or year it leaves
// out stays today's), and Viewer.dateCaption.  False when the arguments
// begin with no date.
bool ReadDate() {
  GetToday(Viewer.year, Viewer.month, Viewer.day, Viewer.todayWeekday);
  if (!Viewer.argumentText.empty()) {
    std::string text = Viewer.argumentText;
    ParseDatePrefix(text, Viewer.day, Viewer.month, Viewer.year);
    if (Viewer.day == NoValue) return false;
  }
  // the year only when the arguments named a date
  Viewer.dateCaption = NumberToText(Viewer.day) + "." + NumberToText(Viewer.month) + ".";
  if (!Viewer.argumentText.empty()) Viewer.dateCaption += NumberToText(Viewer.year);
  return true;
}

// The two texts of the displayed date, each in a box; reads Viewer's date,
// fills its texts.  False when the table has no slot for the date, which is
// then no date at all.
bool ShowDailyTexts() {
  if (!HasDailyTextSlot(Viewer.month, Viewer.day)) return false;
  LookUpDailyTexts();
  ShowBox(Viewer.firstText, TextCaptionPrefix + Viewer.dateCaption + FirstTextSuffix, os::MbOk);
  ShowBox(Viewer.secondText, TextCaptionPrefix + Viewer.dateCaption + SecondTextSuffix, os::MbOk);
  return true;
}

// Asks whether to open the web page for a newer edition, and opens it.
void OfferWebPage() {
  const std::string offer = OfferTextBeforePage + std::string(WebPage) + OfferTextAfterPage;
  if (os::MessageBoxA(Viewer.ownerWindow, offer, EditionCaption,
                      os::MbYesNo | os::MbIconQuestion) == os::IdYes) {
    if (os::ShellExecuteA(0, DownloadPage, os::SwShowNormal) <= 32)
      ShowBox(PageFailedText, EditionCaption, os::MbIconWarning);
  }
}

}  // namespace

void ViewerMain() {
  Viewer = ViewerState();
  ReadArguments();
  if (!ReadDate()) {
    ShowInvalidParameter();
    return;
  }
  // this edition's year: the day's two texts, then the reminders
  if (Viewer.year == EditionYear) {
    if (!ShowDailyTexts()) {
      ShowInvalidParameter();
      return;
    }
    ShowReminders();
    return;
  }
  // another year: its own edition if there is one, else the web page offer
  // and the reminders
  if (LaunchEditionForYear()) return;
  OfferWebPage();
  ShowReminders();
}
