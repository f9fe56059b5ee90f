// The start of a removal: the tool, run from the install directory, copies
// itself and its install log to a place of the removal's own, has Windows
// delete the copies at its next start, and starts the copy to do the
// removal, so that no program file in the install directory is running
// meanwhile.
//
// On the NT family that place is a new folder below the shared Windows
// folder's Temp, made by this run with rights for administrators and the
// system only; a user's program can neither change the copies nor re-point
// a folder on their path.  The 9x family, which has no rights on files, takes
// TEMP and WININIT.INI, which is the only place it reads such deletions from.
#pragma once

#include <string>

// Asks whether the product is to be removed; on Yes makes the two copies,
// notes them for deletion at the next start, and starts the copy with
// "/REMOVE", which removes the product and then its uninstall entry.  A box
// tells when the copy could not be made or started.
void StartRemoval();

// The value of the environment variable of that name (ASCII letters
// compared without regard to case), empty when there is none.  Each entry
// of the environment is looked at in its first 255 characters only.
std::string GetEnvValue(const std::string& name);
