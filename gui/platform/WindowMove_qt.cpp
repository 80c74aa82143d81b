// SPDX-License-Identifier: MIT
// The interactive window move through Qt's own request to the window system (on X11 the
// window manager's move, on Wayland the compositor's).
#include "gui/widgets/WindowDragHelper.h"

#include <QWidget>
#include <QWindow>

namespace WindowMove {

bool start(QWidget *window)
{
    QWindow *handle = window->windowHandle();
    return handle && handle->startSystemMove();
}

} // namespace WindowMove
