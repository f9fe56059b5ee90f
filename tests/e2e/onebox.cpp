// The least a Windows program can do to show the box that the viewer shows
// first on 15 March 2002: the same caption and text, from the same table,
// and the same owner, the shell's desktop window.  The measure for how long
// the viewer takes to its first box.
#include <windows.h>

#include "onebox_box.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  MessageBoxA(FindWindowA("Progman", nullptr), ONEBOX_TEXT, ONEBOX_CAPTION, MB_OK);
  return 0;
}
