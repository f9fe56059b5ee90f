// The uninstall entry and the shell folders.
#include "registry.h"

#include <gtest/gtest.h>

#include "install_log.h"
#include "tool_machine.h"

namespace {

using machine::ShellFoldersKey;
using machine::UninstallKey;

// The install log the tests open; reading it after CloseInstallLog shows what registration and
// subfolder creation logged.
const char Log[] = "C:\\Program Files\\Orvola\\REMOVE.DAT";
const char Command[] = "\"C:\\Program Files\\Orvola\\REMOVE.EXE\"";

// Adds nothing to ToolMachine, so each test runs on that fixture's simulated machine and registry.
class Registry : public ToolMachine {};

// Values are read back raw, so a string value's bytes include its terminating NUL: "Orvola" comes
// back as 7 bytes of type RegSz.
TEST_F(Registry, TheUninstallEntryHoldsTwoTextsWithTheirNul) {
  EXPECT_TRUE(RegisterUninstallEntry("Orvola", "Orvola", Command));
  std::string data;
  std::uint32_t type = 0;
  ASSERT_TRUE(host::GetRegistryValue(os::HkeyLocalMachine, UninstallKey, "DisplayName", data,
                                     &type));
  EXPECT_EQ(type, os::RegSz);
  EXPECT_EQ(data, std::string("Orvola\0", 7));
  ASSERT_TRUE(host::GetRegistryValue(os::HkeyLocalMachine, UninstallKey, "UninstallString", data,
                                     &type));
  EXPECT_EQ(type, os::RegSz);
  EXPECT_EQ(data, std::string(Command) + '\0');
}

// The old value is stored as DISPLAYNAME, yet DisplayName reads "Orvola" afterwards: value names
// match without regard to case, and the existing value is overwritten. Publisher, which
// registration was not given here, is left as it was.
TEST_F(Registry, RegisteringAgainReplacesTheTwoValuesAndKeepsTheOthers) {
  host::SetRegistryValue(os::HkeyLocalMachine, UninstallKey, "DISPLAYNAME", os::RegSz,
                         std::string("Stary\0", 6));
  host::SetRegistryValue(os::HkeyLocalMachine, UninstallKey, "Publisher", os::RegSz,
                         std::string("Orvola\0", 7));
  EXPECT_TRUE(RegisterUninstallEntry("Orvola", "Orvola", Command));
  EXPECT_EQ(Value(os::HkeyLocalMachine, UninstallKey, "DisplayName"), std::string("Orvola\0", 7));
  EXPECT_EQ(Value(os::HkeyLocalMachine, UninstallKey, "Publisher"), std::string("Orvola\0", 7));
}

// Registering before any log is open writes no line. Each of the two log sessions, with kinds on
// and then off, adds exactly one line, so the log ends with two identical lines that both begin
// with R.
TEST_F(Registry, TheRLineIsLoggedOnlyWhileTheLogIsOpenAndAlwaysWithItsLetter) {
  EXPECT_TRUE(RegisterUninstallEntry("Orvola", "Orvola", Command));  // no log open
  for (bool withKinds : {true, false}) {
    ASSERT_TRUE(OpenInstallLog(Log, withKinds));
    EXPECT_TRUE(RegisterUninstallEntry("Orvola", "Orvola", Command));
    EXPECT_TRUE(CloseInstallLog());
  }
  const std::string line =
      "RHKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvola\r\n";
  EXPECT_EQ(File(Log), line + line);
}

// With HKLM writes denied, registration fails and the log stays empty, so the R line appears only
// once the key was actually written.
TEST_F(Registry, WithoutTheRightToChangeTheMachinesKeysNothingIsWritten) {
  host::DenyRegistryWrites(os::HkeyLocalMachine);
  ASSERT_TRUE(OpenInstallLog(Log, true));
  EXPECT_FALSE(RegisterUninstallEntry("Orvola", "Orvola", Command));
  EXPECT_TRUE(CloseInstallLog());
  EXPECT_EQ(File(Log), "");
  EXPECT_EQ(Value(os::HkeyLocalMachine, UninstallKey, "DisplayName"), "<none>");
}

// Sets every optional detail so that each of the eight detail values can be checked for its type
// and bytes.
UninstallDetails AllDetails() {
  UninstallDetails details;
  details.displayIcon = "C:\\Program Files\\Orvola\\DV2.EXE,0";
  details.displayVersion = "2002";
  details.publisher = "Orvola";
  details.installLocation = "C:\\Program Files\\Orvola";
  details.urlInfoAbout = "https://www.orvola.cz/";
  // Stored as a little-endian DWORD: 0x12345 becomes the bytes 45 23 01 00, as EstimatedSize
  // expects below.
  details.estimatedSizeKiB = 0x12345;
  details.noModifyNoRepair = true;
  return details;
}

struct ValueCase {
  const char* name;
  std::uint32_t type;
  std::string data;
};

// The expected type and raw bytes of each detail. Strings keep their NUL, DWORDs are four
// little-endian bytes, and the single noModifyNoRepair flag yields 1 in both NoModify and
// NoRepair.
const ValueCase DetailValues[] = {
    {"DisplayIcon", os::RegSz, std::string("C:\\Program Files\\Orvola\\DV2.EXE,0") + '\0'},
    {"DisplayVersion", os::RegSz, std::string("2002\0", 5)},
    {"Publisher", os::RegSz, std::string("Orvola\0", 7)},
    {"InstallLocation", os::RegSz, std::string("C:\\Program Files\\Orvola") + '\0'},
    {"URLInfoAbout", os::RegSz, std::string("https://www.orvola.cz/") + '\0'},
    {"EstimatedSize", os::RegDword, std::string("\x45\x23\x01\x00", 4)},
    {"NoModify", os::RegDword, std::string("\x01\x00\x00\x00", 4)},
    {"NoRepair", os::RegDword, std::string("\x01\x00\x00\x00", 4)},
};

TEST_F(Registry, TheUninstallEntryHoldsTheDetailsThatAreGiven) {
  EXPECT_TRUE(RegisterUninstallEntry("Orvola", "Orvola", Command, AllDetails()));
  for (const ValueCase& c : DetailValues) {
    std::string data;
    std::uint32_t type = 0;
    ASSERT_TRUE(host::GetRegistryValue(os::HkeyLocalMachine, UninstallKey, c.name, data, &type))
        << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(data, c.data) << c.name;
  }
  // without details, only the two values
  EXPECT_TRUE(DeleteUninstallEntry("Orvola"));
  // Once the entry is deleted, registering without details leaves every detail value absent.
  EXPECT_TRUE(RegisterUninstallEntry("Orvola", "Orvola", Command));
  for (const ValueCase& c : DetailValues)
    EXPECT_EQ(Value(os::HkeyLocalMachine, UninstallKey, c.name), "<none>") << c.name;
}

// Each detail is denied in turn: registration still returns true, only the denied value is
// missing, and UninstallString is still written.
TEST_F(Registry, OnlyTheNameAndTheCommandDecideTheRegistration) {
  // a detail that cannot be written costs only itself
  for (const ValueCase& denied : DetailValues) {
    DeleteUninstallEntry("Orvola");
    host::DenyRegistryValueWrites(denied.name);
    EXPECT_TRUE(RegisterUninstallEntry("Orvola", "Orvola", Command, AllDetails())) << denied.name;
    for (const ValueCase& c : DetailValues)
      EXPECT_EQ(Value(os::HkeyLocalMachine, UninstallKey, c.name),
                c.name == denied.name ? std::string("<none>") : c.data)
          << denied.name << " denied, " << c.name;
    EXPECT_EQ(Value(os::HkeyLocalMachine, UninstallKey, "UninstallString"),
              std::string(Command) + '\0');
  }
  // without the name or the command there is no entry to complete
  for (const char* denied : {"DisplayName", "UninstallString"}) {
    DeleteUninstallEntry("Orvola");
    host::DenyRegistryValueWrites(denied);
    // With DisplayName or UninstallString denied, registration fails and Publisher is absent, so
    // no detail is written.
    EXPECT_FALSE(RegisterUninstallEntry("Orvola", "Orvola", Command, AllDetails())) << denied;
    EXPECT_EQ(Value(os::HkeyLocalMachine, UninstallKey, "Publisher"), "<none>") << denied;
  }
}

TEST_F(Registry, DeletingTheUninstallEntry) {
  ASSERT_TRUE(RegisterUninstallEntry("Orvola", "Orvola", Command));
  EXPECT_TRUE(DeleteUninstallEntry("Orvola"));
  EXPECT_EQ(Value(os::HkeyLocalMachine, UninstallKey, "DisplayName"), "<none>");
  // Deletion returns false when the entry is already gone or was never registered.
  EXPECT_FALSE(DeleteUninstallEntry("Orvola"));  // no longer there
  EXPECT_FALSE(DeleteUninstallEntry("OrvolaX"));
  // nothing else under Uninstall is touched
  EXPECT_EQ(Value(os::HkeyLocalMachine,
                  "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kalkulacka",
                  "DisplayName"),
            std::string("Kalkulacka\0", 11));
}

// One stored form of the "Programs" value and the path GetShellFolder should return for it.
struct FolderCase {
  const char* label;
  std::string data;      // the "Programs" value's bytes
  std::string expected;  // GetShellFolder("programs")
};

TEST_F(Registry, ShellFolderPaths) {
  // 251 x's, so "C:\" plus x254 is 254 characters; adding "y" makes 255, which GetShellFolder
  // rejects with "".
  const std::string x254(254 - 3, 'x');
  const FolderCase cases[] = {
      {"as the system stores it", std::string("C:\\Menu\0", 8), "C:\\Menu\\"},
      {"254 characters fit", "C:\\" + x254 + '\0', "C:\\" + x254 + "\\"},
      {"255 characters do not", "C:\\" + x254 + "y" + '\0', ""},
      {"stored without its NUL", "C:\\Menu", "C:\\Menu\\"},
      {"stored with two NULs", std::string("C:\\Menu\0\0", 9), "C:\\Menu\\"},
      {"empty", std::string("\0", 1), ""},
      {"no bytes", "", ""},
  };
  // The returned path gains a trailing backslash. A missing NUL or an extra one is tolerated, and
  // an empty value or no bytes at all gives "".
  for (const FolderCase& c : cases) {
    host::SetRegistryValue(os::HkeyCurrentUser, ShellFoldersKey, "Programs", os::RegSz, c.data);
    // The lowercase lookup name still finds the value stored as "Programs".
    EXPECT_EQ(GetShellFolder("programs"), c.expected) << c.label;
  }
  EXPECT_EQ(GetShellFolder("startup"), machine::Startup + "\\");
  // No Favorites value is set, so the lookup yields "".
  EXPECT_EQ(GetShellFolder("Favorites"), "");
  // a user without the key at all
  ASSERT_EQ(os::RegDeleteKeyA(os::HkeyCurrentUser, ShellFoldersKey), os::ErrorSuccess);
  EXPECT_EQ(GetShellFolder("startup"), "");
}

// The first call creates the subfolder and logs one D line. The second, spelled "ORVOLA", finds
// that folder already there and returns the path in the caller's spelling. It logs nothing, so the
// log holds a single line.
TEST_F(Registry, TheStartMenuSubfolderIsCreatedAndLoggedOnlyWhenMissing) {
  const std::string expected = machine::StartMenu + "\\";
  ASSERT_TRUE(OpenInstallLog(Log, true));
  EXPECT_EQ(EnsureShellSubfolder(GetShellFolder("programs"), "Orvola"), expected);
  EXPECT_TRUE(host::Exists(machine::StartMenu));
  EXPECT_EQ(EnsureShellSubfolder(GetShellFolder("programs"), "ORVOLA"), machine::Programs + "\\ORVOLA\\");
  EXPECT_TRUE(CloseInstallLog());
  EXPECT_EQ(File(Log), "D" + machine::StartMenu + "\r\n");
}

// A plain file of the subfolder's name is returned as if it were the folder; a copy into it then
// fails.
TEST_F(Registry, AFileOfTheSubfoldersNameCountsAsThere) {
  host::PutFile(machine::StartMenu, "not a folder");
  EXPECT_EQ(EnsureShellSubfolder(GetShellFolder("programs"), "Orvola"), machine::StartMenu + "\\");
  EXPECT_FALSE(CopyFileLogged("C:\\Program Files\\Orvola\\Orvola.lnk",
                              machine::StartMenu + "\\ Orvola.lnk"));
}

// With no shell folder value, or a value naming a folder that does not exist, the result is "" and
// the machine's contents keep their count.
TEST_F(Registry, NoSubfolderWithoutItsShellFolder) {
  const std::size_t before = Everything().size();
  EXPECT_EQ(EnsureShellSubfolder(GetShellFolder("favorites"), "Orvola"), "");  // no such value
  // a value naming a folder that is not there
  host::SetRegistryValue(os::HkeyCurrentUser, ShellFoldersKey, "Programs", os::RegSz,
                         std::string("C:\\Gone\\Programs") + '\0');
  EXPECT_EQ(EnsureShellSubfolder(GetShellFolder("programs"), "Orvola"), "");
  EXPECT_EQ(Everything().size(), before);
}

}  // namespace
