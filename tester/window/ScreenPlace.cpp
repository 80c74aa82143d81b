// SPDX-License-Identifier: MIT
#include "window/ScreenPlace.h"

#include <QGuiApplication>
#include <QScreen>

namespace korvel::tester {

// Tests the centre of the place against each screen's available area, so a window partly off the
// edge stays put; otherwise the primary screen decides.
QRect onSomeScreen(const QRect &place)
{
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().contains(place.center()))
            return place;
    const QScreen *primary = QGuiApplication::primaryScreen();
    // With no screen there is no area to fit the place into.
    if (!primary)
        return place;
    const QRect room = primary->availableGeometry();
    return QRect(room.topLeft() + QPoint(40, 40), place.size().boundedTo(room.size()));
}

} // namespace korvel::tester
