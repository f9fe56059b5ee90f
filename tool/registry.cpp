#include "registry.h"

#include <utility>

#include "install_log.h"
#include "os.h"
#include "path_text.h"
#include "paths.h"

namespace {

const char ShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// how the install log names a key below HKEY_LOCAL_MACHINE
const char LocalMachineEntry[] = "RHKLM\\";

// A text as a REG_SZ value holds it: its bytes and one NUL.
bool SetTextValue(os::Hkey key, const std::string& name, const std::string& text) {
  return os::RegSetValueExA(key, name, os::RegSz, text + '\0') == os::ErrorSuccess;
}

// A REG_DWORD value: four bytes, lowest first.
bool SetNumberValue(os::Hkey key, const std::string& name, std::uint32_t number) {
  std::string data(4, '\0');
  for (int i = 0; i < 4; ++i) data[i] = static_cast<char>(number >> (8 * i));
  return os::RegSetValueExA(key, name, os::RegDword, data) == os::ErrorSuccess;
}

// The details that are given; whether each was written does not matter to
// the entry, which works without them.
void SetDetails(os::Hkey key, const UninstallDetails& details) {
  const std::pair<const char*, const std::string*> texts[] = {
      {"DisplayIcon", &details.displayIcon},
      {"DisplayVersion", &details.displayVersion},
      {"Publisher", &details.publisher},
      {"InstallLocation", &details.installLocation},
      {"URLInfoAbout", &details.urlInfoAbout},
  };
  for (const auto& text : texts)
    if (!text.second->empty()) SetTextValue(key, text.first, *text.second);
  if (details.estimatedSizeKiB != 0)
    SetNumberValue(key, "EstimatedSize", details.estimatedSizeKiB);
  if (details.noModifyNoRepair) {
    SetNumberValue(key, "NoModify", 1);
    SetNumberValue(key, "NoRepair", 1);
  }
}

}  // namespace

bool RegisterUninstallEntry(const std::string& keyName, const std::string& displayName,
                            const std::string& command, const UninstallDetails& details) {
  const std::string keyPath = UninstallKeys + keyName;
  os::Hkey key = 0;
  if (os::RegCreateKeyExA(os::HkeyLocalMachine, keyPath, os::RegOptionNonVolatile, os::KeyWrite,
                          key) != os::ErrorSuccess)
    return false;
  if (LoggingOn) {
    WriteLogText(LocalMachineEntry + keyPath);
    EndLogLine();
  }
  const bool written = SetTextValue(key, "DisplayName", displayName) &&
                       SetTextValue(key, "UninstallString", command);
  if (written) SetDetails(key, details);
  os::RegCloseKey(key);
  return written;
}

bool DeleteUninstallEntry(const std::string& keyName) {
  return os::RegDeleteKeyA(os::HkeyLocalMachine, UninstallKeys + keyName) == os::ErrorSuccess;
}

std::string GetShellFolder(const std::string& valueName) {
  os::Hkey key = 0;
  if (os::RegOpenKeyExA(os::HkeyCurrentUser, ShellFolders, os::KeyRead, key) != os::ErrorSuccess)
    return std::string();
  // a folder path is read into the programs' longest text, its NUL included
  char data[MaxTextLength];
  std::uint32_t size = sizeof data;
  const std::int32_t status = os::RegQueryValueExA(key, valueName, data, size);
  os::RegCloseKey(key);
  if (status != os::ErrorSuccess || size > sizeof data) return std::string();
  // The text ends at its NUL.  A value stored without one is taken whole
  // rather than losing its last letter, and one stored with more than one
  // does not carry NULs into the paths made from it.
  std::string folder(data, size);
  folder.resize(folder.find('\0') == std::string::npos ? folder.size() : folder.find('\0'));
  // an empty value names no folder (not the root of the current drive)
  if (folder.empty()) return std::string();
  return folder + "\\";
}

std::string EnsureShellSubfolder(const std::string& folder, const std::string& subfolder) {
  if (folder.empty()) return std::string();
  const std::string path = folder + subfolder;
  const Found found = LookFor(path);
  if (found == Found::Something) return path + "\\";
  // a search without an answer: what is there is not known, so nothing is
  // made or logged
  if (found == Found::NoAnswer) return std::string();
  return CreateFolderLogged(path) ? path + "\\" : std::string();
}
