// SPDX-License-Identifier: MIT
#include "FrameIntake.h"

namespace korvel::link {

FrameIntake::FrameIntake(const ServerHooks &hooks)
    : m_hooks(hooks)
    , m_sink([this](std::int32_t slot, std::string &&text) {
        m_last = m_hooks.frame(slot, std::move(text));
        m_framed = m_completed = true;
    })
    , m_sync([this] {
        m_out += encodeSyncReply(m_last == Verdict::Refused ? kSyncRefused : kSyncTaken);
        m_last = Verdict::Taken;
    })
    , m_skip([this](std::int32_t slot) {
        if (m_hooks.skipped)
            m_hooks.skipped(slot);
        m_last = Verdict::Refused;
        m_framed = m_completed = true;
    })
{
    if (m_hooks.reads)
        m_decoder.setSlotFilter(m_hooks.reads);
}

bool FrameIntake::take(const char *data, std::size_t size, std::size_t &partialTotal, bool &completed)
{
    m_completed = false;
    const bool fed = m_decoder.feed(data, size, m_sink, &m_sync, &m_skip);
    completed = m_completed;
    if (!fed)
        return false;
    partialTotal += m_decoder.partialBytes();
    partialTotal -= m_partial;
    m_partial = m_decoder.partialBytes();
    if (m_partial > 0 && m_hooks.mayBuffer && !m_hooks.mayBuffer(partialTotal)) {
        // A frame that cannot fit while it arrives would be refused once whole: its bytes
        // are read and let go, and the connection goes on.
        m_decoder.skipCurrentFrame();
        partialTotal -= m_partial;
        m_partial = 0;
    }
    return true;
}

} // namespace korvel::link
