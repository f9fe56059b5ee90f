// Completing an installation whose files are already in the install
// directory, by the tool that lies there.
#pragma once

// Registers the uninstall entry, appends the installation's entries to
// "REMOVE.DAT", copies the prepared shortcuts into the Start menu and, if
// the user wants it, into the Startup folder, and reports success or a
// partial failure in one box.  The shortcuts and the log are those of the
// install directory, whatever the current directory; run from any other
// folder, the tool refuses with a box and changes nothing.
void InstallMain();
