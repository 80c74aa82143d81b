// SPDX-License-Identifier: MIT
// A display on Windows: the desktop is always there.
#include "platform/Display.h"

bool hasDisplay()
{
    return true;
}
