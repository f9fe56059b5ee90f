// The removal itself, run from the copy of the tool that the hand-off
// made: it deletes what the install log beside it lists, last line first,
// and then the product's uninstall entry.
#pragma once

#include <cstdint>
#include <string>

// Waits for the starting process to end, reads the log copy and, when it is
// the install log byte for byte, acts on each line from the last to the
// first, deletes the uninstall entry and reports the outcome in one box.
// Without a log copy, where a removal was stopped once the install log was
// gone, it finishes that removal: the installed tool, the install folder
// and the uninstall entry.
void RemoveMain();

// Whether a removal was stopped once the install log was gone: the system
// finds none of the product's files in the install folder, the log among
// them, but the installed tool (which may be there or not).  An
// installation whose log was deleted by hand keeps its other files, and is
// not taken apart without the log.
bool OnlyTheToolIsLeft();

// Returns once the local clock has advanced by that many milliseconds.
// Setting the clock back meanwhile lengthens the wait by as much, but never
// leaves more than the whole wait still to go; setting it forward ends the
// wait early.
void WaitMilliseconds(std::uint16_t milliseconds);
