// Hand-over to the edition of another year.
#pragma once

#include <string>

// Starts the edition of the displayed year from the viewer's own folder
// with the argument text; true when a process was started.  Reads
// Viewer.year and Viewer.argumentText.
bool LaunchEditionForYear();

// The file name of the edition of a year ("DV.EXE" for 2001, "DV3.EXE" for
// 2003), empty for 2000 and earlier.
std::string EditionFileName(unsigned year);
