// SPDX-License-Identifier: MIT
// Linux (X11, Wayland): Qt's own system move; shadows are the compositor's.
#include "gui/platform/WindowSystem.h"

#include <QWidget>
#include <QWindow>

namespace WindowSystem {

void startMove(QWidget *widget)
{
    if (QWindow *window = widget->window()->windowHandle())
        window->startSystemMove();
}

void setClassDropShadow(QWidget *, bool) { }

} // namespace WindowSystem
