// SPDX-License-Identifier: MIT
// A display on POSIX: an X11 or Wayland one named in the environment.
#include "platform/Display.h"

#include <cstdlib>

namespace korvel::tester {

bool hasDisplay()
{
    const char *x11 = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace korvel::tester
