#include "removal.h"

#include <vector>

#include "ascii.h"
#include "calendar.h"
#include "file_contents.h"
#include "os.h"
#include "paths.h"
#include "product.h"
#include "registry.h"
#include "text_file.h"  // CtrlZ

namespace {

// "Nenalezen soubor <log>!"
const char LogMissingBefore[] = "Nenalezen soubor ";
const char LogMissingAfter[] = "!";
// "Odinstalace úspěšně dokončena."
const char SuccessText[] = "Odinstalace \xFAsp\xEC\x9An\xEC dokon\xE8" "ena.";
// "Odinstalace dokončena – některé soubory či složky však bohužel nebylo
// možno odstranit."
const char FailureText[] =
    "Odinstalace dokon\xE8" "ena \x96 n\xEC" "kter\xE9 soubory \xE8i slo\x9Eky v\x9A" "ak "
    "bohu\x9E" "el nebylo mo\x9Eno odstranit.";

// The time the starting process has to end before its files are deleted.
constexpr std::uint16_t StartingProcessGrace = 1000;

const char LocalMachine[] = "HKLM\\";
// A key below HKEY_LOCAL_MACHINE that the log may name: the product's own
// uninstall entry or a key below it, named without empty parts.  Another
// product's entry is not the log's to delete.
bool IsRemovableKey(const std::string& key) {
  const std::string own = std::string(UninstallKeys) + ProductName;
  if (key.size() < own.size() || !SameIgnoringAsciiCase(key.substr(0, own.size()), own))
    return false;
  const std::string below = key.substr(own.size());
  if (below.empty()) return true;
  return below.front() == '\\' && below.size() > 1 && below.back() != '\\' &&
         below.find("\\\\") == std::string::npos;
}

// The local date and time as one number of milliseconds.
std::int64_t ReadClock() {
  os::SystemTime now;
  os::GetLocalTime(now);
  return DaysFromCivil(now.wYear, now.wMonth, now.wDay) * MsPerDay +
         ((now.wHour * 60 + now.wMinute) * 60 + now.wSecond) * 1000LL + now.wMilliseconds;
}

// The log's lines in file order.  A line ends at CR, LF or CR LF and is
// kept whole: a path cut short would name another file.  The lines stop at
// the end of the bytes or before a line that begins with Ctrl-Z.  Bytes
// that a read error broke off end in a line that is dropped.
std::vector<std::string> LogLines(const std::string& bytes, bool whole) {
  std::vector<std::string> lines;
  std::string line;
  bool inLine = false;    // some byte of the current line has been read
  bool afterCr = false;   // an LF next belongs to the line end before
  for (const char c : bytes) {
    if (afterCr) {
      afterCr = false;
      if (c == '\n') continue;
    }
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      inLine = false;
      afterCr = c == '\r';
      continue;
    }
    if (!inLine && c == CtrlZ) return lines;
    line += c;
    inLine = true;
  }
  if (inLine && whole) lines.push_back(line);  // a last line without a line end
  return lines;
}

// Whether the log copy's bytes are those of the install log they were
// copied from (its beginning, when reading the copy broke off).
bool IsCopyOfInstalledLog(const std::string& bytes, bool whole) {
  std::string installed;
  if (!ReadWholeFile(InstallLogPath, installed))
    return false;
  return whole ? installed == bytes
               : installed.size() >= bytes.size() && installed.compare(0, bytes.size(), bytes) == 0;
}

// What acting on a line gave: what it names is gone; the line is refused
// for what it is (it names nothing the removal may act on, or nothing that
// is there), which another try would not change; or the system failed at
// it, which another try may mend.
enum class LineResult { Gone, Refused, Failed };

// Undoes what one line of the log names.
LineResult ActOnLogLine(const std::string& line) {
  // The system would read a path or key name only up to a NUL and act on
  // what stands before it, which the line does not name: such a line names
  // nothing.
  if (line.empty() || line.find('\0') != std::string::npos) return LineResult::Refused;
  const std::string text = line.substr(1);
  switch (line[0]) {
    case 'D':
    case 'F': {
      const PathVerdict verdict = CheckLocalPath(text);
      if (verdict != PathVerdict::Plain)
        return verdict == PathVerdict::Refused ? LineResult::Refused : LineResult::Failed;
      return DeleteItemIfExists(text, line[0] == 'D') ? LineResult::Gone : LineResult::Failed;
    }
    case 'R': {
      // keys below HKEY_LOCAL_MACHINE only, named exactly so
      if (text.compare(0, sizeof LocalMachine - 1, LocalMachine) != 0) return LineResult::Refused;
      const std::string key = text.substr(sizeof LocalMachine - 1);
      if (!IsRemovableKey(key)) return LineResult::Refused;
      const std::int32_t status = os::RegDeleteKeyA(os::HkeyLocalMachine, key);
      if (status == os::ErrorSuccess) return LineResult::Gone;
      return status == os::ErrorFileNotFound ? LineResult::Refused : LineResult::Failed;
    }
    default:
      return LineResult::Refused;
  }
}

// Deletes the product's uninstall entry; true when it is gone, also when a
// line of the log took it already.
bool RemoveOwnUninstallEntry() {
  if (DeleteUninstallEntry(ProductName)) return true;
  os::Hkey key = 0;
  const std::int32_t status =
      os::RegOpenKeyExA(os::HkeyLocalMachine, UninstallKeys + std::string(ProductName),
                        os::KeyRead, key);
  if (status == os::ErrorSuccess) os::RegCloseKey(key);
  return status == os::ErrorFileNotFound;
}

// What a removal started again from the list of installed programs needs:
// the installed tool, its log, and the install directory that holds them.
// Their rank in the order in which they go: the log first, the tool once
// the log is gone (the tool started from the list then finishes without
// it), the directory last; -1 for any other line.
int ToolItselfRank(const std::string& line) {
  if (line.size() < 2) return -1;
  const std::string path = line.substr(1);
  if (line[0] == 'F' && SameIgnoringAsciiCase(path, InstallLogPath)) return 0;
  if (line[0] == 'F' && SameIgnoringAsciiCase(path, InstalledToolPath)) return 1;
  if (line[0] == 'D' && SameIgnoringAsciiCase(path, InstallFolder)) return 2;
  return -1;
}

void ShowLogMissing(const std::string& logPath) {
  os::MessageBoxA(0, LogMissingBefore + logPath + LogMissingAfter, RemovalCaption,
                  os::MbOk | os::MbIconError);
}

// The current directory is inherited from the starting process and may be
// the install folder, which cannot be removed while it is current.  Nor is
// it the copy's own folder: the system looks in the current directory for
// what it loads on the way, and on the 9x family the copy lies in TEMP.  The
// system folder is current instead.
void WorkInTheSystemFolder(const std::string& program) {
  const std::string systemFolder = os::GetSystemDirectoryA();
  if (systemFolder.empty() || !os::SetCurrentDirectoryA(systemFolder)) {
    if (!FolderOf(program).empty()) os::SetCurrentDirectoryA(FolderOf(program));
  }
}

// The log copy into `bytes`, read whole however many lines it has; false
// when it cannot be opened.  `readWhole` is false when a read failed part
// way, and `bytes` then holds what was read before.
bool ReadLogCopy(const std::string& logPath, std::string& bytes, bool& readWhole) {
  const os::Handle file = os::CreateFileA(logPath, os::GenericRead, os::FileShareRead,
                                          os::OpenExisting, os::FileAttributeNormal);
  if (file == os::InvalidHandle) return false;
  readWhole = ReadToEnd(file, bytes);
  os::CloseHandle(file);
  return true;
}

// How the removal's lines went: `success` while every line's item is gone;
// `finished` while the system failed at no line, so that what another try
// from the list of installed programs needs may go too.
struct Outcome {
  bool success;
  bool finished;
};

void ActOn(const std::string& line, Outcome& outcome) {
  const LineResult result = ActOnLogLine(line);
  outcome.success = outcome.success && result == LineResult::Gone;
  outcome.finished = outcome.finished && result != LineResult::Failed;
}

// Last line first: what is in a folder goes before the folder.  The
// installed tool, its log and their folder wait until the rest is done: a
// removal stopped before then is started again from the list.  Then the
// folder is noted for deletion at the next start of Windows, which deletes
// a folder only when it is empty (a product installed anew before that start
// keeps it): a removal stopped once the tool is gone, which the list cannot
// start again, leaves nothing past that start.  (The 9x family has no such
// note: there the folder stays.)  Then the log, the tool and the folder, in
// that order, each only once the one before is gone; a removal stopped
// after the log went is finished by the tool started from the list.
void ActOnLines(const std::vector<std::string>& lines, Outcome& outcome) {
  for (std::size_t i = lines.size(); i-- > 0;)
    if (ToolItselfRank(lines[i]) < 0) ActOn(lines[i], outcome);
  if (!outcome.finished) return;
  for (const std::string& line : lines)
    if (ToolItselfRank(line) == 2) {
      // only a safety net: the folder is removed below all the same
      os::MoveFileExA(InstallFolder, os::MovefileDelayUntilReboot);
      break;
    }
  for (int rank = 0; rank <= 2 && outcome.finished; ++rank)
    for (const std::string& line : lines)
      if (ToolItselfRank(line) == rank) ActOn(line, outcome);
}

// Whether the removal copy is to finish a removal that was stopped once the
// install log was gone: the system finds no log copy beside it either.
bool FinishesAStoppedRemoval(const std::string& logPath) {
  return LookFor(logPath) == Found::Nothing && OnlyTheToolIsLeft();
}

// What the finishing removal acts on: the installed tool and the install
// folder, as the install log listed them.
std::vector<std::string> WhatFinishingTakes() {
  return {std::string("D") + InstallFolder, std::string("F") + InstalledToolPath};
}

}  // namespace

bool OnlyTheToolIsLeft() {
  for (const char* file : InstalledFiles) {
    const std::string path = InstallFolder + std::string(file);
    if (!SameIgnoringAsciiCase(path, InstalledToolPath) && LookFor(path) != Found::Nothing)
      return false;
  }
  return true;
}

void WaitMilliseconds(std::uint16_t milliseconds) {
  std::int64_t deadline = ReadClock() + milliseconds;
  for (;;) {
    const std::int64_t now = ReadClock();
    if (now >= deadline) return;
    // a clock set far back (the end of summer time, say) would otherwise
    // keep the processor busy for as long
    if (deadline - now > milliseconds) deadline = now + milliseconds;
  }
}

void RemoveMain() {
  const std::string program = os::GetModuleFileNameA();
  WorkInTheSystemFolder(program);
  WaitMilliseconds(StartingProcessGrace);

  // The log copy is acted on only when it is the install log, which only
  // administrators can write; on the 9x family it lies in TEMP, where any
  // program may have written it, also during the wait.  Else it counts as
  // no log at all, and the uninstall entry stays for another try.
  const std::string logPath = ReplaceExtension(program, ".DAT");
  std::string bytes;
  bool readWhole = false;
  std::vector<std::string> lines;
  Outcome outcome = {true, true};
  if (ReadLogCopy(logPath, bytes, readWhole) && IsCopyOfInstalledLog(bytes, readWhole)) {
    // a read error leaves things unlisted, which the summary must not call
    // a success, and which keeps what another try needs
    outcome = {readWhole, readWhole};
    lines = LogLines(bytes, readWhole);
  } else if (FinishesAStoppedRemoval(logPath)) {
    lines = WhatFinishingTakes();
  } else {
    ShowLogMissing(logPath);
    return;
  }
  ActOnLines(lines, outcome);

  // The uninstall entry goes last, once nothing is left that another try
  // could take: a removal cut off, or failed at the system, before this
  // point can be started again from the list of installed programs.
  const bool success =
      outcome.finished && RemoveOwnUninstallEntry() && outcome.success;

  os::MessageBoxA(0, success ? SuccessText : FailureText, RemovalCaption, os::MbOk);
}
