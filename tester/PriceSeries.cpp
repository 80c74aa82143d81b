// SPDX-License-Identifier: MIT
#include "PriceSeries.h"

#include "DataSniffing.h"
#include "TextFormat.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <string_view>

namespace {

constexpr double maxBarPrice = 1e9;
constexpr std::size_t maxFields = 16;

// The fields of one line, cut at the separator, without allocating.
struct Fields
{
    std::string_view at[maxFields];
    std::size_t count = 0; // more than maxFields: the line has too many
};

Fields splitLine(std::string_view line, char separator)
{
    Fields fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = line.find(separator, start);
        if (fields.count < maxFields)
            fields.at[fields.count] = line.substr(start, end == std::string_view::npos ? end : end - start);
        ++fields.count;
        if (end == std::string_view::npos)
            return fields;
        start = end + 1;
    }
}

std::optional<std::int64_t> number(std::string_view text)
{
    return TextFormat::parseUnsigned(text);
}

// yyyy.mm.dd, yyyy-mm-dd, yyyy/mm/dd or yyyymmdd.
std::optional<std::int64_t> parseDay(std::string_view text)
{
    std::string_view y, m, d;
    if (text.size() == 10 && text[4] == text[7] && (text[4] == '.' || text[4] == '-' || text[4] == '/'))
        y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    else if (text.size() == 8)
        y = text.substr(0, 4), m = text.substr(4, 2), d = text.substr(6, 2);
    else
        return std::nullopt;
    const auto year = number(y), month = number(m), day = number(d);
    if (!year || !month || !day)
        return std::nullopt;
    return TextFormat::toEpoch(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day), 0, 0);
}

// hh:mm, hh:mm:ss, hhmm or hhmmss: seconds after midnight.
std::optional<std::int64_t> parseClock(std::string_view text)
{
    std::string_view h, m, sec;
    if ((text.size() == 5 || text.size() == 8) && text[2] == ':' && (text.size() == 5 || text[5] == ':'))
        h = text.substr(0, 2), m = text.substr(3, 2), sec = text.size() == 8 ? text.substr(6, 2) : "00";
    else if (text.size() == 4 || text.size() == 6)
        h = text.substr(0, 2), m = text.substr(2, 2), sec = text.size() == 6 ? text.substr(4, 2) : "00";
    else
        return std::nullopt;
    const auto hour = number(h), minute = number(m), second = number(sec);
    if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    return *hour * 3600 + *minute * 60 + *second;
}

// A date and a time in one field, parted by a blank or a 'T'.
std::optional<std::int64_t> parseStamp(std::string_view text)
{
    const std::size_t gap = text.find_first_of(" T");
    if (gap == std::string_view::npos)
        return std::nullopt;
    const auto day = parseDay(text.substr(0, gap));
    const auto clock = parseClock(text.substr(gap + 1));
    if (!day || !clock)
        return std::nullopt;
    return *day + *clock;
}

// Where each value of a bar sits in a line of one layout.
struct Layout
{
    char separator = ',';
    std::size_t fieldCount = 7;
    int date = 0, time = 1, stamp = -1; // either date and time, or a stamp with both
    int open = 2, high = 3, low = 4, close = 5, volume = 6; // volume -1: none
    bool wholeVolume = true;
    std::string description = "date,time,open,high,low,close,volume";
};

Layout semicolonLayout()
{
    Layout layout;
    layout.separator = ';';
    layout.fieldCount = 6;
    layout.date = layout.time = -1;
    layout.stamp = 0;
    layout.open = 1, layout.high = 2, layout.low = 3, layout.close = 4, layout.volume = 5;
    layout.wholeVolume = false;
    layout.description = "yyyymmdd hhmmss;open;high;low;close;volume";
    return layout;
}

std::string lowerName(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '<' || c == '>' || c == '"' || c == ' ' || c == '_' || c == '\t')
            continue;
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return out;
}

// Reads the column names of a header line; an empty description when a needed one is missing.
std::string headerLayout(std::string_view line, Layout &layout)
{
    layout = Layout {};
    layout.separator = line.find(',') != std::string_view::npos ? ','
        : line.find(';') != std::string_view::npos              ? ';'
        : line.find('\t') != std::string_view::npos             ? '\t'
                                                                : ',';
    layout.date = layout.time = layout.stamp = layout.open = layout.high = layout.low = layout.close = layout.volume
        = -1;
    layout.wholeVolume = false;
    const Fields fields = splitLine(line, layout.separator);
    if (fields.count > maxFields)
        return "too many columns in the header line";
    layout.fieldCount = fields.count;
    for (std::size_t i = 0; i < fields.count; ++i) {
        const std::string name = lowerName(fields.at[i]);
        const int column = static_cast<int>(i);
        if (name == "date" || name == "day")
            layout.date = column;
        else if (name == "time")
            layout.time = column;
        else if (name == "datetime" || name == "timestamp" || name == "gmttime" || name == "localtime")
            layout.stamp = column;
        else if (name == "open" || name == "o")
            layout.open = column;
        else if (name == "high" || name == "h")
            layout.high = column;
        else if (name == "low" || name == "l")
            layout.low = column;
        else if (name == "close" || name == "c")
            layout.close = column;
        else if (name == "volume" || name == "vol" || name == "tickvol" || name == "tickvolume" || name == "v")
            layout.volume = column;
    }
    const bool hasTime = layout.stamp >= 0 || (layout.date >= 0 && layout.time >= 0);
    if (!hasTime)
        return "the header line names no Date and Time (or DateTime) columns";
    if (layout.open < 0 || layout.high < 0 || layout.low < 0 || layout.close < 0)
        return "the header line must name Open, High, Low and Close columns";
    if (layout.stamp >= 0)
        layout.date = layout.time = -1;
    layout.description = DataSniffing::quoteField(line);
    return {};
}

// The last date read and its midnight: consecutive bars mostly share their day.
struct DayCache
{
    std::string text;
    std::int64_t midnight = 0;

    std::optional<std::int64_t> parse(std::string_view day)
    {
        if (!text.empty() && day == text)
            return midnight;
        const auto value = parseDay(day);
        if (value) {
            text.assign(day);
            midnight = *value;
        }
        return value;
    }
};

// Digits after the point of a price as written.
int decimalsOf(std::string_view text)
{
    const std::size_t point = text.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

std::string parseBar(std::string_view line, const Layout &layout, DayCache &days, Bar &bar, int &decimals)
{
    const Fields fields = splitLine(line, layout.separator);
    if (fields.count != layout.fieldCount)
        return "expected " + std::to_string(layout.fieldCount) + " fields (" + layout.description + "), found "
            + std::to_string(fields.count);
    std::optional<std::int64_t> time;
    if (layout.stamp >= 0) {
        time = parseStamp(fields.at[layout.stamp]);
        if (!time)
            return "bad date or time \"" + DataSniffing::quoteField(fields.at[layout.stamp]) + "\"";
    } else {
        const auto day = days.parse(fields.at[layout.date]);
        const auto clock = parseClock(fields.at[layout.time]);
        if (!day || !clock)
            return "bad date or time \"" + DataSniffing::quoteField(fields.at[layout.date]) + ","
                + DataSniffing::quoteField(fields.at[layout.time]) + "\"";
        time = *day + *clock;
    }
    double prices[4];
    static constexpr const char *names[] = { "open", "high", "low", "close" };
    const int columns[] = { layout.open, layout.high, layout.low, layout.close };
    for (int i = 0; i < 4; ++i) {
        const auto value = TextFormat::parseDecimal(fields.at[columns[i]]);
        if (!value || *value <= 0 || *value > maxBarPrice)
            return std::string("bad ") + names[i] + " price \"" + DataSniffing::quoteField(fields.at[columns[i]])
                + "\"";
        prices[i] = *value;
        decimals = std::max(decimals, decimalsOf(fields.at[columns[i]]));
    }
    std::int64_t volume = 0;
    if (layout.volume >= 0) {
        const std::string_view text = fields.at[layout.volume];
        if (layout.wholeVolume) {
            const auto whole = TextFormat::parseUnsigned(text);
            if (!whole)
                return "bad volume \"" + DataSniffing::quoteField(text) + "\"";
            volume = *whole;
        } else {
            const auto value = TextFormat::parseDecimal(text);
            if (!value || *value < 0 || *value > 9e18)
                return "bad volume \"" + DataSniffing::quoteField(text) + "\"";
            volume = std::llround(*value);
        }
    }
    bar = Bar { *time, prices[0], prices[1], prices[2], prices[3], volume };
    if (bar.high < std::max(bar.open, bar.close) || bar.low > std::min(bar.open, bar.close))
        return "high and low do not enclose open and close";
    return {};
}

double gaussian(std::mt19937_64 &random)
{
    // Box-Muller on the engine's raw output, so the series is the same with every
    // standard library (std::normal_distribution is not specified bit for bit).
    constexpr double scale = 1.0 / 18446744073709551616.0;
    const double u1 = (static_cast<double>(random() >> 11) + 0.5) * (scale * 2048.0);
    const double u2 = static_cast<double>(random() >> 11) * (scale * 2048.0);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

double roundTo(double value, int digits)
{
    const double scale = std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

} // namespace

namespace {

// Tab-separated bars without a header, as some terminals export them: date and time in
// fields of their own, or one stamp field with both.
void tabLayout(std::string_view firstLine, Layout &layout)
{
    if (firstLine.find('\t') == std::string_view::npos || firstLine.find(',') != std::string_view::npos)
        return;
    const std::string_view first = firstLine.substr(0, firstLine.find('\t'));
    if (first.find(' ') != std::string_view::npos) {
        layout = semicolonLayout();
        layout.description = "yyyymmdd hhmmss<TAB>open<TAB>high<TAB>low<TAB>close<TAB>volume";
    } else {
        layout.description = "date<TAB>time<TAB>open<TAB>high<TAB>low<TAB>close<TAB>volume";
    }
    layout.separator = '\t';
}

} // namespace

CsvLayout detectCsvLayout(std::string_view firstLine)
{
    const char first = firstLine.empty() ? '\0' : firstLine.front();
    if (first < '0' || first > '9')
        return CsvLayout::Header;
    if (firstLine.find(';') != std::string_view::npos)
        return CsvLayout::Semicolon;
    return CsvLayout::TerminalExport;
}

CsvResult loadCsvBars(std::istream &in)
{
    // A file is read in one piece into a buffer of its size; a stream that cannot tell its
    // size (a pipe) is read in chunks.
    std::string text;
    const std::istream::pos_type start = in.tellg();
    if (start != std::istream::pos_type(-1) && in.seekg(0, std::ios::end)) {
        const std::streamoff size = in.tellg() - start;
        in.seekg(start);
        if (size > 0) {
            text.resize(static_cast<std::size_t>(size));
            in.read(text.data(), size);
            text.resize(static_cast<std::size_t>(in.gcount()));
        }
    } else {
        in.clear();
        char chunk[1 << 16];
        while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
            text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    CsvResult result;
    if (in.bad())
        result.error = "the file could not be read to its end";
    else
        result.error = DataSniffing::normaliseEncoding(text);
    if (!result.error.empty())
        return result;
    return parseCsvBars(text);
}

CsvResult parseCsvBars(std::string_view text)
{
    CsvResult result;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3); // a UTF-8 byte order mark
    if (result.error = DataSniffing::encodingProblem(text); !result.error.empty())
        return result;
    Layout layout;
    bool layoutKnown = false;
    DayCache days;
    int number = 0;
    // About 40 bytes a line in every layout: one allocation for most files.
    result.bars.reserve(text.size() / 40 + 1);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        std::string problem;
        if (!layoutKnown) {
            layoutKnown = true;
            switch (detectCsvLayout(line)) {
            case CsvLayout::TerminalExport: tabLayout(line, layout); break;
            case CsvLayout::Semicolon: layout = semicolonLayout(); break;
            case CsvLayout::Header:
                problem = headerLayout(line, layout);
                if (problem.empty())
                    continue;
                break;
            }
        }
        Bar bar;
        if (problem.empty())
            problem = parseBar(line, layout, days, bar, result.decimals);
        if (problem.empty() && !result.bars.empty() && bar.time <= result.bars.back().time)
            problem = "time is not after the previous bar's";
        if (!problem.empty()) {
            result.bars.clear();
            result.error = "line " + std::to_string(number) + ": " + problem;
            return result;
        }
        result.bars.push_back(bar);
    }
    if (result.bars.empty())
        result.error = "no bars in the file";
    return result;
}

std::vector<Bar> generateBars(
    std::uint64_t seed, std::size_t count, double startPrice, int digits, std::int64_t startTime)
{
    constexpr int stepsPerBar = 12;
    std::mt19937_64 random(seed);
    std::vector<Bar> bars;
    bars.reserve(count);
    double price = startPrice;
    double logVolatility = std::log(0.00004); // per step, relative
    for (std::size_t i = 0; i < count; ++i) {
        Bar bar;
        bar.time = startTime + static_cast<std::int64_t>(i) * 60;
        bar.open = roundTo(price, digits);
        bar.high = bar.low = bar.open;
        for (int step = 0; step < stepsPerBar; ++step) {
            // Volatility itself wanders around its mean, giving calm and busy stretches.
            logVolatility += 0.02 * (std::log(0.00004) - logVolatility) + 0.05 * gaussian(random);
            price *= 1.0 + std::exp(logVolatility) * gaussian(random);
            const double quoted = roundTo(price, digits);
            bar.high = std::max(bar.high, quoted);
            bar.low = std::min(bar.low, quoted);
        }
        bar.close = roundTo(price, digits);
        bar.volume = 20 + static_cast<std::int64_t>(random() % 200);
        bars.push_back(bar);
    }
    return bars;
}

std::vector<Bar> selectRange(const std::vector<Bar> &bars, std::int64_t from, std::int64_t to)
{
    std::vector<Bar> selected;
    for (const Bar &bar : bars)
        if ((from == 0 || bar.time >= from) && (to == 0 || bar.time < to))
            selected.push_back(bar);
    return selected;
}

void barTicks(const Bar &bar, std::int64_t period, Tick out[4])
{
    const bool highFirst = bar.high - bar.open < bar.open - bar.low;
    const double first = highFirst ? bar.high : bar.low;
    const double second = highFirst ? bar.low : bar.high;
    const std::int64_t step = std::max<std::int64_t>(period / 4, 0);
    out[0] = Tick { bar.time, bar.open, true };
    out[1] = Tick { bar.time + step, first, false };
    out[2] = Tick { bar.time + 2 * step, second, false };
    out[3] = Tick { bar.time + std::max<std::int64_t>(period - 1, 0), bar.close, false };
}

std::int64_t barPeriod(const std::vector<Bar> &bars)
{
    std::int64_t period = 0;
    for (std::size_t i = 1; i < bars.size(); ++i) {
        const std::int64_t step = bars[i].time - bars[i - 1].time;
        if (step > 0 && (period == 0 || step < period))
            period = step;
    }
    // Bars far apart (two bars years apart) are not that long: a bar lasts a day at most.
    return period > 0 ? std::min<std::int64_t>(period, 86400) : 60;
}
