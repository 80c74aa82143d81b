// SPDX-License-Identifier: MIT
// The interactive window move on Windows: the system's own title-bar move, started for a
// borderless window by releasing the mouse capture and sending it the move command.
#include "gui/platform/WindowSystem.h"
#include "gui/widgets/WindowDragHelper.h"

namespace WindowMove {

bool start(QWidget *window)
{
    WindowSystem::startMove(window);
    return true;
}

} // namespace WindowMove
