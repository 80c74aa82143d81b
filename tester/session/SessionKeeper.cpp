// SPDX-License-Identifier: MIT
#include "SessionKeeper.h"

// Merges a stored description of the run with the replay's tick index and log, and writes the
// result to a path the caller names or to the autosave path. Both routes build the session in the
// same method. Drawings and indicators are not fetched at save time: a save holds what was last
// handed in.
SessionKeeper::SessionKeeper(SessionFile::Session run, std::string autosavePath)
    : m_run(std::move(run))
    , m_autosavePath(std::move(autosavePath))
    , m_lastAutosave(Clock::now())
{ }

SessionFile::Session SessionKeeper::current(const ReplaySession &replay) const
{
    SessionFile::Session session = m_run;
    session.tick = replay.tickIndex();
    session.log = replay.log();
    return session;
}

void SessionKeeper::setWindowState(std::vector<Drawings::Drawing> drawings, QJsonArray indicators)
{
    m_run.drawings = std::move(drawings);
    m_run.indicators = std::move(indicators);
}

std::string SessionKeeper::save(const std::string &path, const ReplaySession &replay)
{
    const std::string error = SessionFile::write(path, current(replay));
    return error.empty() ? "session saved to " + path : "saving the session failed: " + error;
}

std::string SessionKeeper::autosaveIfDue(const ReplaySession &replay)
{
    const auto now = Clock::now();
    if (m_autosavePath.empty() || now - m_lastAutosave < autosaveInterval)
        return {};
    // The interval restarts before the write is tried, so an unchanged session or a failed write
    // also waits the full interval before the next attempt.
    m_lastAutosave = now;
    const SessionFile::Session session = current(replay);
    const QByteArray json = SessionFile::toJson(session);
    if (json == m_lastSaved)
        return {};
    const std::string error = SessionFile::write(m_autosavePath, session);
    if (error.empty()) {
        m_lastSaved = json;
        m_autosaveFailing = false;
        return {};
    }
    if (std::exchange(m_autosaveFailing, true))
        return {};
    return "autosave failed: " + error;
}
