#include "edition.h"

#include "numbers.h"
#include "os.h"
#include "path_text.h"
#include "viewer_state.h"

std::string EditionFileName(unsigned year) {
  if (year <= 2000) return std::string();
  if (year == 2001) return "DV.EXE";
  return "DV" + NumberToText(static_cast<std::int32_t>(year - 2000)) + ".EXE";
}

bool LaunchEditionForYear() {
  const std::string fileName = EditionFileName(Viewer.year);
  if (fileName.empty()) return false;
  // Without the viewer's own folder the bare file name would be looked for
  // where the system looks for programs (the current directory among
  // them): nothing is started then.
  const std::string folder = FolderOf(os::GetModuleFileNameA());
  if (folder.empty()) return false;
  const std::string editionPath = folder + fileName;
  // A longer path would be cut and name another file (the edition
  // of 2100 would become that of 2010): nothing is started then.
  if (editionPath.size() > MaxTextLength) return false;
  // The path is quoted so that a folder name with a blank can never start a
  // program named after the part before the blank, and the edition receives
  // exactly the argument text as its arguments.
  const std::string commandLine = "\"" + editionPath + "\" " + Viewer.argumentText;
  return os::CreateProcessA(commandLine, os::NormalPriorityClass | os::CreateNewConsole, "");
}
