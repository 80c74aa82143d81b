// SPDX-License-Identifier: MIT
#pragma once

// How long a reader that was woken by a frame of its process being taken looks for the
// answer before it sleeps again (PeerWait.h says why such a wake comes).
//
// An answer that follows within microseconds is caught without the peer's wake-up of a
// sleeping reader; a peer that does not answer so costs the reader that short look only a
// few times: after three looks in a row found nothing, the reader rests for a while, not
// woken by frames taken, as any reader sleeps until its peer sends.

#include <chrono>

namespace korvel::link {

class AnswerSpin
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::microseconds kLook { 10 };
    static constexpr int kMissesBeforeRest = 3;
    static constexpr std::chrono::milliseconds kRest { 100 };

    // Whether to be woken by frames taken, and look for their answers, now.
    bool looking(Clock::time_point now) const { return now >= m_restUntil; }

    void caught() { m_misses = 0; }

    void missed(Clock::time_point now)
    {
        if (++m_misses < kMissesBeforeRest)
            return;
        m_misses = 0;
        m_restUntil = now + kRest;
    }

private:
    int m_misses = 0;
    Clock::time_point m_restUntil {};
};

} // namespace korvel::link
