// The run of the viewer, from its arguments to its last message box.
#pragma once

// The whole run: arguments, owner window, date, then the day's texts or the
// edition of another year, and the reminders.  Starts the viewer state
// afresh and fills every field of it.
void ViewerMain();
