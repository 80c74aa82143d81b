// SPDX-License-Identifier: MIT
#pragma once

#include "ReplaySession.h"
#include "SessionFile.h"

#include <chrono>
#include <string>

// Saves the running session: on request, and every half minute to the autosave file
// when anything changed, so a crash loses at most that much. Lives on the thread that
// owns the replay.
class SessionKeeper
{
public:
    static constexpr std::chrono::seconds autosaveInterval { 30 };

    // `run` describes the data and options; an empty autosave path turns autosave off.
    SessionKeeper(SessionFile::Session run, std::string autosavePath);

    const SessionFile::Session &run() const { return m_run; }
    const std::string &autosavePath() const { return m_autosavePath; }

    // The session as it stands, with the window's drawings and indicators.
    SessionFile::Session current(const ReplaySession &replay) const;
    void setWindowState(std::vector<Drawings::Drawing> drawings, QJsonArray indicators);

    // Writes the session to `path`; returns the line for the journal.
    std::string save(const std::string &path, const ReplaySession &replay);
    // Writes the autosave when it is due and the session changed; returns a line for the
    // journal when writing failed (reported once until it works again), else empty.
    std::string autosaveIfDue(const ReplaySession &replay);

private:
    using Clock = std::chrono::steady_clock;

    SessionFile::Session m_run;
    std::string m_autosavePath;
    Clock::time_point m_lastAutosave;
    QByteArray m_lastSaved; // what the autosave holds
    bool m_autosaveFailing = false;
};
