// Files read whole, and copies held and checked against what they were
// made from.  The removal's copies lie in TEMP, which every program of the
// user can write, while the removal runs as administrator.
#pragma once

#include <string>

#include "os.h"

// Appends the bytes from the file's current position to its end.  False
// after a read error; what was read before it is kept.
bool ReadToEnd(os::Handle file, std::string& bytes);

// The whole file, read with others allowed to read it only.  False when it
// cannot be opened or read to its end.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Opens the copy so that nobody may write or delete it while the handle is
// open (reading it, and so running it, stays possible), then compares it
// with its source.  The open handle when it holds exactly the source's
// bytes; otherwise InvalidHandle, and nothing is left open.
os::Handle HoldCopyOf(const std::string& copy, const std::string& source);
