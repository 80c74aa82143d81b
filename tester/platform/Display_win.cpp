// SPDX-License-Identifier: MIT
// A display on Windows: the desktop is always there.
#include "platform/Display.h"

namespace korvel::tester {

bool hasDisplay()
{
    return true;
}

} // namespace korvel::tester
