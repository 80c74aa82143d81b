// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

class QWidget;

// Asks for the date and time (UTC, as the data) to jump to, between `earliest` and `latest`.
std::optional<std::int64_t> askJumpTime(QWidget *parent, std::int64_t earliest, std::int64_t latest);
