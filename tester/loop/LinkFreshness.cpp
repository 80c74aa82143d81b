// SPDX-License-Identifier: MIT
#include "loop/LinkFreshness.h"

namespace korvel::tester {

// Tells whether a message just read may have been lying unread for a while, and for how long at
// most, and tells trade commands from other messages. Each read is reported through onRead, and a
// gap above the limit opens a period of doubt that lasts for the settle time. possibleWait answers
// within that period and is empty outside it. Construction counts as the first read, so a slow
// start is noticed as well.
LinkFreshness::LinkFreshness(Clock::duration limit, Clock::duration settle, Clock::time_point now)
    : m_limit(limit)
    , m_settle(settle)
    , m_lastRead(now)
{ }

void LinkFreshness::onRead(Clock::time_point now)
{
    const Clock::duration unread = now - m_lastRead;
    // A gap of exactly the limit still passes. Later reads in time do not shorten a period already
    // open, while another long gap starts a new one with its own length.
    if (unread > m_limit) {
        m_suspectUntil = now + m_settle;
        m_pause = unread;
    }
    m_lastRead = now;
}

std::optional<LinkFreshness::Clock::duration> LinkFreshness::possibleWait(Clock::time_point now) const
{
    // The bracket recovers the moment of the late read, so the result is the gap plus the time
    // since. With a settle time of 1 s and a gap of 5 s, a message seen 0.4 s after the late read
    // may have waited 5.4 s.
    if (now < m_suspectUntil)
        return m_pause + (now - (m_suspectUntil - m_settle));
    return std::nullopt;
}

bool isTradeCommand(std::string_view message)
{
    // Without a comma find returns npos and the whole message is the literal. Prefix cuts from
    // position 0 are valid for shorter texts too, so an empty message is simply no trade command.
    const std::string_view literal = message.substr(0, message.find(','));
    return literal.substr(0, 3) == "OP_" || literal == "Close_Order" || literal.substr(0, 7) == "Modify_"
        || literal == "Group_Order" || literal == "Group_Pending_Order";
}

} // namespace korvel::tester
