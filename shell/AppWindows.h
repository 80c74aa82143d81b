#pragma once

// Creates the program's five windows in their fixed order (order panel first,
// then debug console, connection window, order list window, about window) and
// sets the program-wide pointers. The order panel is the main window.
void CreateAppWindows();

// Destroys the five windows (the debug console gives standard output back).
void DestroyAppWindows();
