// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

class QWidget;

// Asks for the date and time (UTC, as the data) to jump to, starting at `now`, the replay's
// time. A time outside the data (`first` to `last`) is refused there, with the data's range,
// and the dialog stays open to correct it.
std::optional<std::int64_t> askJumpTime(QWidget *parent, std::int64_t now, std::int64_t first, std::int64_t last);
