// SPDX-License-Identifier: MIT
// Windows: the system's own move loop and the window class's drop shadow.
#include "gui/platform/WindowSystem.h"

#include <QWidget>
#include <windows.h>

namespace WindowSystem {
namespace {

// The system move command combined with the caption hit-test code: the window moves as
// if its title bar were dragged.
constexpr WPARAM kMoveByCaption = SC_MOVE | HTCAPTION; // 0xF012

HWND handleOf(QWidget *widget)
{
    return reinterpret_cast<HWND>(widget->window()->winId());
}

} // namespace

void startMove(QWidget *widget)
{
    const HWND window = handleOf(widget);
    ReleaseCapture();
    SendMessageW(window, WM_SYSCOMMAND, kMoveByCaption, 0);
}

void setClassDropShadow(QWidget *window, bool enabled)
{
    const HWND handle = handleOf(window);
    const ULONG_PTR style = GetClassLongPtrW(handle, GCL_STYLE);
    const ULONG_PTR wanted = enabled ? style | CS_DROPSHADOW : style & ~ULONG_PTR(CS_DROPSHADOW);
    if (wanted != style)
        SetClassLongPtrW(handle, GCL_STYLE, LONG_PTR(wanted));
}

} // namespace WindowSystem
