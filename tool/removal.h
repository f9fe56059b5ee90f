// The removal itself, run from the copy of the tool that the hand-off
// made: it deletes what the install log beside it lists, last line first,
// and then the product's uninstall entry.
#pragma once

#include <cstdint>
#include <string>

// Waits for the starting process to end, reads the log copy and, when it is
// the install log byte for byte, acts on each line from the last to the
// first, deletes the uninstall entry and reports the outcome in one box.
void RemoveMain();

// Returns once the local clock has advanced by that many milliseconds.
// Setting the clock back meanwhile lengthens the wait by as much, but never
// leaves more than the whole wait still to go; setting it forward ends the
// wait early.
void WaitMilliseconds(std::uint16_t milliseconds);
