// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

// The few things a window asks of the platform's window system directly, one
// implementation per platform (WindowSystem.cpp, WindowSystem_win.cpp).
namespace WindowSystem {

// Moves the top-level window of `widget` with the mouse until the button is released,
// as a drag of its title bar would; for borderless windows.
void startMove(QWidget *widget);

// Adds or removes the system's drop shadow in the window class of `window`. The class
// style is read when a window is shown: a window shown while it is set keeps its shadow.
// Where the window manager or the compositor draws shadows, this does nothing.
void setClassDropShadow(QWidget *window, bool enabled);

} // namespace WindowSystem
