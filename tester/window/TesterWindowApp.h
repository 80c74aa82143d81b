// SPDX-License-Identifier: MIT
#pragma once

#include "data/PriceSeries.h"
#include "engine/BlindDates.h"
#include "engine/options/TesterOptions.h"
#include "loop/LinkLoop.h"
#include "replay/TickLayout.h"
#include "session/SessionKeeper.h"

#include <memory>
#include <optional>
#include <vector>

namespace korvel::tester {

// Runs the tester with its window until the window is closed or a stop is requested;
// prints the report at the end. Returns the exit status.
// The first `historyBars` bars are shown as history before the start; with `ticks` a tick
// file's own ticks are played; a resumed session is replayed before the window shows. The
// replay meets the panel over `link`. A blind session's `dates` are hidden until revealed.
int runTesterWindow(int argc, char **argv, const TesterOptions &options, std::shared_ptr<const std::vector<Bar>> bars,
    std::size_t historyBars, std::shared_ptr<const ReplayTicks> ticks, SessionKeeper &keeper,
    const std::optional<SessionFile::Session> &resumed, const volatile int &stopRequested, PanelLink link,
    const BlindDates::Shield &dates = {});

} // namespace korvel::tester
