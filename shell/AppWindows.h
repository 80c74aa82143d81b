#pragma once

// Creates the program's five windows in their fixed order (order panel first,
// then debug console, connection window, order list window, about window) and
// sets the program-wide pointers. The order panel is the main window.
//
// With the single-instance guard, the guard (a child of the order
// panel) claims the program's identity right after the order panel is created; the
// remaining windows are created either way. Tests create the windows without it,
// since many copies of one test program run at the same time.
void CreateAppWindows(bool withSingleInstanceGuard = false);

// True when the guard found another copy of the program running: the program then
// shows no window and ends.
bool AnotherInstanceRunning();

// Destroys the five windows (the debug console gives standard output back).
void DestroyAppWindows();
