// SPDX-License-Identifier: MIT
#pragma once

#include "data/PriceSeries.h"
#include "engine/drawings/Drawings.h"
#include "engine/indicators/Indicators.h"
#include "engine/journal/TradeJournal.h"
#include "engine/options/TesterOptions.h"
#include "replay/CommandLog.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvel::tester {

// A saved session: where its data came from, the options it ran with, the command log
// and how far it had come, and the window's drawings and indicators. The engine is
// deterministic, so this is enough to bring the session back exactly.
namespace SessionFile {

// The version this program writes; files of a later version are refused. Version 2 added
// the checksum of the content; files of version 1 carry none and are read without it.
// Version 3 added the commission and swap, which a program before it would replay without.
constexpr int version = 3;
// Larger files are not a session this program wrote.
constexpr std::uint64_t maxFileSize = 256 * 1024 * 1024;

// A chart window of the session besides the tester's own: its timeframe in seconds (one of
// M1 to D1), its place on the screen (the window's inside without its frame) and its own
// indicators.
struct SavedChart
{
    std::int64_t timeframe = 3600;
    int x = 0;
    int y = 0;
    int width = 720;
    int height = 480;
    std::vector<Indicators::Settings> indicators;

    bool operator==(const SavedChart &) const = default;
};

// The tester window's own place on the screen, the window's inside without its frame.
struct SavedPlace
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const SavedPlace &) const = default;
};

struct Session
{
    // The data: a file (absolute path) or, when empty, the generated series of `seed`.
    std::string dataFile;
    std::string checksum; // SHA-256 in hex of the file's bytes, or of the generated bars
    std::uint64_t seed = 0;
    SymbolSpec symbol;
    AccountSettings account;
    std::string currency = "USD";
    double rate = 0;
    std::int64_t from = 0;
    std::int64_t to = 0;
    // The data's ticks were played one by one with their own quotes (a tick file); else
    // its bars, four ticks each. The ticks of the log count accordingly.
    bool realTicks = false;
    // A blind session: the seed its start was drawn with (the start itself is `from`), and
    // whether its dates were revealed. A session that is not blind has no seed.
    std::optional<std::uint64_t> blindSeed;
    bool datesRevealed = false;

    std::size_t tick = 0;
    CommandLog log;
    std::vector<Drawings::Drawing> drawings;
    QJsonArray indicators;
    std::vector<SavedChart> charts;
    std::optional<SavedPlace> window; // none: a file from before it was kept, or headless
    // The trader's notes and tags by ticket, and the trades a rewind dropped with theirs.
    std::map<std::int64_t, TradeNote> tradeNotes;
    std::vector<DroppedTrade> droppedTrades;
    // What reading it noticed (a torn journal line, say), for the journal; never saved.
    std::vector<std::string> notes;
};

// Why a logged command read from a file cannot be one (characters no message holds, a
// line move that names no line or price); empty when it can.
std::string commandProblem(const LoggedCommand &command);

// The data reference and options of a run, before anything was played.
Session describe(const TesterOptions &options, const std::string &checksum);
// The options of a saved session over the link and window options of `base`.
TesterOptions optionsOf(const Session &session, TesterOptions base);
// Whether two sessions replay the same data with the same options.
bool sameRun(const Session &a, const Session &b);
// The command-line options that start the same run again (data, symbol, account, costs and
// range), for a new start of it: a blind run's start is not among them.
std::vector<std::string> startArguments(const Session &session);

// SHA-256 in hex of a data file's bytes, or of generated bars; empty with `error` set
// when the file cannot be read.
std::string fileChecksum(const std::string &path, std::string &error);
std::string barsChecksum(const std::vector<Bar> &bars);

QByteArray toJson(const Session &session);
// SHA-256 in hex of a session's content: its compact JSON (keys in order) without the
// "checksum" field.
std::string contentChecksum(QJsonObject root);
// The file's text: the content with its checksum added.
QByteArray sealed(QJsonObject root);

// The drawings as a session file keeps them, and back; a faulty entry gives an error text
// and no drawings.
QJsonArray drawingsJson(const std::vector<Drawings::Drawing> &drawings);
std::vector<Drawings::Drawing> drawingsFromJson(const QJsonValue &value, std::string &error);

// An indicator as a session file keeps it ({"kind": "sma", "period": 20, "deviations": 2}),
// and back: nullopt with `problem` set when the entry is not one this version knows, or
// its settings are out of range. A missing "deviations" reads as 2.
QJsonObject indicatorJson(const Indicators::Settings &settings);
std::optional<Indicators::Settings> indicatorFromJson(const QJsonValue &value, std::string &problem);

// The chart windows as a session file keeps them ("charts"; a window's "indicators" only
// when it has any), and back; a faulty entry, its indicators among it, gives an error text
// and no charts.
QJsonArray chartsJson(const std::vector<SavedChart> &charts);
std::vector<SavedChart> chartsFromJson(const QJsonValue &value, std::string &error);

// The tester window's place as a session file keeps it ("window"), and back; a faulty one
// gives an error text and no place.
QJsonObject placeJson(const SavedPlace &place);
std::optional<SavedPlace> placeFromJson(const QJsonValue &value, std::string &error);

// The notes and dropped trades as a session file keeps them ("trades"), and back; a faulty
// entry gives an error text.
QJsonObject tradesJson(const Session &session);
std::string tradesFromJson(const QJsonValue &value, Session &session);

struct ReadResult
{
    Session session;
    std::string error; // empty when the file was read whole
};
// Reads and checks a whole session; on any fault nothing of it is used.
ReadResult fromJson(const QByteArray &json);
// Reads only a regular file of at most maxFileSize bytes: a device or a FIFO is refused
// before a byte of it is read.
ReadResult read(const std::string &path);

// Writes whole or not at all (writeFileAtomically): only over a regular file, never over a
// device, a FIFO or a folder. Returns an error text, empty on success.
std::string write(const std::string &path, const Session &session);

// Checks a read session against the data loaded for it: the same bytes, and a position
// inside it. Returns an error text, empty when it fits.
std::string checkAgainstData(const Session &session, const std::string &checksum, std::size_t totalTicks);

// Where the autosave of the tester with endpoint `ownId` goes: KORVEL_TESTER_AUTOSAVE if
// set, else the user's data folder (XDG_DATA_HOME or ~/.local/share)/korvel-tester.
std::string autosavePath(int ownId);

} // namespace SessionFile

} // namespace korvel::tester
