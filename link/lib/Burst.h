// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>

namespace korvel::link {

// Counts events and says when one starts a burst (none in the second before), so a
// flood is reported in one line with the count so far instead of one line per event.
class Burst
{
public:
    bool count()
    {
        const auto now = std::chrono::steady_clock::now();
        ++m_total;
        const bool starts = m_total == 1 || now - m_last > std::chrono::seconds(1);
        m_last = now;
        return starts;
    }
    std::uint64_t total() const { return m_total; }

private:
    std::uint64_t m_total = 0;
    std::chrono::steady_clock::time_point m_last {};
};

} // namespace korvel::link
