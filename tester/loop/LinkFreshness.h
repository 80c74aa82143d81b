// SPDX-License-Identifier: MIT
#pragma once

#include "agent/CommandAge.h"

#include <chrono>
#include <optional>
#include <string_view>

namespace korvel::tester {

// Frames on the link carry no time of sending, so the tester bounds a command's wait from
// its own side: a frame read now reached the link after the tester last read it, so it
// waited at most as long as the tester had not read. Normally that is a few milliseconds.
// When the tester has not read for longer than the limit (it was stopped, e.g. by SIGSTOP,
// or starved), everything read in the next moments may be that old: trade commands read
// within a settling time after such a pause are refused rather than executed at a price
// the trader never saw. The settling time covers the frames the link's own thread takes
// in from the socket after the pause, which reach the slots a little later.
class LinkFreshness
{
public:
    using Clock = std::chrono::steady_clock;

    explicit LinkFreshness(Clock::duration limit = agent::CommandAgeLimit,
        Clock::duration settle = std::chrono::seconds(1), Clock::time_point now = Clock::now());

    // The link is read at `now`.
    void onRead(Clock::time_point now);
    // How long a frame read at `now` may have waited, when that may be over the limit.
    std::optional<Clock::duration> possibleWait(Clock::time_point now) const;

private:
    Clock::duration m_limit;
    Clock::duration m_settle;
    Clock::time_point m_lastRead;
    Clock::time_point m_suspectUntil {};
    Clock::duration m_pause {};
};

// Orders, closes, modifications and group closes: the commands whose result depends on the
// price at which they are executed.
bool isTradeCommand(std::string_view message);

} // namespace korvel::tester
