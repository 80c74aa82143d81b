// SPDX-License-Identifier: MIT
#include "session/SessionFile.h"

#include "data/AtomicFile.h"
#include "data/DataSniffing.h"
#include "data/InputFile.h"
#include "data/TextFormat.h"
#include "engine/ChartMath.h"
#include "session/Sha256.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace korvel::tester {

namespace SessionFile {

namespace {

constexpr const char *formatName = "korvel-tester-session";
constexpr const char *checksumKey = "checksum";
constexpr std::size_t maxCommandText = 4096;

QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

QJsonObject optionsObject(const Session &s)
{
    QJsonObject o;
    o["symbol"] = text(s.symbol.name);
    o["digits"] = s.symbol.digits;
    o["spread"] = s.symbol.spreadPoints;
    o["contract"] = s.symbol.contractSize;
    o["leverage"] = s.account.leverage;
    o["balance"] = s.account.startBalance;
    o["marginCall"] = s.account.marginCallLevel;
    o["stopOut"] = s.account.stopOutLevel;
    o["currency"] = text(s.currency);
    o["rate"] = s.rate;
    o["from"] = double(s.from);
    o["to"] = double(s.to);
    o["commission"] = s.symbol.costs.commission;
    o["swapLong"] = s.symbol.costs.swapLong;
    o["swapShort"] = s.symbol.costs.swapShort;
    o["tripleSwapDay"] = s.symbol.costs.tripleSwapDay;
    return o;
}

// What a JSON value is, for a refusal: "a number", "missing".
std::string kindOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null: return "null";
    case QJsonValue::Bool: return "true or false";
    case QJsonValue::Double: return "a number";
    case QJsonValue::String: return "a text";
    case QJsonValue::Array: return "a list";
    case QJsonValue::Object: return "an object";
    case QJsonValue::Undefined: break;
    }
    return "missing";
}

// "\"key\" is missing", or "\"key\" is a number, not a text".
std::string wrongKind(const char *key, const QJsonValue &value, const char *wanted)
{
    const std::string kind = kindOf(value);
    return std::string("\"") + key + "\" is " + kind + (kind == "missing" ? "" : std::string(", not ") + wanted);
}

std::string numberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest).toStdString();
}

// Reads fields with their checks; the first fault is kept.
class Reader
{
public:
    std::string error;

    void fail(const std::string &message)
    {
        if (error.empty())
            error = message;
    }

    QJsonObject object(const QJsonObject &in, const char *key)
    {
        if (!in.value(key).isObject())
            fail(wrongKind(key, in.value(key), "an object"));
        return in.value(key).toObject();
    }

    std::string string(const QJsonObject &in, const char *key, std::size_t maxSize = 4096)
    {
        const QJsonValue v = in.value(key);
        if (!v.isString())
            fail(wrongKind(key, v, "a text"));
        else if (const std::size_t size = std::size_t(v.toString().size()); size > maxSize)
            fail(std::string("\"") + key + "\" of " + std::to_string(size) + " characters is too long (at most "
                + std::to_string(maxSize) + ")");
        return v.toString().toStdString();
    }

    double number(const QJsonObject &in, const char *key, double low, double high)
    {
        const QJsonValue v = in.value(key);
        const double value = v.toDouble(std::nan(""));
        if (!v.isDouble())
            fail(wrongKind(key, v, "a number"));
        else if (!(value >= low && value <= high))
            fail(std::string("\"") + key + "\" is " + numberText(value) + ", out of range (" + numberText(low) + " to "
                + numberText(high) + ")");
        return v.isDouble() ? value : low;
    }

    std::int64_t whole(const QJsonObject &in, const char *key, double low, double high)
    {
        const double value = number(in, key, low, high);
        if (value != std::floor(value))
            fail(std::string("\"") + key + "\" is " + numberText(value) + ", not a whole number");
        return static_cast<std::int64_t>(value);
    }
};

bool printableAscii(const std::string &value)
{
    for (const char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            return false;
    return true;
}

// The costs came later than the first files: those ran without any.
void readCosts(Reader &r, const QJsonObject &o, TradingCosts &costs)
{
    using TradingCostRules::maxCost;
    if (o.contains("commission"))
        costs.commission = r.number(o, "commission", 0, maxCost);
    if (o.contains("swapLong"))
        costs.swapLong = r.number(o, "swapLong", -maxCost, maxCost);
    if (o.contains("swapShort"))
        costs.swapShort = r.number(o, "swapShort", -maxCost, maxCost);
    if (o.contains("tripleSwapDay"))
        costs.tripleSwapDay = int(r.whole(o, "tripleSwapDay", 1, 5));
}

// A blind session's seed (a whole number as text, as --blind-seed takes it) and whether its
// dates were revealed.
void readBlind(Reader &r, const QJsonValue &value, Session &s)
{
    if (!value.isObject()) {
        r.fail(wrongKind("blind", value, "an object"));
        return;
    }
    const QJsonObject o = value.toObject();
    const std::string seed = r.string(o, "seed", 19);
    const auto number = TextFormat::parseUnsigned(seed);
    if (r.error.empty() && !number)
        r.fail("the blind session's seed \"" + DataSniffing::quoteField(seed) + "\" is not a whole number");
    s.blindSeed = static_cast<std::uint64_t>(number.value_or(0));
    if (!o.value("revealed").isBool())
        r.fail(wrongKind("revealed", o.value("revealed"), "true or false"));
    s.datesRevealed = o.value("revealed").toBool();
}

void readCommands(Reader &r, const QJsonValue &value, Session &s)
{
    if (!value.isArray()) {
        r.fail(wrongKind("commands", value, "a list"));
        return;
    }
    std::size_t previous = 0;
    for (const QJsonValue &entry : value.toArray()) {
        const QJsonObject c = entry.toObject();
        LoggedCommand command;
        command.tick = static_cast<std::size_t>(r.whole(c, "tick", 0, double(s.tick)));
        const bool line = c.contains("line");
        command.source = line ? LoggedCommand::Source::Line : LoggedCommand::Source::Panel;
        command.text = r.string(c, line ? "line" : "panel", maxCommandText);
        if (const std::string problem = commandProblem(command); !problem.empty())
            r.fail(problem);
        if (command.tick < previous)
            r.fail("the commands are not in the order of their ticks");
        previous = command.tick;
        if (!r.error.empty())
            return;
        s.log.append(std::move(command));
    }
}

QJsonObject anchorJson(const Drawings::Anchor &anchor)
{
    return { { "time", double(anchor.time) }, { "price", anchor.price } };
}

std::optional<Drawings::Anchor> anchorFrom(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    const QJsonValue time = o.value("time"), price = o.value("price");
    if (!time.isDouble() || !price.isDouble() || time.toDouble() != std::floor(time.toDouble())
        || std::abs(time.toDouble()) > 1e12)
        return std::nullopt;
    return Drawings::Anchor { static_cast<std::int64_t>(time.toDouble()), price.toDouble() };
}

} // namespace

std::string commandProblem(const LoggedCommand &command)
{
    if (command.text.size() > maxCommandText)
        return "a command of " + std::to_string(command.text.size()) + " characters is too long (at most "
            + std::to_string(maxCommandText) + ")";
    if (!printableAscii(command.text))
        return "the command \"" + DataSniffing::quoteField(command.text)
            + "\" holds characters a message cannot (other than printable ASCII)";
    if (command.source == LoggedCommand::Source::Line && !CommandLog::parseLine(command.text))
        return "a line move reads \"" + DataSniffing::quoteField(command.text)
            + "\" (expected a line and a price, as TP,1.10250)";
    return {};
}

QJsonArray drawingsJson(const std::vector<Drawings::Drawing> &drawings)
{
    QJsonArray list;
    for (const Drawings::Drawing &d : drawings) {
        QJsonObject o { { "kind", QString::fromLatin1(Drawings::name(d.kind).data()) },
            { "from", anchorJson(d.from) } };
        if (d.kind != Drawings::Kind::HorizontalLine)
            o["to"] = anchorJson(d.to);
        list.append(o);
    }
    return list;
}

std::vector<Drawings::Drawing> drawingsFromJson(const QJsonValue &value, std::string &error)
{
    constexpr qsizetype maxDrawings = 10000;
    std::vector<Drawings::Drawing> drawings;
    if (value.isUndefined())
        return drawings; // a file from before drawings were kept
    if (!value.isArray()) {
        error = wrongKind("drawings", value, "a list");
        return {};
    }
    if (value.toArray().size() > maxDrawings) {
        error = std::to_string(value.toArray().size()) + " drawings, at most " + std::to_string(maxDrawings);
        return {};
    }
    for (const QJsonValue &entry : value.toArray()) {
        const QJsonObject o = entry.toObject();
        const auto kind = Drawings::kindOf(o.value("kind").toString().toStdString());
        const auto from = anchorFrom(o.value("from"));
        const bool oneAnchor = kind == Drawings::Kind::HorizontalLine;
        const auto to = oneAnchor ? std::optional<Drawings::Anchor>(Drawings::Anchor {}) : anchorFrom(o.value("to"));
        const Drawings::Drawing drawing { kind.value_or(Drawings::Kind::TrendLine), from.value_or(Drawings::Anchor {}),
            to.value_or(Drawings::Anchor {}) };
        const std::string what = !entry.isObject() ? "it is " + kindOf(entry) + ", not an object"
            : !kind
            ? "its kind \"" + DataSniffing::quoteField(o.value("kind").toString().toStdString()) + "\" is none known"
            : !from                     ? "its \"from\" is not a whole time and a price"
            : !to                       ? "its \"to\" is not a whole time and a price"
            : !Drawings::valid(drawing) ? "a price or a time of its anchors is out of range"
                                        : "";
        if (!what.empty()) {
            error = "drawing " + std::to_string(drawings.size() + 1) + " is damaged: " + what;
            return {};
        }
        drawings.push_back(drawing);
    }
    return drawings;
}

QJsonObject indicatorJson(const Indicators::Settings &settings)
{
    return QJsonObject { { "kind", QString::fromLatin1(Indicators::name(settings.kind).data()) },
        { "period", settings.period }, { "deviations", settings.deviations } };
}

std::optional<Indicators::Settings> indicatorFromJson(const QJsonValue &value, std::string &problem)
{
    Reader r;
    const QJsonObject o = value.toObject();
    if (!value.isObject())
        r.fail("it is " + kindOf(value) + ", not an object");
    const std::string name = r.string(o, "kind", 32);
    const auto kind = Indicators::kindOf(name);
    if (r.error.empty() && !kind)
        r.fail("its kind \"" + DataSniffing::quoteField(name) + "\" is none known");
    Indicators::Settings settings;
    settings.kind = kind.value_or(Indicators::Kind::Sma);
    settings.period = int(r.whole(o, "period", 1, Indicators::maxPeriod));
    if (o.contains("deviations"))
        settings.deviations = r.number(o, "deviations", 0, Indicators::maxDeviations);
    if (r.error.empty() && !Indicators::valid(settings))
        r.fail("its \"deviations\" is " + numberText(settings.deviations) + ", not above 0");
    problem = r.error;
    if (!r.error.empty())
        return std::nullopt;
    return settings;
}

QJsonArray chartsJson(const std::vector<SavedChart> &charts)
{
    QJsonArray list;
    for (const SavedChart &c : charts) {
        QJsonObject entry { { "timeframe", double(c.timeframe) }, { "x", c.x }, { "y", c.y }, { "width", c.width },
            { "height", c.height } };
        // Only when it has any: a window without them is written as before they were kept.
        if (!c.indicators.empty()) {
            QJsonArray indicators;
            for (const Indicators::Settings &settings : c.indicators)
                indicators.append(indicatorJson(settings));
            entry["indicators"] = indicators;
        }
        list.append(entry);
    }
    return list;
}

QJsonObject placeJson(const SavedPlace &place)
{
    return { { "x", place.x }, { "y", place.y }, { "width", place.width }, { "height", place.height } };
}

std::optional<SavedPlace> placeFromJson(const QJsonValue &value, std::string &error)
{
    constexpr double farthest = 1e6; // pixels from the screen's corner, either way
    if (value.isUndefined())
        return std::nullopt; // a file from before the window's place was kept
    if (!value.isObject()) {
        error = wrongKind("window", value, "an object");
        return std::nullopt;
    }
    Reader r;
    const QJsonObject o = value.toObject();
    SavedPlace place;
    place.x = int(r.whole(o, "x", -farthest, farthest));
    place.y = int(r.whole(o, "y", -farthest, farthest));
    place.width = int(r.whole(o, "width", 1, farthest));
    place.height = int(r.whole(o, "height", 1, farthest));
    if (!r.error.empty()) {
        error = "the window's place is damaged: " + r.error;
        return std::nullopt;
    }
    return place;
}

namespace {

// A chart window's indicators; returns why they cannot be read, empty when they can.
std::string readChartIndicators(const QJsonValue &value, std::vector<Indicators::Settings> &indicators)
{
    constexpr qsizetype maxIndicators = 64;
    if (!value.isArray())
        return wrongKind("indicators", value, "a list");
    if (value.toArray().size() > maxIndicators)
        return std::to_string(value.toArray().size()) + " indicators, at most " + std::to_string(maxIndicators);
    for (const QJsonValue &entry : value.toArray()) {
        std::string problem;
        const auto settings = indicatorFromJson(entry, problem);
        if (!settings)
            return "indicator " + std::to_string(indicators.size() + 1) + ": " + problem;
        indicators.push_back(*settings);
    }
    return {};
}

} // namespace

std::vector<SavedChart> chartsFromJson(const QJsonValue &value, std::string &error)
{
    constexpr qsizetype maxCharts = 64;
    constexpr double farthest = 1e6; // pixels from the screen's corner, either way
    if (value.isUndefined())
        return {}; // a file from before chart windows were kept
    if (!value.isArray()) {
        error = wrongKind("charts", value, "a list");
        return {};
    }
    if (value.toArray().size() > maxCharts) {
        error = std::to_string(value.toArray().size()) + " chart windows, at most " + std::to_string(maxCharts);
        return {};
    }
    std::vector<SavedChart> charts;
    for (const QJsonValue &entry : value.toArray()) {
        Reader r;
        const QJsonObject o = entry.toObject();
        SavedChart c;
        if (!entry.isObject())
            r.fail("it is " + kindOf(entry) + ", not an object");
        c.timeframe = r.whole(o, "timeframe", 1, 86400);
        c.x = int(r.whole(o, "x", -farthest, farthest));
        c.y = int(r.whole(o, "y", -farthest, farthest));
        c.width = int(r.whole(o, "width", 1, farthest));
        c.height = int(r.whole(o, "height", 1, farthest));
        const auto &known = ChartMath::timeframes();
        if (r.error.empty() && std::none_of(known.begin(), known.end(), [&](const ChartMath::Timeframe &tf) {
                return tf.seconds == c.timeframe;
            }))
            r.fail("its timeframe of " + std::to_string(c.timeframe) + " seconds is none of M1 to D1");
        if (r.error.empty() && o.contains("indicators"))
            if (const std::string problem = readChartIndicators(o.value("indicators"), c.indicators); !problem.empty())
                r.fail(problem);
        if (!r.error.empty()) {
            error = "chart window " + std::to_string(charts.size() + 1) + " is damaged: " + r.error;
            return {};
        }
        charts.push_back(c);
    }
    return charts;
}

Session describe(const TesterOptions &options, const std::string &checksum)
{
    Session s;
    s.dataFile
        = options.dataFile.empty() ? std::string() : QFileInfo(text(options.dataFile)).absoluteFilePath().toStdString();
    s.checksum = checksum;
    s.seed = options.seed;
    s.symbol = options.symbol;
    s.account = options.account;
    s.currency = options.currency;
    s.rate = options.rate;
    s.from = options.from;
    s.to = options.to;
    if (options.blind)
        s.blindSeed = options.blindSeed;
    return s;
}

TesterOptions optionsOf(const Session &s, TesterOptions base)
{
    base.dataFile = s.dataFile;
    base.seed = s.seed;
    base.symbol = s.symbol;
    // The saved symbol and digits hold: nothing is guessed from the data's name or prices.
    base.symbolGiven = true;
    base.digitsGiven = true;
    base.account = s.account;
    base.currency = s.currency;
    base.rate = s.rate;
    base.from = s.from;
    base.to = s.to;
    base.blind = s.blindSeed.has_value();
    base.blindSeed = s.blindSeed;
    return base;
}

std::vector<std::string> startArguments(const Session &s)
{
    // A plain decimal, as the options read it: no exponent, no trailing zeros.
    const auto decimal = [](double value) {
        std::string text = TextFormat::fixed(value, 10);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    };
    std::vector<std::string> a;
    if (s.dataFile.empty())
        a = { "--seed", std::to_string(s.seed) };
    else
        a = { "--data", s.dataFile };
    const std::vector<std::string> rest { "--symbol", s.symbol.name, "--digits", std::to_string(s.symbol.digits),
        "--spread", std::to_string(s.symbol.spreadPoints), "--contract", decimal(s.symbol.contractSize), "--leverage",
        std::to_string(s.account.leverage), "--balance", decimal(s.account.startBalance), "--currency", s.currency,
        "--margin-call", decimal(s.account.marginCallLevel), "--stop-out", decimal(s.account.stopOutLevel),
        "--commission", decimal(s.symbol.costs.commission), "--swap-long", decimal(s.symbol.costs.swapLong),
        "--swap-short", decimal(s.symbol.costs.swapShort), "--triple-swap-day",
        std::to_string(s.symbol.costs.tripleSwapDay) };
    a.insert(a.end(), rest.begin(), rest.end());
    if (s.rate > 0)
        a.insert(a.end(), { "--rate", decimal(s.rate) });
    if (s.from != 0 && !s.blindSeed)
        a.insert(a.end(), { "--from", TextFormat::dateTime(s.from).substr(0, 10) });
    if (s.to != 0) // --to names the last day, the session the day after it
        a.insert(a.end(), { "--to", TextFormat::dateTime(s.to - 86400).substr(0, 10) });
    return a;
}

bool sameRun(const Session &a, const Session &b)
{
    return a.checksum == b.checksum && a.dataFile == b.dataFile && (!a.dataFile.empty() || a.seed == b.seed)
        && a.realTicks == b.realTicks && a.blindSeed == b.blindSeed && optionsObject(a) == optionsObject(b);
}

std::string fileChecksum(const std::string &path, std::string &error)
{
    InputFile file(path, "a data file");
    Sha256 hash;
    char piece[1 << 16];
    while (file.isOpen()) {
        file.stream().read(piece, sizeof piece);
        hash.add(std::string_view(piece, std::size_t(file.stream().gcount())));
        if (file.stream().bad() || file.stream().gcount() < qsizetype(sizeof piece))
            break;
    }
    if (!file.isOpen() || file.stream().bad()) {
        error = path + ": cannot read the data file ("
            + (file.isOpen() ? std::string("the file could not be read to its end") : file.error()) + ")";
        return {};
    }
    return hash.hex();
}

std::string barsChecksum(const std::vector<Bar> &bars)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const Bar &bar : bars) {
        const double values[] = { double(bar.time), bar.open, bar.high, bar.low, bar.close, double(bar.volume) };
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(values), sizeof values));
    }
    return hash.result().toHex().toStdString();
}

QByteArray toJson(const Session &s)
{
    QJsonObject data;
    if (s.dataFile.empty())
        data["generated"] = QJsonObject { { "seed", QString::number(s.seed) } };
    else
        data["file"] = text(s.dataFile);
    data["sha256"] = text(s.checksum);
    // Written only for ticks, so a session of bars is written as before.
    if (s.realTicks)
        data["replay"] = "ticks";
    QJsonArray commands;
    for (const LoggedCommand &c : s.log.commands())
        commands.append(QJsonObject {
            { "tick", double(c.tick) }, { c.source == LoggedCommand::Source::Line ? "line" : "panel", text(c.text) } });
    QJsonObject root;
    root["format"] = formatName;
    root["version"] = version;
    root["data"] = data;
    root["options"] = optionsObject(s);
    root["tick"] = double(s.tick);
    root["commands"] = commands;
    root["drawings"] = drawingsJson(s.drawings);
    root["indicators"] = s.indicators;
    if (!s.charts.empty())
        root["charts"] = chartsJson(s.charts); // only then: files without them read as before
    if (s.window)
        root["window"] = placeJson(*s.window); // only then: files without it read as before
    if (!s.tradeNotes.empty() || !s.droppedTrades.empty())
        root["trades"] = tradesJson(s); // only then: files without notes read as before
    if (s.blindSeed) // only then: a session that is not blind reads as before
        root["blind"] = QJsonObject { { "seed", QString::number(*s.blindSeed) }, { "revealed", s.datesRevealed } };
    return sealed(root);
}

std::string contentChecksum(QJsonObject root)
{
    root.remove(checksumKey);
    const QByteArray canonical = QJsonDocument(root).toJson(QJsonDocument::Compact);
    return QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex().toStdString();
}

QByteArray sealed(QJsonObject root)
{
    root[checksumKey] = text(contentChecksum(root));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

ReadResult fromJson(const QByteArray &json)
{
    ReadResult result;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (document.isNull() || !document.isObject()) {
        result.error = "not a session file (" + parseError.errorString().toStdString() + " at byte "
            + std::to_string(parseError.offset) + ")";
        return result;
    }
    const QJsonObject root = document.object();
    if (root.value("format").toString() != formatName) {
        result.error = "not a korvel-tester session file (its \"format\" is "
            + (root.value("format").isString()
                    ? "\"" + DataSniffing::quoteField(root.value("format").toString().toStdString()) + "\""
                    : kindOf(root.value("format")))
            + ")";
        return result;
    }
    const QJsonValue fileVersion = root.value("version");
    if (!fileVersion.isDouble() || fileVersion.toDouble() < 1
        || fileVersion.toDouble() != std::floor(fileVersion.toDouble())) {
        result.error = "the session file's \"version\" is "
            + (fileVersion.isDouble() ? numberText(fileVersion.toDouble()) : kindOf(fileVersion))
            + ", not a whole number from 1";
        return result;
    }
    if (fileVersion.toDouble() > version) {
        result.error = "written by a newer korvel-tester (session version " + std::to_string(fileVersion.toInt())
            + "; this one reads up to version " + std::to_string(version) + "): update korvel-tester to open it";
        return result;
    }

    // From version 2 on the file carries the checksum of its content: a bit changed on the
    // disk or a cut-off copy is refused, not loaded as another session.
    if (fileVersion.toDouble() >= 2) {
        const QJsonValue stored = root.value(checksumKey);
        if (!stored.isString()) {
            result.error = "damaged session file: its \"checksum\" is missing";
            return result;
        }
        if (stored.toString().toStdString() != contentChecksum(root)) {
            result.error = "damaged session file: its content does not match its checksum (the file was changed or "
                           "damaged after it was saved)";
            return result;
        }
    }

    Reader r;
    Session &s = result.session;
    const QJsonObject data = r.object(root, "data");
    if (data.contains("file")) {
        s.dataFile = r.string(data, "file");
        if (s.dataFile.empty())
            r.fail("the data file's name is empty");
    } else {
        const QJsonObject generated = r.object(data, "generated");
        bool ok = false;
        s.seed = r.string(generated, "seed").empty() ? 0 : generated.value("seed").toString().toULongLong(&ok);
        if (!ok)
            r.fail("the generated data's seed \""
                + DataSniffing::quoteField(generated.value("seed").toString().toStdString())
                + "\" is not a whole number");
    }
    s.checksum = r.string(data, "sha256", 64);
    if (s.checksum.size() != 64)
        r.fail("the data's checksum \"" + DataSniffing::quoteField(s.checksum) + "\" is not a SHA-256 (64 hex digits)");
    // Files from before tick replay played bars, and say nothing of it.
    if (data.contains("replay")) {
        const std::string replay = r.string(data, "replay", 8);
        s.realTicks = replay == "ticks";
        if (replay != "ticks" && replay != "bars")
            r.fail("the data's replay \"" + DataSniffing::quoteField(replay) + "\" is neither \"ticks\" nor \"bars\"");
    }

    const QJsonObject o = r.object(root, "options");
    s.symbol.name = r.string(o, "symbol", 32);
    s.symbol.digits = int(r.whole(o, "digits", 0, 8));
    s.symbol.spreadPoints = int(r.whole(o, "spread", 0, 100000));
    s.symbol.contractSize = r.number(o, "contract", 1e-9, 1e12);
    s.account.leverage = int(r.whole(o, "leverage", 1, 10000));
    s.account.startBalance = r.number(o, "balance", 1e-9, 1e15);
    // Margin levels came later than the first files: those ran with the defaults.
    if (o.contains("marginCall") || o.contains("stopOut")) {
        s.account.marginCallLevel = r.number(o, "marginCall", 0, 10000);
        s.account.stopOutLevel = r.number(o, "stopOut", 0, 10000);
        if (s.account.stopOutLevel > s.account.marginCallLevel)
            r.fail("the stop-out level lies above the margin call level");
    }
    s.currency = r.string(o, "currency", 3);
    s.rate = r.number(o, "rate", 0, 1e9);
    s.from = r.whole(o, "from", -1e15, 1e15);
    s.to = r.whole(o, "to", -1e15, 1e15);
    readCosts(r, o, s.symbol.costs);
    if (r.error.empty()) {
        const std::string conversion = resolveConversion(s.symbol, s.currency, s.rate);
        if (!conversion.empty())
            r.fail(conversion);
    }

    s.tick = static_cast<std::size_t>(r.whole(root, "tick", 1, 9e15));
    if (r.error.empty())
        readCommands(r, root.value("commands"), s);
    if (root.contains("indicators") && !root.value("indicators").isArray())
        r.fail(wrongKind("indicators", root.value("indicators"), "a list"));
    std::string drawingsError;
    s.drawings = drawingsFromJson(root.value("drawings"), drawingsError);
    if (!drawingsError.empty())
        r.fail(drawingsError);
    s.indicators = root.value("indicators").toArray();
    std::string chartsError;
    s.charts = chartsFromJson(root.value("charts"), chartsError);
    if (!chartsError.empty())
        r.fail(chartsError);
    std::string placeError;
    s.window = placeFromJson(root.value("window"), placeError);
    if (!placeError.empty())
        r.fail(placeError);
    if (r.error.empty())
        r.fail(tradesFromJson(root.value("trades"), s));
    if (r.error.empty() && root.contains("blind"))
        readBlind(r, root.value("blind"), s);
    if (!r.error.empty()) {
        ReadResult damaged; // nothing of a damaged file is used
        damaged.error = "damaged session file: " + r.error;
        return damaged;
    }
    return result;
}

ReadResult read(const std::string &path)
{
    ReadResult result;
    InputFile file(path, "a session file");
    std::string bytes;
    if (const std::string problem = file.readAll(bytes, maxFileSize); !problem.empty()) {
        result.error = path + ": " + problem;
        return result;
    }
    result = fromJson(QByteArray::fromStdString(bytes));
    if (!result.error.empty())
        result.error = path + ": " + result.error;
    return result;
}

std::string write(const std::string &path, const Session &session)
{
    const QByteArray json = toJson(session);
    return writeFileAtomically(path, std::string_view(json.constData(), std::size_t(json.size())));
}

std::string checkAgainstData(const Session &session, const std::string &checksum, std::size_t totalTicks)
{
    if (checksum != session.checksum)
        return (session.dataFile.empty() ? std::string("the generated data") : "the data file " + session.dataFile)
            + " has changed since the session was saved (its checksum differs)";
    if (session.tick > totalTicks)
        return "the session's position lies past the end of its data";
    return {};
}

std::string autosavePath(int ownId)
{
    if (const char *overridden = std::getenv("KORVEL_TESTER_AUTOSAVE"); overridden && *overridden)
        return overridden;
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + "/.local/share";
    const QString folder = base + "/korvel-tester";
    QDir().mkpath(folder);
    return (folder + QStringLiteral("/autosave-%1.json").arg(ownId)).toStdString();
}

} // namespace SessionFile

} // namespace korvel::tester
