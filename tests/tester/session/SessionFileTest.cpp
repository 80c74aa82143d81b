// SPDX-License-Identifier: MIT
// Saved sessions: what a file holds comes back whole, a faulty or foreign file is refused
// with its reason and nothing of it is used, and a resumed session is the saved one.
#include "session/SessionFile.h"
#include "data/DataFile.h"
#include "data/TextFormat.h"
#include "replay/ReplaySession.h"
#include "session/SessionKeeper.h"
#include "session/Sha256.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QVariantList>

#include <gtest/gtest.h>

#include <cstring>

using namespace korvel::tester;

namespace {

// The bars are shared as const, so a live replay, a resumed one and the checksum can all use one
// vector. Resuming needs that: the log holds commands, and the same prices have to answer them.
std::shared_ptr<const std::vector<Bar>> someBars()
{
    return std::make_shared<const std::vector<Bar>>(
        generateBars(11, 600, 1.08500, 5, *TextFormat::toEpoch(2024, 1, 15, 0, 0)));
}

// One drawing of each kind, with prices that only an exact round trip keeps.
std::vector<Drawings::Drawing> someDrawings()
{
    // The anchor is 01:00. The trend line starts an hour before it, at midnight. The rectangle's
    // second point is a day before it, earlier than its first point and before the first bar, so
    // neither the order of the points nor the range of the data may be forced on a drawing.
    const std::int64_t t = *TextFormat::toEpoch(2024, 1, 15, 1, 0);
    // A horizontal line has one anchor and leaves the second empty. The price 0.1 + 0.2 is stored
    // as 0.30000000000000004, which a writer that rounds to the symbol's digits, or to 15 figures,
    // would lose.
    return {
        { Drawings::Kind::HorizontalLine, { t, 1.08512 }, {} },
        { Drawings::Kind::TrendLine, { t - 3600, 1.0849999999999999 }, { t + 7 * 60, 1.08631 } },
        { Drawings::Kind::Rectangle, { t + 60, 0.1 + 0.2 }, { t - 86400, 1.0860 } },
        { Drawings::Kind::Fibonacci, { t, 1.08300 }, { t + 3000, 1.08700 } },
    };
}

// Two chart windows, one partly left of the screen's corner with indicators of its own, the
// other without any.
std::vector<SessionFile::SavedChart> someCharts()
{
    // A chart is its timeframe in seconds, its x, y, width and height, and its indicators: 14400
    // is H4 and 86400 is D1. The negative x has to be accepted, while a width has to be at least
    // 1. The faulty-file test changes the first window and its SMA, so it depends on their places
    // in the lists.
    return { { 14400, -300, 40, 640, 400,
                 { { Indicators::Kind::Sma, 50, 2 }, { Indicators::Kind::Bollinger, 20, 2.5 } } },
        { 86400, 900, 500, 720, 480, {} } };
}

// The tester window, partly above the screen's corner.
SessionFile::SavedPlace somePlace()
{
    return { 60, -20, 1600, 1000 };
}

// Builds a session by the keeper's own path: the run is described with default options and the
// checksum of the bars, the window state is added, and current() joins that with the replay's log
// and tick. The bars must be the ones the replay runs on, or the later check against the data
// would fail.
SessionFile::Session savedSession(const ReplaySession &replay, const std::vector<Bar> &bars)
{
    TesterOptions options;
    SessionKeeper keeper(SessionFile::describe(options, SessionFile::barsChecksum(bars)), {});
    keeper.setWindowState(someDrawings(), QJsonArray {}, someCharts(), somePlace());
    return keeper.current(replay);
}

// A replay with an order, a line move and a refusal.
void trade(ReplaySession &replay)
{
    for (int i = 0; i < 50; ++i)
        replay.stepTick();
    // The buy and the line move both fall after 50 ticks and the close after 100, so the log has
    // commands on equal ticks as well as on rising ones.
    replay.handleMessage("OP_Buy,0.30,0,0");
    replay.moveLine(LineKind::StopLoss, 1.08, false);
    for (int i = 0; i < 50; ++i)
        replay.stepTick();
    // There is no order 9, so this is refused. It still belongs to the log, where it is the third
    // command.
    replay.handleMessage("Close_Order,9");
}

// Works in two halves. First the session goes through JSON and is compared field by field. Then a
// new replay runs the loaded log up to the saved tick and has to end with the same orders and the
// same answers to the agent.
TEST(SessionFile, ASavedSessionResumesToTheSameTickOrdersAndJournal)
{
    const auto bars = someBars();
    ReplaySession live(bars, SymbolSpec {}, AccountSettings {});
    trade(live);
    const SessionFile::Session saved = savedSession(live, *bars);

    const SessionFile::ReadResult read = SessionFile::fromJson(SessionFile::toJson(saved));
    // An error leaves the session without its content, so the comparisons below would mean
    // nothing.
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.session.log.commands(), live.log().commands());
    EXPECT_EQ(read.session.tick, live.tickIndex());
    EXPECT_EQ(read.session.drawings, someDrawings()) << "every drawing comes back exactly";
    EXPECT_EQ(read.session.charts, someCharts())
        << "the chart windows come back at their timeframes and places, with their indicators";
    // Looks at the raw JSON, as the loaded session cannot tell a missing list from an empty one.
    const QJsonArray charts = QJsonDocument::fromJson(SessionFile::toJson(saved)).object()["charts"].toArray();
    EXPECT_FALSE(charts[1].toObject().contains("indicators")) << "a window without any is written as before";
    EXPECT_EQ(read.session.charts, someCharts()) << "the chart windows come back at their timeframes and places";
    EXPECT_EQ(read.session.window, somePlace()) << "the tester window comes back at its place";
    EXPECT_TRUE(SessionFile::sameRun(read.session, saved));
    // An empty text means that the checksum matches and that the saved tick lies within the data.
    EXPECT_EQ(SessionFile::checkAgainstData(read.session, SessionFile::barsChecksum(*bars), live.totalTicks()), "");

    // Orders are not copied from the file. They arise again from the commands, so the new replay
    // needs the same bars, symbol and account settings as the live one.
    ReplaySession resumed(bars, SymbolSpec {}, AccountSettings {});
    resumed.replay(read.session.log, read.session.tick, true);
    EXPECT_EQ(resumed.tickIndex(), live.tickIndex());
    EXPECT_EQ(resumed.engine().openOrders(), live.engine().openOrders());
    // Compares the texts given to the agent too, which would show a difference that the list of
    // open orders does not.
    EXPECT_EQ(AgentHost::orderList(resumed.engine()), AgentHost::orderList(live.engine()));
    EXPECT_EQ(AgentHost::tradeInformation(resumed.engine()), AgentHost::tradeInformation(live.engine()));
}

// Each case takes a good file, spoils one thing and names a part of the expected reason. The
// helpers change a copy at one level of the JSON and pass it up to with(), which seals the whole
// again.
TEST(SessionFile, FaultyFilesAreRefusedWithTheirReason)
{
    const auto bars = someBars();
    ReplaySession live(bars, SymbolSpec {}, AccountSettings {});
    trade(live);
    const QJsonObject good = QJsonDocument::fromJson(SessionFile::toJson(savedSession(live, *bars))).object();
    // A file with a field changed, sealed again: the checks past the checksum.
    const auto with = [&](const char *key, const QJsonValue &value) {
        // A copy, so that one case does not carry its fault into the next.
        QJsonObject changed = good;
        changed[key] = value;
        // Without a new checksum the file would be refused as damaged, and the check the case is
        // meant for would not be reached.
        return SessionFile::sealed(changed);
    };
    // Gives back the options object alone. The caller still has to pass it through with() to get a
    // sealed file.
    const auto withOption = [&](const char *key, const QJsonValue &value) {
        QJsonObject options = good["options"].toObject();
        options[key] = value;
        return options;
    };
    // The second drawing (a trend line) with one field changed.
    const auto withDrawing = [&](const char *key, const QJsonValue &value) {
        QJsonArray drawings = good["drawings"].toArray();
        // The JSON classes hand out copies, so the changed object is put back into its list and
        // the list back into the file. Index 1 here is "drawing 2" in the messages, which count
        // from 1.
        QJsonObject trend = drawings[1].toObject();
        trend[key] = value;
        drawings[1] = trend;
        return with("drawings", drawings);
    };
    // The first chart window with one field changed.
    const auto withChart = [&](const char *key, const QJsonValue &value) {
        QJsonArray charts = good["charts"].toArray();
        // Index 0 here is "chart window 1" in the messages.
        QJsonObject chart = charts[0].toObject();
        chart[key] = value;
        charts[0] = chart;
        return with("charts", charts);
    };
    // The first chart window's first indicator with one field changed.
    const QJsonValue someIndicator = good["charts"].toArray()[0].toObject()["indicators"].toArray()[0];
    const auto withIndicator = [&](const char *key, const QJsonValue &value) {
        QJsonObject indicator = someIndicator.toObject();
        indicator[key] = value;
        // The list is replaced by the one changed indicator, so the messages name it "indicator 1"
        // and the window's Bollinger bands play no part.
        return withChart("indicators", QJsonArray { indicator });
    };
    const QJsonArray logged = good["commands"].toArray();
    // The close, sent after 100 ticks, is put before the buy, sent after 50. Each command is good
    // in itself, so the order is the one fault.
    const QJsonArray unordered { logged[2], logged[0] };
    // Some cases also fix the order of the checks. A list of 65 plain numbers is refused for its
    // length, not for its first entry, so the count is checked before the entries. A "deviations"
    // of 0 passes the range of 0 to 10 and is refused by a rule of its own, while 11 fails the
    // range. A stop-out of 120 is wrong only in relation to the margin call.
    const struct
    {
        QByteArray json;
        // A part of the message, found anywhere in it. Where a limit depends on the build or adds
        // nothing, the text stops short of it, as in "out of range (1 to".
        const char *reason;
    } cases[] = {
        { "{\"format\": \"korvel-tester-session\", ", "not a session file" },
        { "[1, 2]", "not a session file" },
        { with("format", "something-else"), "not a korvel-tester session file (its \"format\" is \"something-else\")" },
        { with("version", SessionFile::version + 1), "written by a newer korvel-tester (session version " },
        { with("version", "1"), "the session file's \"version\" is a text, not a whole number from 1" },
        { with("version", 1.5), "the session file's \"version\" is 1.5, not a whole number from 1" },
        { with("tick", -4), "\"tick\" is -4, out of range (1 to 9e+15)" },
        { with("tick", 2.5), "\"tick\" is 2.5, not a whole number" },
        { with("commands", "OP_Buy"), "\"commands\" is a text, not a list" },
        { with("commands", unordered), "not in the order of their ticks" },
        { with("commands", QJsonArray { QJsonObject { { "tick", 3 }, { "line", "XX,1" } } }),
            "a line move reads \"XX,1\" (expected a line and a price, as TP,1.10250)" },
        { with("commands", QJsonArray { QJsonObject { { "tick", 3 }, { "panel", "OP_Buy\n" } } }),
            "the command \"OP_Buy?\" holds characters a message cannot" },
        { with("commands", QJsonArray { QJsonObject { { "tick", 3 }, { "panel", QString(5000, 'A') } } }),
            "\"panel\" of 5000 characters is too long (at most 4096)" },
        { with("options", QJsonObject {}), "\"symbol\" is missing" },
        { with("options", withOption("leverage", "100")), "\"leverage\" is a text, not a number" },
        { with("options", withOption("leverage", 0)), "\"leverage\" is 0, out of range (1 to 10000)" },
        { with("data", QJsonObject { { "file", "x.csv" }, { "sha256", "12" } }),
            "the data's checksum \"12\" is not a SHA-256 (64 hex digits)" },
        { with("data", QJsonObject { { "file", QString(1 << 20, 'x') }, { "sha256", QString(64, 'a') } }),
            "\"file\" of 1048576 characters is too long (at most 4096)" },
        { with("data",
              QJsonObject { { "generated", QJsonObject { { "seed", "x1" } } }, { "sha256", QString(64, 'a') } }),
            "the generated data's seed \"x1\" is not a whole number" },
        { with("drawings", 5), "\"drawings\" is a number, not a list" },
        { with("drawings", QJsonArray::fromVariantList(QVariantList(100000, 1))), "100000 drawings, at most 10000" },
        { with("indicators", "RSI"), "\"indicators\" is a text, not a list" },
        { withDrawing("kind", "arrow"), "drawing 2 is damaged: its kind \"arrow\" is none known" },
        { withDrawing("from", QJsonObject { { "time", 1.5 }, { "price", 1.08 } }),
            "drawing 2 is damaged: its \"from\" is not a whole time and a price" },
        { withDrawing("from", QJsonObject { { "time", 0 }, { "price", -1.08 } }),
            "drawing 2 is damaged: a price or a time of its anchors is out of range" },
        { withDrawing("to", QJsonValue()), "drawing 2 is damaged: its \"to\" is not a whole time and a price" },
        { withDrawing("to", QJsonObject { { "time", "2024" }, { "price", 1.08 } }),
            "drawing 2 is damaged: its \"to\"" },
        { with("drawings", QJsonArray { 1 }), "drawing 1 is damaged: it is a number, not an object" },
        { with("options", withOption("stopOut", 120)), "stop-out level lies above the margin call" },
        { with("charts", "H4"), "\"charts\" is a text, not a list" },
        { with("charts", QJsonArray::fromVariantList(QVariantList(65, 1))), "65 chart windows, at most 64" },
        { with("charts", QJsonArray { 1 }), "chart window 1 is damaged: it is a number, not an object" },
        { withChart("timeframe", 7200),
            "chart window 1 is damaged: its timeframe of 7200 seconds is none of M1 to D1" },
        { withChart("timeframe", "H4"), "chart window 1 is damaged: \"timeframe\" is a text, not a number" },
        { withChart("width", 0), "chart window 1 is damaged: \"width\" is 0, out of range (1 to" },
        { withChart("x", 2.5), "chart window 1 is damaged: \"x\" is 2.5, not a whole number" },
        { withChart("y", 1e12), "chart window 1 is damaged: \"y\" is 1e+12, out of range" },
        { withChart("indicators", "SMA 50"), "chart window 1 is damaged: \"indicators\" is a text, not a list" },
        { withChart("indicators", QJsonArray::fromVariantList(QVariantList(65, 1))),
            "chart window 1 is damaged: 65 indicators, at most 64" },
        { withChart("indicators", QJsonArray { someIndicator, 1 }),
            "chart window 1 is damaged: indicator 2: it is a number, not an object" },
        { withIndicator("kind", "macd"), "chart window 1 is damaged: indicator 1: its kind \"macd\" is none known" },
        { withIndicator("kind", QJsonValue()), "chart window 1 is damaged: indicator 1: \"kind\" is null, not a text" },
        { withIndicator("period", 0),
            "chart window 1 is damaged: indicator 1: \"period\" is 0, out of range (1 to 1000)" },
        { withIndicator("period", 2.5),
            "chart window 1 is damaged: indicator 1: \"period\" is 2.5, not a whole number" },
        { withIndicator("deviations", 0),
            "chart window 1 is damaged: indicator 1: its \"deviations\" is 0, not above 0" },
        { withIndicator("deviations", 11), "indicator 1: \"deviations\" is 11, out of range (0 to 10)" },
        { withIndicator("deviations", "2"), "indicator 1: \"deviations\" is a text, not a number" },
        { with("window", QJsonArray {}), "\"window\" is a list, not an object" },
        { with("window", QJsonObject { { "x", 0 }, { "y", 0 }, { "width", 0 }, { "height", 600 } }),
            "the window's place is damaged: \"width\" is 0, out of range (1 to" },
    };
    for (const auto &c : cases) {
        const SessionFile::ReadResult read = SessionFile::fromJson(c.json);
        // On a failure both the message given and the one wanted are printed, which tells the
        // cases apart, as they have no names.
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error << "\nwanted: " << c.reason;
        // Some faults lie in fields next to a good log, such as a bad chart window, so these
        // checks show that what was read well is dropped along with the rest.
        EXPECT_EQ(read.session.log.size(), 0u) << "nothing of a refused file is kept";
        EXPECT_TRUE(read.session.drawings.empty()) << "nothing of a refused file is kept";
        EXPECT_TRUE(read.session.charts.empty()) << "nothing of a refused file is kept";
    }

    // An indicator written without "deviations" reads with the default ones.
    QJsonObject plain = someIndicator.toObject();
    // The first indicator is the SMA of 50, and it has to come back with 2 deviations although the
    // file no longer says so.
    plain.remove("deviations");
    const SessionFile::ReadResult plainRead = SessionFile::fromJson(withChart("indicators", QJsonArray { plain }));
    ASSERT_EQ(plainRead.error, "");
    const std::vector<Indicators::Settings> plainWanted { { Indicators::Kind::Sma, 50, 2 } };
    EXPECT_EQ(plainRead.session.charts[0].indicators, plainWanted);

    // A file that reads well but does not fit the data loaded for it.
    const SessionFile::ReadResult read = SessionFile::fromJson(QJsonDocument(good).toJson());
    // The file was not changed, so the checksum it was saved with still holds and no sealing is
    // needed.
    ASSERT_EQ(read.error, "");
    // Sixty-four letters "a" have the form of a SHA-256 but are not that of these bars, so the
    // answer is that the data has changed.
    EXPECT_NE(SessionFile::checkAgainstData(read.session, std::string(64, 'a'), live.totalTicks()).find("has changed"),
        std::string::npos);
    // Here the checksum agrees and the length does not: the session was saved after 100 steps, and
    // the data is said to have 10 ticks.
    EXPECT_NE(
        SessionFile::checkAgainstData(read.session, read.session.checksum, 10).find("past the end"), std::string::npos);
}

// Damages the finished bytes without sealing them again, unlike the test above, so here the
// checksum has to catch the change. First come a few chosen bytes, then one bit in each byte of
// the file, then the rules for a missing checksum.
TEST(SessionFile, DamageIsRefusedAndAFileOfTheVersionBeforeStillLoads)
{
    const auto bars = someBars();
    ReplaySession live(bars, SymbolSpec {}, AccountSettings {});
    trade(live);
    // Puts the text "OP_Sell" and the price 1.09500 into the file, which the cases below search
    // for and damage.
    live.handleMessage("OP_Sell,0.10,1.09500,1.07500");
    const QByteArray good = SessionFile::toJson(savedSession(live, *bars));
    ASSERT_EQ(SessionFile::fromJson(good).error, "");
    const auto flipped = [&](qsizetype at, int bit) {
        QByteArray damaged = good;
        // Exclusive or turns one bit over and keeps the file's length.
        damaged[at] = char(damaged[at] ^ (1 << bit));
        return damaged;
    };
    // What silently loaded before: a changed symbol, take-profit price or command name.
    const auto at = [&](const char *text, qsizetype offset) {
        // Gives the position of one byte: where the text is first found, plus an offset into it. A
        // text that is not found gives -1, which the check below reports.
        const qsizetype found = good.indexOf(text);
        EXPECT_GE(found, 0) << text;
        return found + offset;
    };
    // The damaged bytes leave the JSON readable, so parsing alone would not notice. EURUSD becomes
    // EURUSE, 1.09500 becomes 1.09510 and OP_Sell becomes OP_Qell. The last case leaves the
    // content whole and changes the second digit of the checksum itself.
    const struct
    {
        const char *name;
        QByteArray json;
    } reproducers[] = {
        { "symbol", flipped(at("\"symbol\": \"EURUSD", 16), 0) },
        { "take-profit price", flipped(at("1.09500", 5), 0) },
        { "command name", flipped(at("OP_Sell", 3), 1) },
        { "checksum", flipped(at("\"checksum\": \"", 14), 0) },
    };
    for (const auto &c : reproducers)
        EXPECT_NE(SessionFile::fromJson(c.json).error.find("does not match its checksum"), std::string::npos)
            << c.name << ": " << SessionFile::fromJson(c.json).error;
    // Every byte with one bit changed: refused, or read as the very same session (a last
    // digit of a price that reads back as the same number).
    for (qsizetype i = 0; i < good.size(); ++i) {
        // The bit moves on with the position, from 0 to 7 and round again, so all eight are tried
        // across the file at the cost of one read per byte.
        const SessionFile::ReadResult read = SessionFile::fromJson(flipped(i, int(i % 8)));
        // Acceptance alone is no fault. What was loaded is written out again and has to equal the
        // undamaged file byte for byte.
        if (read.error.empty())
            EXPECT_EQ(SessionFile::toJson(read.session), good) << "byte " << i << " changed was loaded";
        else
            EXPECT_EQ(read.session.log.size(), 0u);
    }
    QJsonObject root = QJsonDocument::fromJson(good).object();
    // The version is still the present one, for which a checksum is required. Otherwise removing
    // the field would be a way round the check.
    root.remove("checksum");
    EXPECT_NE(
        SessionFile::fromJson(QJsonDocument(root).toJson()).error.find("\"checksum\" is missing"), std::string::npos);

    // A file of the version before carries no checksum and loads as it was.
    root["version"] = 1;
    // The same object as above but for its version, so the version alone decides whether a missing
    // checksum is an error.
    const SessionFile::ReadResult older = SessionFile::fromJson(QJsonDocument(root).toJson());
    ASSERT_EQ(older.error, "");
    EXPECT_EQ(older.session.log.commands(), live.log().commands());
    EXPECT_EQ(older.session.drawings, someDrawings());
}

// Describes a run without any replay, as the subject is the settings: they have to survive the
// file, and on resuming they have to win over what the data suggests.
TEST(SessionFile, TheMarginLevelsAndTheDataDerivedSymbolComeBack)
{
    TesterOptions options;
    // The two levels differ from each other, so a mix-up would show, and the stop-out stays below
    // the margin call, as the reader demands.
    options.account.marginCallLevel = 80;
    options.account.stopOutLevel = 30;
    options.symbol.name = "USDJPY"; // as read from a data file's name
    options.symbol.digits = 3; // as read from its prices
    // The checksum has to have the right form to be read back. There is no data here for it to
    // match.
    const SessionFile::Session saved = SessionFile::describe(options, std::string(64, 'a'));
    QJsonObject json = QJsonDocument::fromJson(SessionFile::toJson(saved)).object();
    // No replay gave this session a tick, and the reader takes ticks from 1 up. The change is made
    // to the JSON, which is why the file is sealed again below.
    json["tick"] = 1;
    const SessionFile::ReadResult read = SessionFile::fromJson(SessionFile::sealed(json));
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.session.account.marginCallLevel, 80);
    EXPECT_EQ(read.session.account.stopOutLevel, 30);
    // Resumed, the saved symbol and digits hold over what the data would suggest.
    const TesterOptions resumed = SessionFile::optionsOf(read.session, TesterOptions {});
    EXPECT_EQ(resumed.symbol.digits, 3);
    // The two flags mark the digits and the symbol as given, so that loading the data does not
    // replace them with its own reading.
    EXPECT_TRUE(resumed.digitsGiven);
    EXPECT_TRUE(resumed.symbolGiven);

    // A file from before the margin levels were saved ran with the defaults.
    QJsonObject older = json["options"].toObject();
    // Both levels are taken out together, as the file is to look like one that knew neither.
    older.remove("marginCall");
    older.remove("stopOut");
    json["options"] = older;
    const SessionFile::ReadResult old = SessionFile::fromJson(SessionFile::sealed(json));
    ASSERT_EQ(old.error, "");
    // Compared with the default itself rather than a number, so a changed default needs no change
    // here.
    EXPECT_EQ(old.session.account.marginCallLevel, AccountSettings {}.marginCallLevel);
    EXPECT_EQ(old.session.account.stopOutLevel, AccountSettings {}.stopOutLevel);
}

// Covers the disk side: a write that succeeds, a write and a read that cannot, and a data checksum
// that changes with the file's bytes.
TEST(SessionFile, WritingReplacesTheFileWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const auto bars = someBars();
    ReplaySession live(bars, SymbolSpec {}, AccountSettings {});
    trade(live);
    const std::string path = dir.filePath("session.json").toStdString();
    // An empty text is success, as with the other calls that return an error.
    ASSERT_EQ(SessionFile::write(path, savedSession(live, *bars)), "");
    const SessionFile::ReadResult first = SessionFile::read(path);
    ASSERT_EQ(first.error, "");
    EXPECT_EQ(first.session.log.commands(), live.log().commands());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "session.json" }) << "no temporary file left";

    // The folder does not exist, so the write has to give a reason.
    EXPECT_NE(SessionFile::write(dir.filePath("missing/session.json").toStdString(), first.session), "");
    EXPECT_NE(SessionFile::read(dir.filePath("none.json").toStdString()).error.find("cannot open"), std::string::npos);

    // The file changed on disk: the data checksum of a file follows its bytes.
    const std::string data = dir.filePath("bars.csv").toStdString();
    QFile file(QString::fromStdString(data));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("2024.01.15,00:00,1.1,1.2,1.0,1.1,5\n");
    // Closing hands the buffered bytes to the system. Before that, the checksum could be taken of
    // a shorter file.
    file.close();
    std::string error;
    const std::string before = SessionFile::fileChecksum(data, error);
    // Append keeps the first row, so the second checksum differs because of the added row alone.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("2024.01.15,00:01,1.1,1.2,1.0,1.1,5\n");
    file.close();
    EXPECT_NE(SessionFile::fileChecksum(data, error), before);
    // The error text was passed to both calls and has to be empty after them.
    EXPECT_EQ(error, "");
}

// Loads each file with a sink that is handed the bytes as they are read, and compares the
// resulting hash with Qt's hash of the same bytes. The files vary in size and format, as each way
// of reading must hand on the raw bytes, whole and in order.
TEST(SessionFile, TheDataFileIsHashedInTheSamePassThatReadsIt)
{
    QTemporaryDir dir;
    std::string bars = "Time,Open,High,Low,Close\n";
    // One row a minute from 1705276800, which is midnight UTC on 15 January 2024.
    for (int i = 0; i < 20000; ++i) // some 800 KB: many pieces
        bars += TextFormat::dateTime(1705276800 + 60 * i) + ",1.1,1.2,1.0,1.1\n";
    // Some 6 MB: more blocks than the hashing thread holds, each reused.
    std::string manyBlocks = bars;
    // Goes on at row 20000, where the smaller file stopped, so the times keep rising through the
    // join.
    for (int i = 20000; i < 160000; ++i)
        manyBlocks += TextFormat::dateTime(1705276800 + 60 * i) + ",1.1,1.2,1.0,1.1\n";
    const auto hstBytes = [] {
        std::string header(148, '\0');
        // The version 401 is stored low byte first: 401 is 0x191, so the bytes are 0x91 and 0x01.
        header[0] = char(401 & 0xff), header[1] = char(401 >> 8), header[80] = 1, header[84] = 5;
        std::string record(60, '\0');
        const double prices[] = { 1.1, 1.2, 1.0, 1.1 };
        // The first 8 bytes of the record are its time and stay zero. The open, high, low and
        // close follow as four doubles, in bytes 8 to 39, and the rest stays zero.
        std::memcpy(record.data() + 8, prices, sizeof prices);
        return header + record;
    };
    // The mark FF FE announces UTF-16 with the low byte first, so below each ASCII character is
    // followed by a zero byte. The hash has to cover these bytes, not the text converted from
    // them.
    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string("2024.01.15,09:00,1.1,1.2,1.0,1.1,5\n"))
        utf16 += std::string { c, '\0' };
    // The first file is the header and one row. The header's line end is at position 24, so a
    // search from 30 finds the end of the first row, and adding 1 keeps that line end.
    const struct
    {
        const char *name;
        std::string bytes;
    } files[] = {
        { "bars.csv", bars.substr(0, bars.find('\n', 30) + 1) },
        { "many-pieces.csv", bars },
        { "many-blocks.csv", manyBlocks },
        { "history.hst", hstBytes() },
        { "utf16.csv", utf16 },
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const std::string path = dir.filePath(f.name).toStdString();
        QFile out(QString::fromStdString(path));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.bytes.data(), qint64(f.bytes.size()));
        // The file has to be complete on the disk before it is loaded under its path.
        out.close();
        Sha256 hash;
        // The sink adds each piece to the hash at once and keeps none, so it does not matter how
        // long the bytes stay valid after the call.
        const PriceData data = loadPriceData(path, [&](std::string_view bytes) { hash.add(bytes); });
        // Compares the first line of the error. With no line end in it, the whole text is
        // compared.
        ASSERT_EQ(data.error.substr(0, data.error.find('\n')), "");
        // The hash stands for the file only if the sink was given all of it, which the loader
        // reports here.
        EXPECT_TRUE(data.sinkGotAll);
        // Qt's own SHA-256 gives the expected value, so a mistake in Sha256 could not confirm
        // itself.
        const std::string expected
            = QCryptographicHash::hash(QByteArray::fromStdString(f.bytes), QCryptographicHash::Sha256)
                  .toHex()
                  .toStdString();
        EXPECT_EQ(hash.hex(), expected);
        std::string error;
        // The separate pass over the file has to agree with the hash made while loading, as a
        // session saved with one may be checked against the other.
        EXPECT_EQ(SessionFile::fileChecksum(path, error), expected) << error;
    }
}

} // namespace
