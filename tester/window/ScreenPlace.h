// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>

namespace korvel::tester {

// Where a saved window place is brought back: as saved while its middle lies on one of the
// screens; one that lies on no screen now (a screen taken away since) goes near the corner
// of the first, no larger than it. The tester window and its chart windows go by it alike.
QRect onSomeScreen(const QRect &place);

} // namespace korvel::tester
