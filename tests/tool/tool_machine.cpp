#include "tool_machine.h"

#include <algorithm>
#include <filesystem>

#include "tool_main.h"

namespace machine {

// A function-local static, built on first call and returned by reference; each pair is a file name
// and its content, which Prepare writes into the install folder.
const std::vector<std::pair<std::string, std::string>>& ShippedFiles() {
  static const std::vector<std::pair<std::string, std::string>> files = {
      {"DV2.EXE", "MZ viewer of 2002"},
      {"DV2.RTF", "{\\rtf1 manual of 2002}"},
      {"Orvola.lnk", "shortcut to DV2.EXE"},
      {ManualName, "shortcut to DV2.RTF"},
      {"REMOVE.EXE", "MZ install and remove tool"},
      {"DV.EXE", "MZ viewer of 2001"},
      {"DV.RTF", "{\\rtf1 manual of 2001}"},
  };
  return files;
}

}  // namespace machine

namespace {

// The base block that SetEnvironmentWith copies and edits, so that the changes of one call never
// carry into the next.
const std::vector<std::string> JansEnvironment = {
    "=C:=C:\\Program Files\\Orvola",
    "ComSpec=C:\\Windows\\system32\\cmd.exe",
    "Path=C:\\Windows\\system32;C:\\Windows",
    std::string("TEMP=") + machine::Temp,
    std::string("TMP=") + machine::Temp,
    "USERNAME=Jan",
    "USERPROFILE=C:\\Users\\Jan",
    std::string("windir=") + machine::Windows,
};

}  // namespace

void ToolMachine::SetUp() {
  Sandbox::SetUp();
  Prepare();
}

void ToolMachine::Restart() {
  std::error_code ignored;
  // The error code keeps a missing tree from throwing; boxesSeen goes back to zero so NewBoxes
  // counts from the start of the host's box list again.
  std::filesystem::remove_all(root + "/C", ignored);
  host::Reset(root);
  boxesSeen = 0;
  Prepare();
}

void ToolMachine::Prepare() {
  using namespace machine;
  for (const auto& file : ShippedFiles())
    host::PutFile(std::string(InstallFolder) + "\\" + file.first, file.second);
  host::PutFile(std::string(Windows) + "\\system32\\cmd.exe", "MZ command prompt");
  host::PutFile(std::string(Temp) + "\\other.tmp", "another program's");
  host::PutFile(std::string(Windows) + "\\Temp\\other.tmp", "another program's");
  host::PutFile(Programs + "\\Accessories\\Notepad.lnk", "shortcut to notepad");
  host::PutFile(Startup + "\\desktop.ini", "[.ShellClassInfo]");
  // The data carries its terminating NUL, as string data in the registry is stored with it.
  host::SetRegistryValue(os::HkeyCurrentUser, ShellFoldersKey, "Programs", os::RegSz,
                         Programs + '\0');
  host::SetRegistryValue(os::HkeyCurrentUser, ShellFoldersKey, "Startup", os::RegSz,
                         Startup + '\0');
  host::SetRegistryValue(os::HkeyLocalMachine,
                         "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kalkulacka",
                         "DisplayName", os::RegSz, std::string("Kalkulacka") + '\0');
  SetEnvironmentWith({});
  host::StartIn(InstallFolder);
  host::SetModuleFileName(Tool);
  // the removal's wait ends: every reading of the clock takes a millisecond
  host::SetLocalTime(2002, 3, 15, 10, 0);
  host::SetClockStep(1);
}

void ToolMachine::RunTool(const std::string& arguments) {
  host::SetCommandLine(std::string("\"") + machine::Tool + "\"" +
                       (arguments.empty() ? "" : " " + arguments));
  ToolMain();
}

void ToolMachine::RunStartedProcess() {
  ASSERT_FALSE(host::Processes().empty());
  host::BecomeProcess(host::Processes().back());
  ToolMain();
}

void ToolMachine::SetEnvironmentWith(const std::vector<std::string>& changes) {
  std::vector<std::string> entries = JansEnvironment;
  for (const std::string& change : changes) {
    // The name runs up to the first '='; a change without '=' takes the whole text as the name, so
    // "TMP" only removes the entry, while "TMP=D:\\T" replaces it.
    const std::string name = change.substr(0, change.find('='));
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const std::string& e) {
                                   // The name is compared together with its '=', so removing "TMP"
                                   // leaves "TEMP=..." in place.
                                   return e.compare(0, name.size() + 1, name + "=") == 0;
                                 }),
                  entries.end());
    if (change.find('=') != std::string::npos) entries.push_back(change);
  }
  host::SetEnvironment(entries);
}

std::string ToolMachine::File(const std::string& windowsPath) {
  std::string bytes;
  return host::GetFile(windowsPath, bytes) ? bytes : "<none>";
}

std::string ToolMachine::Value(os::Hkey root, const std::string& key, const std::string& name) {
  std::string data;
  return host::GetRegistryValue(root, key, name, data) ? data : "<none>";
}

std::vector<std::string> ToolMachine::Everything() const {
  std::vector<std::string> all;
  const std::filesystem::path drive = root + "/C";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(drive)) {
    // a junction listed at its own place, not where it leads
    std::string path = "C:\\" + entry.path().lexically_relative(drive).string();
    std::replace(path.begin(), path.end(), '/', '\\');
    all.push_back(entry.is_directory() ? path + "\\" : path);
  }
  for (const std::string& key : host::RegistryKeys(os::HkeyLocalMachine))
    all.push_back("HKLM\\" + key);
  for (const std::string& key : host::RegistryKeys(os::HkeyCurrentUser))
    all.push_back("HKCU\\" + key);
  // Sorting makes two snapshots comparable whatever order the directory walk and the registry
  // listing gave.
  std::sort(all.begin(), all.end());
  return all;
}

std::vector<host::Box> ToolMachine::NewBoxes() {
  const std::vector<host::Box>& boxes = host::Boxes();
  // boxesSeen indexes the first box not yet handed out, so a second call with no new box returns
  // an empty list.
  std::vector<host::Box> fresh(boxes.begin() + boxesSeen, boxes.end());
  boxesSeen = boxes.size();
  return fresh;
}
