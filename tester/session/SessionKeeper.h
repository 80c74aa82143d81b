// SPDX-License-Identifier: MIT
#pragma once

#include "replay/ReplaySession.h"
#include "session/SessionFile.h"
#include "session/SessionJournal.h"

#include <QDateTime>

#include <chrono>
#include <optional>
#include <string>

namespace korvel::tester {

// Keeps the running session on disk: every command in the journal before it takes effect,
// the position a few times a second, and a whole snapshot (the autosave) at the start and
// every half minute when anything changed. Saves on request, and keeps an ended session
// (an earlier run's autosave, a restarted session) under a dated name beside the autosave.
// Lives on the thread that owns the replay.
class SessionKeeper : public SessionRecorder
{
public:
    static constexpr std::chrono::seconds autosaveInterval { 30 };
    static constexpr std::chrono::milliseconds positionInterval { 200 };

    // An earlier run's session, found in the autosave at the start and kept aside.
    struct Previous
    {
        std::string path; // where it is kept now
        bool unfinished = false; // the tester was killed or crashed, not quit
        std::string damaged; // why it cannot be read, if it cannot
        SessionFile::Session session;
    };

    // `run` describes the data and options; an empty autosave path turns keeping off.
    SessionKeeper(SessionFile::Session run, std::string autosavePath);

    const SessionFile::Session &run() const { return m_run; }
    const std::string &autosavePath() const { return m_autosavePath; }

    // Before anything is written: an autosave that holds commands (or cannot be read) is
    // moved, with its journal, to a dated name beside it, unless it is `resumeFile`. Returns
    // the line for standard error, empty when nothing was kept.
    std::string keepPrevious(const std::string &resumeFile);
    const std::optional<Previous> &previous() const { return m_previous; }

    // Starts keeping `replay`: hears its commands from now on. The first autosaveIfDue()
    // writes the autosave and the journal whole, after a resume the owner applied first.
    void attach(ReplaySession &replay);

    // The session as it stands, with the window's drawings and indicators.
    SessionFile::Session current(const ReplaySession &replay) const;
    void setWindowState(std::vector<Drawings::Drawing> drawings, QJsonArray indicators,
        std::vector<SessionFile::SavedChart> charts, std::optional<SessionFile::SavedPlace> window);

    // Writes the session to `path`; returns the line for the journal.
    std::string save(const std::string &path, const ReplaySession &replay);
    // Writes the position and the autosave when they are due; returns a line for the
    // journal when writing failed (reported once until it works again), else empty.
    std::string autosaveIfDue(const ReplaySession &replay);
    // A session about to be ended (by a restart) is saved under a dated name beside the
    // autosave when it holds trades; returns the line for the journal, else empty.
    std::string keepEnded(const ReplaySession &replay);
    // The tester quits: the last autosave, and the journal marks the session finished.
    void finish(const ReplaySession &replay);

    // "autosave-1.json" -> "autosave-1-2027-01-02-140501.json" (with "-2" and on when that
    // is taken), beside it.
    static std::string datedPath(const std::string &path, const QDateTime &when);

    void recordCommand(const LoggedCommand &command) override;
    void recordReplay(const CommandLog &log, std::size_t tick) override;
    // Notes are in no journal record: the next autosaveIfDue() writes the autosave at once.
    void recordNotes() override { m_notesChanged = true; }

private:
    using Clock = std::chrono::steady_clock;

    std::string writeAutosave(const SessionFile::Session &session);
    void startJournal(const CommandLog &log, std::size_t tick);
    std::string failure(const std::string &error);

    SessionFile::Session m_run;
    std::string m_autosavePath;
    std::optional<Previous> m_previous;
    SessionJournal::Writer m_journal;
    bool m_begun = false; // the autosave and journal were written for this run
    bool m_finished = false;
    Clock::time_point m_lastAutosave;
    Clock::time_point m_lastPosition;
    std::size_t m_journalTick = 0; // the position the journal holds
    QByteArray m_lastSaved; // what the autosave holds
    std::string m_pendingError; // a journal write that failed, for the next report
    bool m_failing = false;
    bool m_notesChanged = false;
};

} // namespace korvel::tester
