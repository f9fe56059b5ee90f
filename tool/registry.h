// The registry as the tool uses it: the product's uninstall entry under
// HKEY_LOCAL_MACHINE, and the user's shell folders under HKEY_CURRENT_USER.
#pragma once

#include <cstdint>
#include <string>

// Where the uninstall entries lie, below HKEY_LOCAL_MACHINE.
inline const char UninstallKeys[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// What else the system's list of installed programs shows of a product.
// An empty text or a size of 0 is not written.
struct UninstallDetails {
  std::string displayIcon;      // "path,index" of the icon
  std::string displayVersion;
  std::string publisher;
  std::string installLocation;
  std::string urlInfoAbout;
  std::uint32_t estimatedSizeKiB = 0;
  bool noModifyNoRepair = false;  // the list offers neither Change nor Repair
};

// Creates or opens the uninstall entry of that key name and sets its
// "DisplayName" and "UninstallString", then, when both were written, the
// details.  While the install log is open its "RHKLM\..." line is written,
// kind letters or not.  True when the key was created or opened and both
// values were written; the details do not count.
bool RegisterUninstallEntry(const std::string& keyName, const std::string& displayName,
                            const std::string& command,
                            const UninstallDetails& details = UninstallDetails());

// Deletes the uninstall entry of that key name; true when it was deleted.
bool DeleteUninstallEntry(const std::string& keyName);

// The path of a user's shell folder (value name "programs", "startup"…)
// with "\" added; empty when the folder is not known.
std::string GetShellFolder(const std::string& valueName);

// The path of a subfolder of a shell folder (its path as GetShellFolder
// gives it, read once by the caller) with "\" added, created (and its "D"
// line logged) when nothing of that name is there; empty when the shell
// folder is not known or the subfolder cannot be created.
std::string EnsureShellSubfolder(const std::string& folder, const std::string& subfolder);
