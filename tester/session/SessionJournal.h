// SPDX-License-Identifier: MIT
#pragma once

#include "replay/CommandLog.h"
#include "session/SessionFile.h"

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvel::tester {

// The session's journal on disk: an append-only text file beside the autosave that holds
// every command before it takes effect, so a tester killed at any moment loses nothing it
// carried out. One record a line, each but the header ending in a blank and its tag (the
// first 8 hex digits of the SHA-256 of the record before it), so a changed bit shows:
//
//   korvel-tester-journal 2 SHA256     the header: the version and the data's checksum
//   P TICK TEXT TAG                    a panel command, as it came over the link
//   L TICK TEXT TAG                    a chart line moved by the trader ("TP,1.10250")
//   at TICK TAG                        how far the replay had come
//   end TAG                            the tester was quit, not killed
//
// Version 1 wrote the same records without tags; it is still read.
// It is written whole at the start, after every replay (rewind, restart, resume) and
// with every autosave, and appended to in between.
namespace SessionJournal {

constexpr int version = 2;
// Longer files and lines are not a journal this program wrote.
constexpr std::uint64_t maxFileSize = 64 * 1024 * 1024;
constexpr qint64 maxLineSize = 8192;

// A record as the journal holds it: with its tag and the line end.
QByteArray line(const QByteArray &record);

// "autosave-1.json" -> "autosave-1.journal"; other names get ".journal" added.
std::string pathFor(const std::string &snapshotPath);

struct Contents
{
    CommandLog log;
    std::size_t tick = 0; // the last position, never before the last command's tick
    bool ended = false; // the tester was quit
    std::vector<std::string> notes; // what reading noticed: a torn last line, damage
};

struct ReadResult
{
    bool found = false; // false: no journal there (not an error)
    Contents contents;
    std::string error; // the journal cannot be used at all
};

// Reads a journal written for the data of `checksum`. A last line without its line end
// (half-written when the tester was killed) is left out with a note, as is everything from
// a damaged line on. Only regular files of at most maxFileSize are read.
ReadResult parse(const QByteArray &bytes, const std::string &checksum);
ReadResult read(const std::string &path, const std::string &checksum);

// A saved session with its journal beside it (if any): the journal's commands and position
// replace the snapshot's when they continue them; its notes go to `session.notes`.
SessionFile::ReadResult readWithJournal(const std::string &snapshotPath);

// The whole journal for a log at a position.
QByteArray wholeText(const std::string &checksum, const CommandLog &log, std::size_t tick);

// Keeps the journal file: each record is one unbuffered write, so it is with the operating
// system when append() returns; a kill -9 of the tester loses none of it. It is not forced
// to the disk (no fsync): that only matters when the whole machine stops.
class Writer
{
public:
    // Writes the journal whole (beside, then renamed over) and keeps it open for appends.
    // Returns an error text, empty on success.
    std::string start(const std::string &path, const std::string &checksum, const CommandLog &log, std::size_t tick);
    std::string append(const LoggedCommand &command);
    std::string position(std::size_t tick);
    std::string end();
    bool isOpen() const { return m_file.isOpen(); }

private:
    std::string appendLine(const QByteArray &line);

    QFile m_file;
};

} // namespace SessionJournal

} // namespace korvel::tester
