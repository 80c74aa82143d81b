// SPDX-License-Identifier: MIT
#include "session/SessionKeeper.h"

#include <QFile>
#include <QFileInfo>

namespace korvel::tester {

// Decides when a replay's session goes to disk, and pairs a JSON snapshot with a journal of what
// came after it. keepPrevious() has to run before the first autosaveIfDue(), whose writes would
// replace an earlier run's files; attach() then routes commands to recordCommand() and
// recordReplay(). No timer runs here, so the owner has to call autosaveIfDue() again and again.
// The recorder calls return nothing, so a journal error waits in m_pendingError until
// autosaveIfDue() reports it. After finish(), commands and autosaves are ignored.
SessionKeeper::SessionKeeper(SessionFile::Session run, std::string autosavePath)
    : m_run(std::move(run))
    , m_autosavePath(std::move(autosavePath))
    , m_lastAutosave(Clock::now())
    , m_lastPosition(Clock::now())
{ }

std::string SessionKeeper::datedPath(const std::string &path, const QDateTime &when)
{
    const QFileInfo info(QString::fromStdString(path));
    const QString stem = info.path() + '/' + info.completeBaseName() + '-' + when.toString("yyyy-MM-dd-HHmmss");
    QString candidate = stem + ".json";
    // A name is free only when neither a snapshot nor a journal has it; a leftover journal would
    // otherwise be read as belonging to the new snapshot.
    for (int n = 2; QFileInfo::exists(candidate)
         || QFileInfo::exists(QString::fromStdString(SessionJournal::pathFor(candidate.toStdString())));
         ++n)
        candidate = stem + '-' + QString::number(n) + ".json";
    return candidate.toStdString();
}

std::string SessionKeeper::keepPrevious(const std::string &resumeFile)
{
    const QString snapshot = QString::fromStdString(m_autosavePath);
    const QString journal = QString::fromStdString(SessionJournal::pathFor(m_autosavePath));
    // A journal without its snapshot is still enough to go on.
    if (m_autosavePath.empty() || (!QFileInfo::exists(snapshot) && !QFileInfo::exists(journal)))
        return {};
    // Canonical paths are compared, so a relative path or a symbolic link to the autosave is
    // recognised too.
    if (!resumeFile.empty()
        && QFileInfo(QString::fromStdString(resumeFile)).canonicalFilePath() == QFileInfo(snapshot).canonicalFilePath())
        return {}; // it is being resumed, and goes on where it is
    SessionFile::ReadResult read = SessionJournal::readWithJournal(m_autosavePath);
    // An unreadable autosave also has an empty log, so the error is tested first: damaged files
    // are kept, not dropped as empty.
    if (read.error.empty() && read.session.log.size() == 0)
        return {}; // nothing the trader did is in it
    Previous previous;
    previous.damaged = read.error;
    previous.session = std::move(read.session);
    // The journal is read a second time for its end mark. A journal that is absent, unusable or
    // without that mark counts as unfinished.
    const SessionJournal::ReadResult marks = SessionJournal::read(journal.toStdString(), previous.session.checksum);
    previous.unfinished = !(marks.found && marks.error.empty() && marks.contents.ended);
    // The date comes from the journal where there is one, as it is written more often than the
    // snapshot; it has to be read before the files move.
    const QDateTime when = QFileInfo(QFileInfo::exists(journal) ? journal : snapshot).lastModified();
    previous.path = datedPath(m_autosavePath, when);
    const QString kept = QString::fromStdString(previous.path);
    // A file that is not there counts as moved. The journal is renamed only once the snapshot has
    // been, under the name pathFor() gives for the new path, so the two still find each other.
    const bool moved = (!QFileInfo::exists(snapshot) || QFile::rename(snapshot, kept))
        && (!QFileInfo::exists(journal)
            || QFile::rename(journal, QString::fromStdString(SessionJournal::pathFor(previous.path))));
    if (!moved) {
        const std::string autosave = m_autosavePath;
        // An empty path also switches off the journal, finish() and keepEnded(), which all test
        // it.
        m_autosavePath.clear(); // never written over
        return "the autosave " + autosave + " holds an earlier session and could not be moved aside to " + previous.path
            + ", so this run keeps no autosave";
    }
    const std::string what
        = previous.unfinished ? "an unfinished session (the tester did not quit)" : "the previous session";
    const std::string count = previous.damaged.empty() ? " with " + std::to_string(previous.session.log.size())
            + (previous.session.log.size() == 1 ? " command" : " commands")
                                                       : " (damaged: " + previous.damaged + ")";
    // `previous` is emptied here, so the count above is built before it and the path below is
    // taken from m_previous.
    m_previous = std::move(previous);
    return "the autosave held " + what + count + "; it is kept as " + m_previous->path
        + ". This run starts a new session; to resume the old one: korvel-tester --resume " + m_previous->path;
}

void SessionKeeper::attach(ReplaySession &replay)
{
    replay.setRecorder(this);
}

SessionFile::Session SessionKeeper::current(const ReplaySession &replay) const
{
    // The copy of m_run brings the data, options and window state; what the replay changes is laid
    // over it.
    SessionFile::Session session = m_run;
    session.tick = replay.tickIndex();
    session.log = replay.log();
    session.tradeNotes = replay.trades().notes();
    session.droppedTrades = replay.trades().dropped();
    // True only for a blind run whose dates are no longer hidden; a run that was never blind gives
    // false.
    session.datesRevealed = replay.dates().blind() && !replay.dates().hides();
    return session;
}

void SessionKeeper::setWindowState(std::vector<Drawings::Drawing> drawings, QJsonArray indicators,
    std::vector<SessionFile::SavedChart> charts, std::optional<SessionFile::SavedPlace> window)
{
    m_run.drawings = std::move(drawings);
    m_run.indicators = std::move(indicators);
    m_run.charts = std::move(charts);
    m_run.window = window;
}

// Leaves m_lastSaved and the timers alone, so a save on request never delays or replaces the
// autosave.
std::string SessionKeeper::save(const std::string &path, const ReplaySession &replay)
{
    const std::string error = SessionFile::write(path, current(replay));
    return error.empty() ? "session saved to " + path : "saving the session failed: " + error;
}

std::string SessionKeeper::autosaveIfDue(const ReplaySession &replay)
{
    if (m_autosavePath.empty() || m_finished)
        return {};
    const auto now = Clock::now();
    std::string error;
    // Only the first call enters. It sets m_begun, from which moment recordCommand() appends; the
    // log written whole here covers the commands before it.
    if (!std::exchange(m_begun, true)) {
        m_lastAutosave = now;
        error = writeAutosave(current(replay));
        startJournal(replay.log(), replay.tickIndex());
    }
    // A replay that stands still adds no records, and a running one adds at most one per
    // positionInterval.
    if (replay.tickIndex() != m_journalTick && now - m_lastPosition >= positionInterval) {
        m_lastPosition = now;
        m_journalTick = replay.tickIndex();
        if (m_pendingError.empty())
            m_pendingError = m_journal.position(m_journalTick);
    }
    if (now - m_lastAutosave >= autosaveInterval || std::exchange(m_notesChanged, false)) {
        m_lastAutosave = now;
        const SessionFile::Session session = current(replay);
        // The whole JSON is compared with the last one written, so an idle session is not
        // rewritten. After a failed write m_lastSaved is still the old text, and the next due call
        // tries again.
        if (SessionFile::toJson(session) != m_lastSaved) {
            error = writeAutosave(session);
            // The snapshot holds everything now: the journal starts again from it, so it
            // never grows past half a minute of positions.
            if (error.empty())
                startJournal(session.log, session.tick);
        }
    }
    // A snapshot error goes first; the journal's stays pending for a later call.
    if (error.empty())
        error = std::exchange(m_pendingError, {});
    return failure(error);
}

std::string SessionKeeper::keepEnded(const ReplaySession &replay)
{
    const TesterEngine &engine = replay.engine();
    if (m_autosavePath.empty() || (engine.openOrders().empty() && engine.history().empty()))
        return {}; // without trades a restart takes nothing away: the lines stay
    const std::string path = datedPath(m_autosavePath, QDateTime::currentDateTime());
    const std::string error = SessionFile::write(path, current(replay));
    return error.empty()
        ? "the ended session is kept as " + path + " (korvel-tester --resume " + path + " brings it back)"
        : "keeping the ended session failed: " + error;
}

void SessionKeeper::finish(const ReplaySession &replay)
{
    // The exchange makes a second call do nothing.
    if (m_autosavePath.empty() || std::exchange(m_finished, true))
        return;
    const SessionFile::Session session = current(replay);
    if (writeAutosave(session).empty())
        startJournal(session.log, session.tick);
    // The end mark has to come last: startJournal() writes the file anew and would wipe out an
    // earlier one.
    m_journal.end();
}

void SessionKeeper::recordCommand(const LoggedCommand &command)
{
    if (!m_begun || m_autosavePath.empty() || m_finished)
        return; // before the first write, which holds the whole log
    // Only the first error is held until it is reported; later ones do not replace it.
    if (const std::string error = m_journal.append(command); !error.empty() && m_pendingError.empty())
        m_pendingError = error;
    // The command's record already carries its tick, so no separate position is due for it.
    m_journalTick = std::max(m_journalTick, command.tick);
}

void SessionKeeper::recordReplay(const CommandLog &log, std::size_t tick)
{
    // After a rewind the log may be shorter than the journal, and appending cannot take records
    // back, so the file is written whole.
    if (m_begun && !m_autosavePath.empty() && !m_finished)
        startJournal(log, tick);
}

std::string SessionKeeper::writeAutosave(const SessionFile::Session &session)
{
    const std::string error = SessionFile::write(m_autosavePath, session);
    if (error.empty())
        m_lastSaved = SessionFile::toJson(session);
    return error;
}

void SessionKeeper::startJournal(const CommandLog &log, std::size_t tick)
{
    const std::string error = m_journal.start(SessionJournal::pathFor(m_autosavePath), m_run.checksum, log, tick);
    m_journalTick = tick;
    if (!error.empty() && m_pendingError.empty())
        m_pendingError = error;
}

std::string SessionKeeper::failure(const std::string &error)
{
    if (error.empty()) {
        m_failing = false;
        return {};
    }
    // The exchange returns the earlier state: the first failure passes, and one directly after it
    // is silenced.
    if (std::exchange(m_failing, true))
        return {};
    return "autosave failed: " + error;
}

} // namespace korvel::tester
