// SPDX-License-Identifier: MIT
// Restart and rewind of the link loop's replay.
#include "data/TextFormat.h"
#include "loop/LinkLoop.h"
#include "replay/ReplayDates.h"

namespace korvel::tester {

namespace {

std::string keptText(const std::string &lines)
{
    if (lines.empty())
        return {};
    const bool several = lines.find(',') != std::string::npos;
    return "; the " + lines + (several ? " lines kept at their prices" : " line kept at its price");
}

} // namespace

LinkLoop::Rewound LinkLoop::restart()
{
    Rewound done;
    // Only trades, the account and the journal start again: the lines and the speed are the
    // trader's tools and stay, so the panel (which keeps its boxes and knob) still agrees.
    const TraderTools tools = m_session.tools();
    done.journal = m_session.replay(CommandLog {}, 1, false);
    m_session.restoreTrades({}, {}); // a new session: the ended one kept its notes
    const std::string kept = m_session.restoreTools(tools);
    for (std::string &line : m_session.engine().takeJournal())
        done.journal.push_back(std::move(line));
    afterReplay("restarted from the first tick " + TextFormat::dateTime(m_session.engine().time()) + keptText(kept));
    return done;
}

LinkLoop::Rewound LinkLoop::rewindToBar(std::size_t bar)
{
    Rewound done;
    if (bar < m_session.historyBars()) {
        done.error = "the replay starts at " + TextFormat::dateTime(m_session.bars()[m_session.historyBars()].time);
        return done;
    }
    const std::size_t tick = bar < m_session.bars().size() ? m_session.tickAfterBar(bar) : 0;
    if (bar >= m_session.bars().size() || tick > m_session.tickIndex()) {
        done.error = "can only rewind to a bar that has closed";
        return done;
    }
    // Trades, the account and the journal go back; the lines and the speed stay as they are.
    const TraderTools tools = m_session.tools();
    const std::size_t commands = m_session.log().size();
    done.journal = m_session.replay(m_session.log(), tick, false);
    const std::size_t kept = m_session.log().size();
    const std::string keptLines = m_session.restoreTools(tools);
    for (std::string &line : m_session.engine().takeJournal())
        done.journal.push_back(std::move(line));
    afterReplay("rewound to the close of the bar of " + TextFormat::dateTime(m_session.bars()[bar].time) + ": "
        + std::to_string(kept) + " commands replayed, " + std::to_string(commands - kept) + " dropped"
        + keptText(keptLines));
    return done;
}

LinkLoop::Rewound LinkLoop::rewindToTime(std::int64_t time)
{
    const ReplayDates::Position at { m_session.tickIndex(), m_session.engine().time() };
    const ReplayDates::Target target
        = ReplayDates::rewindTarget(m_session.bars(), m_session.historyBars(), at, time, m_session.layout());
    if (target.kind == ReplayDates::Target::Go)
        return rewindToBar(m_session.layout().barOf(target.tick - 1));
    Rewound done;
    done.moved = false;
    if (target.kind == ReplayDates::Target::Refused)
        done.error = target.reason;
    else
        m_print("rewind: the replay is at " + TextFormat::dateTime(at.time) + " already");
    return done;
}

void LinkLoop::afterReplay(const std::string &summary)
{
    setPaused(true);
    // The end may lie ahead again, to be reported when it is reached; a jump under way
    // aimed from the old position and ends here.
    m_reported = false;
    m_jumpTarget.reset();
    m_print(summary);
}

} // namespace korvel::tester
