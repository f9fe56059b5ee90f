// Start of a program on Windows: no window, no console; the program's main
// procedure does everything through the seam and the process ends with 0.
#include <windows.h>

#include "program.h"

namespace {

// LOAD_LIBRARY_SEARCH_SYSTEM32, which older headers lack.
constexpr DWORD SearchSystemFolderOnly = 0x00000800;

// DLLs that the system loads for the program later (for its first message
// box, say) are taken from the system folder only.  The viewer runs from
// wherever it was put, a folder its user's other programs can write; the
// tool may be started in such a folder, and the removal's copy runs as
// administrator from TEMP on the 9x family.  A file of such a DLL's name
// there, or in the current directory, would otherwise be loaded into the
// process.  The calls are found at run time:
// SetDefaultDllDirectories is missing on systems without its update, and
// there SetDllDirectoryA("") at least takes the current directory out of
// the search.
void LimitLibrarySearch() {
  typedef BOOL(WINAPI * SetDefaultDllDirectoriesCall)(DWORD);
  typedef BOOL(WINAPI * SetDllDirectoryCall)(LPCSTR);
  const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) return;
  const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesCall>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefault != nullptr && setDefault(SearchSystemFolderOnly)) return;
  const auto setDirectory = reinterpret_cast<SetDllDirectoryCall>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "SetDllDirectoryA")));
  if (setDirectory != nullptr) setDirectory("");
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  LimitLibrarySearch();
  ProgramMain();
  return 0;
}
