// The simulated desktop: message boxes recorded and answered as scripted
// (or drawn on the terminal), the desktop window, and shell calls.
#include <cstring>
#include <deque>

#include "host.h"
#include "host_internal.h"
#include "os.h"

namespace {

// One desktop for the whole process, read and changed by the seam calls below; ResetBoxes replaces
// it whole, clearing the boxes, the answer queue and the desktop window.
struct Desktop {
  os::Window desktopWindow = 0;
  std::vector<host::Box> boxes;
  std::deque<int> answers;
  std::vector<host::ShellCall> shellCalls;
  std::intptr_t shellResult = 42;
};

Desktop& Desk() {
  static Desktop desktop;
  return desktop;
}

// The answer when nothing else gives one: Yes/No buttons answer No when the second button is the
// default (bits 0x300 equal 0x100) and Yes otherwise; any other buttons answer OK.
int DefaultAnswer(unsigned type) {
  const unsigned buttons = type & 0x0F;
  const bool second = (type & 0x300) == 0x100;
  if (buttons == os::MbYesNo) return second ? os::IdNo : os::IdYes;
  return os::IdOk;
}

}  // namespace

namespace host {

// ---- What the other parts use ------------------------------------------------

void ResetBoxes() { Desk() = Desktop(); }

// ---- Control -------------------------------------------------------------------

void SetDesktopWindow(os::Window window) { Desk().desktopWindow = window; }
const std::vector<Box>& Boxes() { return Desk().boxes; }

// Replaces the queue rather than adding to it; boxes shown after it runs out get their default
// answer.
void AnswerBoxes(const std::vector<int>& answers) {
  Desk().answers.assign(answers.begin(), answers.end());
}

const std::vector<ShellCall>& ShellCalls() { return Desk().shellCalls; }
void SetShellExecuteResult(std::intptr_t result) { Desk().shellResult = result; }

}  // namespace host

// ---- The seam ------------------------------------------------------------------

namespace os {

int MessageBoxA(Window owner, const std::string& text, const std::string& caption,
                unsigned type) {
  if (host::FailsNow("MessageBoxA", host::ErrorNotEnoughMemory)) return 0;
  Desktop& desk = Desk();
  host::Box box{owner, text.c_str(), caption.c_str(), type, DefaultAnswer(type)};
  // The user answers on the terminal, and the scripted queue is left untouched.
  if (host::OnTerminal()) {
    box.answer = host::ShowOnTerminal(box.text, box.caption, type, box.answer);
  } else if (!desk.answers.empty()) {
    box.answer = desk.answers.front();
    desk.answers.pop_front();
  }
  // Terminal boxes are recorded too, but a box whose call failed is not.
  desk.boxes.push_back(box);
  return box.answer;
}

Window FindWindowA(const char* className) {
  if (host::FailsNow("FindWindowA", host::ErrorNotEnoughMemory)) return 0;
  // Only the class name Progman finds anything, and it is 0 until SetDesktopWindow gives a window.
  return std::strcmp(className, "Progman") == 0 ? Desk().desktopWindow : 0;
}

std::intptr_t ShellExecuteA(Window owner, const std::string& file, int show) {
  if (host::FailsNow("ShellExecuteA", host::ErrorAccessDenied)) return 5;  // SE_ERR_ACCESSDENIED
  Desktop& desk = Desk();
  desk.shellCalls.push_back(host::ShellCall{owner, file, show});
  if (host::OnTerminal()) return host::OpenOnTerminal(file);
  return desk.shellResult;
}

}  // namespace os
