// SPDX-License-Identifier: MIT
#pragma once

#include "engine/BlindDates.h"

#include <cstdint>
#include <optional>

class QWidget;

namespace korvel::tester {

// Asks for the date and time (UTC, as the data) to jump to, starting at `now`, the replay's
// time. A time outside the data (`first` to `last`) is refused there, with the data's range,
// and the dialog stays open to correct it.
// While `dates` hides them, the time is asked as a day number (day 1 is the start's day), its
// weekday shown beside it, and a time of day; a refusal names the range the same way.
std::optional<std::int64_t> askJumpTime(
    QWidget *parent, std::int64_t now, std::int64_t first, std::int64_t last, const BlindDates::Shield &dates = {});

} // namespace korvel::tester
