// SPDX-License-Identifier: MIT
#include "session/SessionJournal.h"

#include "data/AtomicFile.h"
#include "data/DataSniffing.h"
#include "data/InputFile.h"
#include "data/TextFormat.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <algorithm>

namespace korvel::tester {

namespace SessionJournal {

namespace {

// The first line of a journal is this word, the version and the data's checksum, parted by single
// blanks. It carries no tag, since its version decides whether the lines after it have one.
constexpr const char *headerWord = "korvel-tester-journal";

constexpr qsizetype tagSize = 8;

// The first hex digits of the record's SHA-256: a bit changed on the disk shows.
QByteArray tagOf(const QByteArray &record)
{
    return QCryptographicHash::hash(record, QCryptographicHash::Sha256).toHex().left(tagSize);
}

// The record of a line of version 2 without its tag; empty when the tag does not match.
QByteArray untagged(const QByteArray &line)
{
    // The index of the blank before the tag: "end" plus its tag is 12 bytes, so body is 12 - 8 - 1
    // = 3. A line too short for a tag gives zero or less and is turned away before it is indexed.
    const qsizetype body = line.size() - tagSize - 1;
    if (body <= 0 || line[body] != ' ' || line.mid(body + 1) != tagOf(line.left(body)))
        return {};
    return line.left(body);
}

// A command at tick 120 becomes "P 120 text" plus its tag, with "L" in place of "P" when its
// source is a line.
QByteArray commandLine(const LoggedCommand &command)
{
    const char *kind = command.source == LoggedCommand::Source::Line ? "L " : "P ";
    return line(kind + QByteArray::number(qulonglong(command.tick)) + ' ' + QByteArray::fromStdString(command.text));
}

QByteArray positionLine(std::size_t tick)
{
    return line("at " + QByteArray::number(qulonglong(tick)));
}

std::optional<std::size_t> tickOf(const QByteArray &text)
{
    const auto value = TextFormat::parseUnsigned(std::string_view(text.constData(), std::size_t(text.size())));
    // The bound lies just below 2^53, so an accepted tick is also exact as a double.
    if (!value || *value > 9e15)
        return std::nullopt;
    return static_cast<std::size_t>(*value);
}

// Reads one record into `contents`; false when the line is none this program writes.
bool readRecord(const QByteArray &line, Contents &contents, std::size_t &lastCommandTick)
{
    if (line == "end") {
        contents.ended = true;
        return true;
    }
    if (line.startsWith("at ")) {
        const auto tick = tickOf(line.mid(3));
        // A later position replaces an earlier one even when it is smaller; parse() settles the
        // result against the last command.
        if (tick)
            contents.tick = *tick;
        return tick.has_value();
    }
    if (!line.startsWith("P ") && !line.startsWith("L "))
        return false;
    // The search starts behind the kind and its blank: in "P 120 text" it finds index 5, and the
    // three characters from index 2 are the tick.
    const qsizetype blank = line.indexOf(' ', 2);
    const auto tick = blank < 0 ? std::nullopt : tickOf(line.mid(2, blank - 2));
    // Commands may share a tick but never go back to an earlier one, as the log is replayed in
    // order.
    if (!tick || *tick < lastCommandTick)
        return false;
    LoggedCommand command;
    command.tick = *tick;
    command.source = line[0] == 'L' ? LoggedCommand::Source::Line : LoggedCommand::Source::Panel;
    // Everything behind the second blank is the text, so it may hold blanks itself.
    command.text = line.mid(blank + 1).toStdString();
    // Checked before anything is stored, so a refused line leaves the contents and the last
    // command's tick as they were.
    if (!SessionFile::commandProblem(command).empty())
        return false;
    lastCommandTick = *tick;
    contents.log.append(std::move(command));
    contents.ended = false; // commands after an end: the tester ran again
    return true;
}

std::string readHeader(const QByteArray &line, const std::string &checksum, int &fileVersion)
{
    const QList<QByteArray> words = line.split(' ');
    if (words.size() != 3 || words[0] != headerWord)
        return "not a korvel-tester journal";
    bool ok = false;
    fileVersion = words[1].toInt(&ok);
    if (!ok || fileVersion < 1)
        return "the journal's version \"" + DataSniffing::quoteField(words[1].toStdString())
            + "\" is not a whole number from 1";
    if (fileVersion > version)
        return "written by a newer korvel-tester (journal version " + std::to_string(fileVersion) + ")";
    if (words[2].toStdString() != checksum)
        return "the journal belongs to other data";
    return {};
}

// Whether `journal` holds every command of `snapshot`, in order, and perhaps more.
bool continues(const CommandLog &journal, const CommandLog &snapshot)
{
    // The size is compared first because std::equal takes its length from the snapshot alone and
    // would run past a shorter journal. A journal of A, B, C continues a snapshot of A, B, but not
    // one of A, C.
    const auto &a = journal.commands();
    const auto &b = snapshot.commands();
    return a.size() >= b.size() && std::equal(b.begin(), b.end(), a.begin());
}

} // namespace

// The tag covers the record without the blank and the line break. The record must hold no line
// break itself, since parse() splits the file at them.
QByteArray line(const QByteArray &record)
{
    return record + ' ' + tagOf(record) + '\n';
}

std::string pathFor(const std::string &snapshotPath)
{
    // "run.json" gives "run.journal" and "run.dat" gives "run.dat.journal"; a path that is nothing
    // but the suffix keeps it.
    const std::string suffix = ".json";
    if (snapshotPath.size() > suffix.size() && snapshotPath.ends_with(suffix))
        return snapshotPath.substr(0, snapshotPath.size() - suffix.size()) + ".journal";
    return snapshotPath + ".journal";
}

// Only a bad header or empty input is an error. A fault further down adds a note and keeps the
// records before it.
ReadResult parse(const QByteArray &bytes, const std::string &checksum)
{
    ReadResult result;
    result.found = true;
    qsizetype start = 0;
    std::size_t number = 0;
    std::size_t lastCommandTick = 0;
    int fileVersion = 0;
    Contents &contents = result.contents;
    while (start < bytes.size()) {
        ++number;
        // A line counts only with its line break, so a last record without one is dropped even if
        // its text looks complete.
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) {
            contents.notes.push_back("the journal's last line was cut off when the tester stopped (line "
                + std::to_string(number) + "): it is left out");
            break;
        }
        QByteArray line = bytes.mid(start, end - start);
        start = end + 1;
        // Taken off before the tag is checked, because the tag was computed without it.
        if (line.endsWith('\r'))
            line.chop(1);
        if (number == 1) {
            result.error = readHeader(line, checksum, fileVersion);
            if (!result.error.empty())
                return result;
            continue;
        }
        // Version 1 wrote its records without a tag.
        if (fileVersion >= 2)
            line = untagged(line);
        // A tag that does not match has left the line empty, which readRecord() refuses. Reading
        // stops here instead of skipping the line: a command missing from the middle would make
        // the replay run differently.
        if (line.size() > maxLineSize || !readRecord(line, contents, lastCommandTick)) {
            contents.notes.push_back("the journal is damaged at line " + std::to_string(number)
                + ": it and the lines after it are left out");
            break;
        }
    }
    if (number == 0)
        result.error = "the journal is empty";
    // The last position may be older than the last command: "at 100" followed by a command at 150
    // gives 150.
    contents.tick = std::max(contents.tick, lastCommandTick);
    return result;
}

ReadResult read(const std::string &path, const std::string &checksum)
{
    ReadResult result;
    // exists() follows links and is false for one whose target is gone; such a link still counts
    // as found, so it goes on to the read instead of passing for no journal.
    if (!QFileInfo::exists(QString::fromStdString(path)) && !QFileInfo(QString::fromStdString(path)).isSymLink())
        return result;
    result.found = true;
    // Only a regular file of a journal's size: a device or a FIFO would never end.
    InputFile file(path, "a journal");
    std::string bytes;
    if (const std::string problem = file.readAll(bytes, maxFileSize); !problem.empty()) {
        result.error = path + ": " + problem;
        return result;
    }
    result = parse(QByteArray::fromStdString(bytes), checksum);
    if (!result.error.empty())
        result.error = path + ": " + result.error;
    return result;
}

// The snapshot must be readable, while the journal can only add to it: when it is absent, faulty
// or does not fit, the session keeps the snapshot's log and tick.
SessionFile::ReadResult readWithJournal(const std::string &snapshotPath)
{
    SessionFile::ReadResult result = SessionFile::read(snapshotPath);
    if (!result.error.empty())
        return result;
    SessionFile::Session &session = result.session;
    const std::string journalPath = pathFor(snapshotPath);
    ReadResult journal = read(journalPath, session.checksum);
    if (!journal.found)
        return result;
    if (!journal.error.empty()) {
        session.notes.push_back(journal.error + "; the session is resumed from its last save");
        return result;
    }
    session.notes = std::move(journal.contents.notes);
    if (!continues(journal.contents.log, session.log)) {
        session.notes.push_back(
            journalPath + " does not continue the saved session; the session is resumed from its last save");
        return result;
    }
    // The journal's log replaces the snapshot's instead of being added to it, since start() writes
    // the whole log and the commands both hold would otherwise be played twice.
    session.log = std::move(journal.contents.log);
    // The later of the two positions wins, so a journal whose last position is older does not take
    // the session back.
    session.tick = std::max(session.tick, journal.contents.tick);
    return result;
}

QByteArray wholeText(const std::string &checksum, const CommandLog &log, std::size_t tick)
{
    // The inner brackets make a QByteArray first; two plain C strings cannot be joined with +.
    QByteArray text
        = headerWord + (" " + QByteArray::number(version)) + ' ' + QByteArray::fromStdString(checksum) + '\n';
    for (const LoggedCommand &command : log.commands())
        text += commandLine(command);
    return text + positionLine(tick);
}

std::string Writer::start(const std::string &path, const std::string &checksum, const CommandLog &log, std::size_t tick)
{
    // A QFile must be closed before it gets a new name. If a step below fails it stays closed, and
    // later appends report that the journal is not open.
    m_file.close();
    const QString name = QString::fromStdString(path);
    const QByteArray text = wholeText(checksum, log, tick);
    if (const std::string error
        = writeFileAtomically(path, std::string_view(text.constData(), std::size_t(text.size())));
        !error.empty())
        return "cannot write the journal: " + error;
    m_file.setFileName(name);
    // Append keeps the text just written, which WriteOnly alone would cut to nothing.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return "cannot open the journal " + path + ": " + m_file.errorString().toStdString();
    return {};
}

std::string Writer::append(const LoggedCommand &command)
{
    return appendLine(commandLine(command));
}

std::string Writer::position(std::size_t tick)
{
    return appendLine(positionLine(tick));
}

// The file stays open, so commands may still follow; the reader then takes the end mark back.
std::string Writer::end()
{
    return appendLine(line("end"));
}

// Expects a finished line with its tag and line break, as line() builds it. A short write counts
// as a failure too.
std::string Writer::appendLine(const QByteArray &line)
{
    if (!m_file.isOpen())
        return "the journal is not open";
    // Unbuffered: one write() of the whole line, so the line is with the system on return.
    if (m_file.write(line) != line.size())
        return "cannot write the journal " + m_file.fileName().toStdString() + ": "
            + m_file.errorString().toStdString();
    return {};
}

} // namespace SessionJournal

} // namespace korvel::tester
