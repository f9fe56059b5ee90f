// The operating system seam on Windows: each function is the real ANSI call.
#include <windows.h>
#include <shellapi.h>

#include <cstring>

#include "os.h"

// windows.h has the ANSI environment call under its old name
// GetEnvironmentStrings and maps the A name onto it; the seam's function of
// the A name must keep its name.
#ifdef UNICODE
#error "the programs use the ANSI calls"
#endif
#undef GetEnvironmentStringsA

// The seam's constants must equal the system's values, since each function below passes them
// straight through without translation; a mismatch stops the build here rather than failing at run
// time.
static_assert(os::MbOk == MB_OK && os::MbYesNo == MB_YESNO, "message box types");
static_assert(os::MbIconError == MB_ICONERROR && os::MbIconQuestion == MB_ICONQUESTION &&
                  os::MbIconWarning == MB_ICONWARNING, "message box icons");
static_assert(os::IdOk == IDOK && os::IdYes == IDYES && os::IdNo == IDNO, "message box results");
static_assert(os::SwShowNormal == SW_SHOWNORMAL, "show command");
static_assert(os::CreateNewConsole == CREATE_NEW_CONSOLE &&
                  os::NormalPriorityClass == NORMAL_PRIORITY_CLASS, "creation flags");
static_assert(os::GenericRead == GENERIC_READ && os::GenericWrite == GENERIC_WRITE, "access");
static_assert(os::FileShareRead == FILE_SHARE_READ && os::FileShareWrite == FILE_SHARE_WRITE,
              "share modes");
static_assert(os::CreateAlways == CREATE_ALWAYS && os::OpenExisting == OPEN_EXISTING &&
                  os::OpenAlways == OPEN_ALWAYS, "dispositions");
static_assert(os::FileAttributeNormal == FILE_ATTRIBUTE_NORMAL, "attributes");
static_assert(os::FileBegin == FILE_BEGIN && os::FileCurrent == FILE_CURRENT &&
                  os::FileEnd == FILE_END, "move methods");
static_assert(os::InvalidSetFilePointer == INVALID_SET_FILE_POINTER, "file pointer failure");
static_assert(os::FileAttributeDirectory == FILE_ATTRIBUTE_DIRECTORY &&
                  os::FileAttributeReparsePoint == FILE_ATTRIBUTE_REPARSE_POINT &&
                  os::InvalidFileAttributes == INVALID_FILE_ATTRIBUTES, "file attributes");
static_assert(os::MovefileDelayUntilReboot == MOVEFILE_DELAY_UNTIL_REBOOT, "move flags");
static_assert(os::FileShareDelete == FILE_SHARE_DELETE && os::Delete == DELETE &&
                  os::FileReadAttributes == FILE_READ_ATTRIBUTES, "access to delete by handle");
static_assert(os::FileFlagOpenReparsePoint == FILE_FLAG_OPEN_REPARSE_POINT &&
                  os::FileFlagBackupSemantics == FILE_FLAG_BACKUP_SEMANTICS, "open flags");
// GetVersion sets its high bit on the 9x family, so callers test this bit to tell the two families
// apart.
static_assert(os::VersionWindows9x == 0x80000000, "the 9x family's bit of GetVersion");
// GetLocalTime below copies SYSTEMTIME into SystemTime byte for byte, which is only sound while
// both have this size.
static_assert(sizeof(os::SystemTime) == sizeof(SYSTEMTIME), "SYSTEMTIME");

namespace os {

namespace {

// The seam's Window and Handle carry the system's values unchanged, so a cast back is all the
// conversion needed.
HWND AsWindow(Window window) { return reinterpret_cast<HWND>(window); }
HANDLE AsHandle(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

// What GetWindowsDirectoryA or GetSystemDirectoryA writes into a buffer of
// MAX_PATH; empty when it fails or the folder does not fit.
std::string SystemFolder(UINT(WINAPI* get)(LPSTR, UINT)) {
  // MAX_PATH bytes, NUL included; the call returns the length without the NUL when it fits, or the
  // size it needs when it does not.
  char path[MAX_PATH];
  const UINT length = get(path, sizeof path);
  // For a folder of 10 characters the call returns 10 and the string takes those 10; a return of
  // 260 or more means the buffer was too small.
  return length == 0 || length >= sizeof path ? std::string() : std::string(path, length);
}

// A call of a system DLL that the program has loaded, found at run time;
// NULL when this system lacks it.
template <typename Call>
Call Procedure(const char* module, const char* name) {
  // GetModuleHandleA only finds a module already in the process and never loads one, so a call in
  // a DLL the program has not loaded is reported as missing.
  const HMODULE loaded = ::GetModuleHandleA(module);
  if (loaded == nullptr) return nullptr;
  // The cast passes through void (*)() rather than going straight from FARPROC, so GCC does not
  // warn of a cast between unrelated function types.
  return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(::GetProcAddress(loaded, name)));
}

// Calls of newer systems, which older headers may lack.
constexpr DWORD SddlRevision1 = 1;             // SDDL_REVISION_1
constexpr DWORD FileNameNormalized = 0x0;      // FILE_NAME_NORMALIZED
constexpr DWORD VolumeNameDos = 0x0;           // VOLUME_NAME_DOS
constexpr int FileDispositionInfoClass = 4;    // FileDispositionInfo
// One BOOLEAN, laid out as the system's structure, so its size is what SetFileInformationByHandle
// expects for this class.
struct FileDispositionInfo {                   // FILE_DISPOSITION_INFO
  BOOLEAN DeleteFile;
};

}  // namespace

int MessageBoxA(Window owner, const std::string& text, const std::string& caption,
                unsigned type) {
  return ::MessageBoxA(AsWindow(owner), text.c_str(), caption.c_str(), type);
}

Window FindWindowA(const char* className) {
  // With no window name, any window of the class matches; the result is null when none exists.
  return reinterpret_cast<Window>(::FindWindowA(className, nullptr));
}

// The shell's DLL is loaded when a run opens a page, not at every start:
// loading it (and what it loads in turn) would delay the viewer's first box
// at each log-on for a call that few runs make.  shell32.dll is one of the
// system's known DLLs, so it always comes from the system folder.
std::intptr_t ShellExecuteA(Window owner, const std::string& file, int show) {
  using ShellExecuteAProc = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
  // When shell32.dll is already loaded, this only raises its count; it is never freed, so it stays
  // loaded for the rest of the process.
  const HMODULE shell = ::LoadLibraryA("shell32.dll");
  if (shell == nullptr) return SE_ERR_OOM;  // a failure, as ShellExecuteA reports them
  const FARPROC found = ::GetProcAddress(shell, "ShellExecuteA");
  if (found == nullptr) return SE_ERR_OOM;
  const auto shellExecute =
      reinterpret_cast<ShellExecuteAProc>(reinterpret_cast<void (*)()>(found));
  // A null operation asks for the file's default verb; the result is a number above 32 on success.
  return reinterpret_cast<std::intptr_t>(
      shellExecute(AsWindow(owner), nullptr, file.c_str(), nullptr, nullptr, show));
}

void GetLocalTime(SystemTime& time) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  // The byte copy relies on the size check at the top of the file.
  std::memcpy(&time, &now, sizeof now);
}

bool CreateProcessA(const std::string& commandLine, std::uint32_t creationFlags,
                    const std::string& currentDirectory) {
  // CreateProcessA may write into the command line: give it a copy
  std::string line = commandLine;
  // Zeroed, with only cb set, so the child starts with the system's defaults for window and
  // standard handles.
  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info;
  std::memset(&info, 0, sizeof info);
  // An empty directory passes null, and the child then starts in the caller's current directory.
  const char* const directory = currentDirectory.empty() ? nullptr : currentDirectory.c_str();
  // With no application name, the first token of the command line names the program; FALSE means
  // the child inherits none of the caller's handles.
  if (!::CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, creationFlags, nullptr,
                        directory, &startup, &info))
    return false;
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  // Both handles are closed at once: the caller never waits on the child, and closing them does
  // not end it.
  return true;
}

std::string GetModuleFileNameA() {
  char path[MaxModuleFileName + 1];
  // A null module names the running program's own file; the return is the number of characters
  // written.
  const DWORD length = ::GetModuleFileNameA(nullptr, path, sizeof path);
  // a path that does not fit is cut; older systems then leave out the NUL
  return std::string(path, strnlen(path, length));
}

std::string GetFullPathNameA(const std::string& path) {
  // Asked with no buffer, the call returns the size the full path needs, NUL included.
  const DWORD size = ::GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::string();
  std::string full(size, '\0');
  const DWORD length = ::GetFullPathNameA(path.c_str(), size, &full[0], nullptr);
  // A length at or above size means the path needed more room between the two calls, for example
  // if the current directory changed; that is treated as a failure.
  if (length == 0 || length >= size) return std::string();
  full.resize(length);
  return full;
}

std::string GetCommandLineA() { return ::GetCommandLineA(); }

std::uint32_t GetLastError() { return ::GetLastError(); }

std::uint32_t GetVersion() { return ::GetVersion(); }

bool GetProcAddress(const char* module, const char* name) {
  return Procedure<void (*)()>(module, name) != nullptr;
}

bool RtlGenRandom(void* buffer, std::uint32_t size) {
  using RtlGenRandomCall = BOOLEAN(WINAPI*)(PVOID, ULONG);
  // SystemFunction036 is the exported name of RtlGenRandom; it is found only if advapi32.dll is
  // already loaded.
  const auto generate = Procedure<RtlGenRandomCall>("advapi32.dll", "SystemFunction036");
  return generate != nullptr && generate(buffer, size) != FALSE;
}

// The block holds NUL-ended entries followed by one more NUL; it must go back through
// FreeEnvironmentStringsA.
const char* GetEnvironmentStringsA() { return ::GetEnvironmentStrings(); }

bool FreeEnvironmentStringsA(const char* block) {
  return ::FreeEnvironmentStringsA(const_cast<LPCH>(block)) != FALSE;
}

Handle CreateFileA(const std::string& name, std::uint32_t access, std::uint32_t share,
                   std::uint32_t disposition, std::uint32_t attributes) {
  // A failure comes back as INVALID_HANDLE_VALUE cast to Handle, not as null.
  return reinterpret_cast<Handle>(
      ::CreateFileA(name.c_str(), access, share, nullptr, disposition, attributes, nullptr));
}

bool ReadFile(Handle file, void* buffer, std::uint32_t size, std::uint32_t& read) {
  DWORD done = 0;
  const BOOL ok = ::ReadFile(AsHandle(file), buffer, size, &done, nullptr);
  // The count is passed back even when the call fails, so the caller sees any partial transfer.
  read = done;
  return ok != FALSE;
}

bool WriteFile(Handle file, const void* buffer, std::uint32_t size, std::uint32_t& written) {
  DWORD done = 0;
  const BOOL ok = ::WriteFile(AsHandle(file), buffer, size, &done, nullptr);
  written = done;
  return ok != FALSE;
}

std::uint32_t SetFilePointer(Handle file, std::int32_t distance, std::uint32_t moveMethod) {
  // With no high part, the distance is a signed 32-bit offset, and the result is the new position
  // or InvalidSetFilePointer.
  return ::SetFilePointer(AsHandle(file), distance, nullptr, moveMethod);
}

bool CloseHandle(Handle object) { return ::CloseHandle(AsHandle(object)) != FALSE; }

bool CreateDirectoryA(const std::string& path) {
  return ::CreateDirectoryA(path.c_str(), nullptr) != FALSE;
}

bool CreateDirectoryA(const std::string& path, const std::string& securityDescriptor) {
  using ConvertCall = BOOL(WINAPI*)(LPCSTR, DWORD, PSECURITY_DESCRIPTOR*, PULONG);
  // The descriptor is given as an SDDL string and converted at run time; the system allocates the
  // result.
  const auto convert = Procedure<ConvertCall>(
      "advapi32.dll", "ConvertStringSecurityDescriptorToSecurityDescriptorA");
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // When the conversion is missing or fails, no directory is made, so a caller never gets a folder
  // with default rights in place of the ones it asked for.
  if (convert == nullptr ||
      !convert(securityDescriptor.c_str(), SddlRevision1, &descriptor, nullptr))
    return false;
  SECURITY_ATTRIBUTES attributes;
  attributes.nLength = sizeof attributes;
  attributes.lpSecurityDescriptor = descriptor;
  attributes.bInheritHandle = FALSE;
  const BOOL made = ::CreateDirectoryA(path.c_str(), &attributes);
  ::LocalFree(descriptor);
  return made != FALSE;
}

bool CopyFileA(const std::string& existingFile, const std::string& newFile, bool failIfExists) {
  return ::CopyFileA(existingFile.c_str(), newFile.c_str(), failIfExists ? TRUE : FALSE) != FALSE;
}

bool DeleteFileA(const std::string& path) { return ::DeleteFileA(path.c_str()) != FALSE; }

bool RemoveDirectoryA(const std::string& path) {
  return ::RemoveDirectoryA(path.c_str()) != FALSE;
}

Handle FindFirstFileA(const std::string& path) {
  WIN32_FIND_DATAA data;
  // The found entry is discarded; only the handle is returned, and it must be closed with
  // FindClose, not CloseHandle.
  return reinterpret_cast<Handle>(::FindFirstFileA(path.c_str(), &data));
}

bool FindClose(Handle find) { return ::FindClose(AsHandle(find)) != FALSE; }

std::uint32_t GetFileAttributesA(const std::string& path) {
  return ::GetFileAttributesA(path.c_str());
}

bool GetFileInformationByHandle(Handle file, std::uint32_t& attributes) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(AsHandle(file), &info)) return false;
  attributes = info.dwFileAttributes;
  return true;
}

std::string GetFinalPathNameByHandleA(Handle file) {
  using FinalPathCall = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);
  const auto finalPath =
      Procedure<FinalPathCall>("kernel32.dll", "GetFinalPathNameByHandleA");
  if (finalPath == nullptr) return std::string();
  // Both flags are zero, so the path comes with a drive letter, normalized.
  const DWORD flags = FileNameNormalized | VolumeNameDos;
  // the size asked for first counts the NUL on Windows, not under Wine:
  // one byte more suits both
  const DWORD size = finalPath(AsHandle(file), nullptr, 0, flags) + 1;
  // A first call that returns zero has failed, and one added to zero gives 1.
  if (size == 1) return std::string();
  std::string path(size, '\0');
  const DWORD length = finalPath(AsHandle(file), &path[0], size, flags);
  // Example: Windows first returns 20 for 19 characters plus NUL, so size is 21; the second call
  // returns 19, and the string is cut to 19.
  if (length == 0 || length >= size) return std::string();
  path.resize(length);
  return path;
}

bool SetFileInformationByHandle(Handle file, bool deleteFile) {
  using SetInformationCall = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
  const auto setInformation =
      Procedure<SetInformationCall>("kernel32.dll", "SetFileInformationByHandle");
  if (setInformation == nullptr) return false;
  FileDispositionInfo info;
  info.DeleteFile = deleteFile ? TRUE : FALSE;
  // Setting the flag marks the file to be removed when its last handle closes; the handle needs
  // Delete access for this.
  return setInformation(AsHandle(file), FileDispositionInfoClass, &info, sizeof info) != FALSE;
}

bool MoveFileExA(const std::string& existingFile, std::uint32_t flags) {
  // With no new name and MovefileDelayUntilReboot, the file is removed at the next restart.
  return ::MoveFileExA(existingFile.c_str(), nullptr, flags) != FALSE;
}

std::string GetWindowsDirectoryA() { return SystemFolder(::GetWindowsDirectoryA); }

std::string GetSystemWindowsDirectoryA() {
  using SystemWindowsCall = UINT(WINAPI*)(LPSTR, UINT);
  // Older systems lack this call, and the function then returns an empty string.
  const auto get = Procedure<SystemWindowsCall>("kernel32.dll", "GetSystemWindowsDirectoryA");
  return get == nullptr ? std::string() : SystemFolder(get);
}

std::string GetSystemDirectoryA() { return SystemFolder(::GetSystemDirectoryA); }

bool SetCurrentDirectoryA(const std::string& path) {
  return ::SetCurrentDirectoryA(path.c_str()) != FALSE;
}

}  // namespace os
