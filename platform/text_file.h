// Text files as both programs read them: the user's reminders and the
// install log.
#pragma once

// Ctrl-Z at the start of a line ends a text file, as DOS ended them; what
// follows it is not read.
constexpr char CtrlZ = 0x1A;
