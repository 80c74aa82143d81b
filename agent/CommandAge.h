// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

namespace agent {

// The longest a trade command may have waited before it is carried out; older ones are
// refused. A click normally reaches its host within one tick: milliseconds, and at most the
// slowest pause per tick (a quarter of a second). A command that waited five seconds was
// queued while its host did not run (a paused strategy tester, a stopped process): carried
// out now it would trade at a price the trader never saw, and repeated clicks would all
// become orders. Both hosts, the tester and the terminal agent, use this figure.
inline constexpr std::chrono::seconds CommandAgeLimit { 5 };

inline bool isStale(std::chrono::steady_clock::duration waited)
{
    return waited > CommandAgeLimit;
}

} // namespace agent
