// SPDX-License-Identifier: MIT
#include "data/CsvReader.h"

#include "data/DataSniffing.h"
#include "data/DateTimeText.h"
#include "data/PlainDecimal.h"
#include "data/PriceDigits.h"
#include "data/TextFormat.h"
#include "data/TextLines.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sstream>

namespace korvel::tester {

namespace {

constexpr double maxPrice = 1e9;
constexpr std::size_t maxFields = 16;

// The fields of one line, cut at the separator, without allocating. The places of the fields
// are plain numbers left unset past `count`: clearing room for all of them on every line
// cost more than cutting the line.
struct Fields
{
    struct Place
    {
        std::size_t start, size;
    };

    std::string_view line;
    Place at[maxFields];
    std::size_t count = 0; // more than maxFields: the line has too many

    std::string_view operator[](std::size_t index) const
    {
        return std::string_view(line.data() + at[index].start, at[index].size);
    }
};

Fields splitLine(std::string_view line, char separator)
{
    Fields fields;
    fields.line = line;
    std::size_t start = 0;
    const auto cut = [&](std::size_t at) {
        if (fields.count < maxFields)
            fields.at[fields.count] = { start, at - start };
        ++fields.count;
        start = at + 1;
    };
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time: a byte equal to the separator is a zero byte of the word
        // XOR the separator in every byte, found exactly (no carry crosses a byte).
        constexpr std::uint64_t lows = 0x7f7f7f7f7f7f7f7full, highs = 0x8080808080808080ull;
        const std::uint64_t pattern = 0x0101010101010101ull * static_cast<unsigned char>(separator);
        for (; i + 8 <= line.size(); i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, line.data() + i, 8);
            const std::uint64_t x = word ^ pattern;
            for (std::uint64_t found = ~(((x & lows) + lows) | x) & highs; found != 0; found &= found - 1)
                cut(i + static_cast<std::size_t>(std::countr_zero(found)) / 8);
        }
    }
    for (; i < line.size(); ++i)
        if (line[i] == separator)
            cut(i);
    if (fields.count < maxFields)
        fields.at[fields.count] = { start, line.size() - start };
    ++fields.count;
    return fields;
}

// Where each value sits in a line of one layout.
struct Layout
{
    char separator = ',';
    std::size_t fieldCount = 0;
    int date = -1, time = -1, stamp = -1; // either date and time, or a stamp with both
    int open = -1, high = -1, low = -1, close = -1, volume = -1; // bars; volume -1: none
    int bid = -1, ask = -1; // ticks
    bool ticks = false;
    bool wholeVolume = false;
    std::string expected; // the line's layout, for error messages
    std::string words; // what the layout is, for the start-up line
};

char separatorOf(std::string_view line)
{
    return line.find(';') != std::string_view::npos ? ';' : line.find('\t') != std::string_view::npos ? '\t' : ',';
}

std::string separatorText(char separator)
{
    return separator == '\t' ? "<TAB>" : std::string(1, separator);
}

std::string joined(std::initializer_list<const char *> names, char separator)
{
    std::string out;
    for (const char *name : names)
        out += (out.empty() ? "" : separatorText(separator)) + name;
    return out;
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

const char timeColumns[] = "Time, Date and Time, DateTime, Gmt time, Local time or Open time";

// Reads the column names of a header line; an error when a needed one is missing.
std::string headerLayout(std::string_view line, Layout &layout)
{
    layout = Layout {};
    layout.separator = separatorOf(line);
    const Fields fields = splitLine(line, layout.separator);
    if (fields.count > maxFields)
        return "the header line has more than " + std::to_string(maxFields) + " columns";
    layout.fieldCount = fields.count;
    int tickVolume = -1;
    for (std::size_t i = 0; i < fields.count; ++i) {
        const std::string name = lowerName(fields[i]);
        const int column = static_cast<int>(i);
        int *slot = nullptr;
        if (name == "date" || name == "day")
            slot = &layout.date;
        else if (name == "time")
            slot = &layout.time;
        else if (name == "datetime" || name == "timestamp" || name == "gmttime" || name == "localtime"
            || name == "opentime" || name == "utctime")
            slot = &layout.stamp;
        else if (name == "open" || name == "o")
            slot = &layout.open;
        else if (name == "high" || name == "h")
            slot = &layout.high;
        else if (name == "low" || name == "l")
            slot = &layout.low;
        else if (name == "close" || name == "c")
            slot = &layout.close;
        else if (name == "tickvol" || name == "tickvolume")
            slot = &tickVolume;
        else if (name == "volume" || name == "vol" || name == "v")
            slot = &layout.volume;
        else if (name == "bid")
            slot = &layout.bid;
        else if (name == "ask")
            slot = &layout.ask;
        if (slot && *slot < 0)
            *slot = column;
    }
    if (tickVolume >= 0)
        layout.volume = tickVolume; // the terminal's own volume, where a real volume is beside it
    // A time column alone, or a date column alone, holds the whole stamp.
    if (layout.stamp < 0 && (layout.date < 0) != (layout.time < 0))
        std::swap(layout.stamp, layout.date < 0 ? layout.time : layout.date);
    if (layout.stamp >= 0)
        layout.date = layout.time = -1;
    const std::string quoted = DataSniffing::quoteField(line);
    if (layout.stamp < 0 && layout.date < 0)
        return "the header line \"" + quoted + "\" names no time column (expected " + timeColumns + ")";
    layout.expected = "columns as the header line names them: " + quoted;
    if (layout.open >= 0 && layout.high >= 0 && layout.low >= 0 && layout.close >= 0) {
        layout.words = "bars with a header line";
        return {};
    }
    if (layout.bid >= 0 && layout.ask >= 0) {
        layout.ticks = true;
        layout.volume = -1;
        layout.words = "ticks with a header line";
        return {};
    }
    return "the header line \"" + quoted + "\" names neither Open, High, Low and Close nor Bid and Ask columns";
}

// A line without a header: a stamp, or a date and a time, then four prices of a bar or the
// bid and ask of a tick, and an optional volume.
std::string headerlessLayout(std::string_view line, Layout &layout)
{
    layout = Layout {};
    layout.separator = separatorOf(line);
    const Fields fields = splitLine(line, layout.separator);
    const bool apart = fields.count > 2 && fields[0].find(' ') == std::string_view::npos
        && DateTimeText::clock(fields[1]).has_value();
    int next = 0;
    if (apart) {
        layout.date = next++;
        layout.time = next++;
    } else {
        layout.stamp = next++;
    }
    const std::size_t values = fields.count - static_cast<std::size_t>(next);
    const char separator = layout.separator;
    if (values == 4 || values == 5) {
        layout.open = next, layout.high = next + 1, layout.low = next + 2, layout.close = next + 3;
        layout.volume = values == 5 ? next + 4 : -1;
        // The terminal's History Center writes whole volumes.
        layout.wholeVolume = apart && separator == ',';
        layout.expected = apart ? joined({ "date", "time", "open", "high", "low", "close" }, separator)
                                : joined({ "yyyymmdd hhmmss", "open", "high", "low", "close" }, separator);
        if (values == 5)
            layout.expected += separatorText(separator) + "volume";
        layout.words = "bars without a header line";
    } else if (values == 2 || values == 3) {
        layout.ticks = true;
        layout.bid = next, layout.ask = next + 1;
        layout.expected = joined({ apart ? "date" : "yyyymmdd hhmmssfff", "bid", "ask" }, separator);
        if (apart)
            layout.expected = joined({ "date", "time", "bid", "ask" }, separator);
        if (values == 3)
            layout.expected += separatorText(separator) + "volume";
        layout.words = "ticks without a header line (bid, then ask)";
    } else {
        return "found " + std::to_string(fields.count)
            + " fields; without a header line, expected a date and time, then open, high, low and close (and "
              "a volume) or bid and ask (and a volume)";
    }
    layout.fieldCount = fields.count;
    return {};
}

// An optional's value into `out`: the time readers below hand values on so, as GCC's
// copies of an optional through several calls stall the CPU on every line.
bool take(std::optional<std::int64_t> value, std::int64_t &out)
{
    if (value)
        out = *value;
    return value.has_value();
}

// The last text read and its value: consecutive lines mostly share their day, and a file
// mostly writes one zone on every line.
template <std::optional<std::int64_t> (*read)(std::string_view)> struct LastRead
{
    std::string text;
    std::int64_t value = 0;

    bool parse(std::string_view part, std::int64_t &out)
    {
        if (text.empty() || !same(part)) {
            if (!take(read(part), value))
                return false;
            text.assign(part);
        }
        out = value;
        return true;
    }

    // Whether `part` is the text read last. A date or a zone of 8 to 16 bytes (nearly all)
    // is compared as two words that may overlap, with no call.
    bool same(std::string_view part) const
    {
        const std::size_t size = part.size();
        if (size != text.size())
            return false;
        if (size < 8 || size > 16)
            return part == text;
        const auto word = [](const char *at) {
            std::uint64_t w;
            std::memcpy(&w, at, sizeof w);
            return w;
        };
        return ((word(part.data()) ^ word(text.data())) | (word(part.data() + size - 8) ^ word(text.data() + size - 8)))
            == 0;
    }
};

struct TimeCaches
{
    LastRead<DateTimeText::day> days;
    LastRead<DateTimeText::zoneOffset> zones;
};

// Where the date of a stamp ends: at the first blank or 'T'. A line that starts with the
// date read last, then a blank or a 'T', ends it there (that date holds neither).
std::size_t dateEnd(std::string_view text, const LastRead<DateTimeText::day> &days)
{
    const std::size_t known = days.text.size();
    if (known > 0 && known < text.size() && (text[known] == ' ' || text[known] == 'T')
        && days.same(text.substr(0, known)))
        return known;
    std::size_t gap = 0;
    while (gap < text.size() && text[gap] != ' ' && text[gap] != 'T')
        ++gap;
    return gap;
}

// The time of a stamp as nearly every line writes it: a plain time alone, or one followed
// by a blank and the zone read last. A plain time holds no blank and no zone, so this is
// what the full look below finds; false leaves the time to it.
bool quickTime(
    std::string_view time, const LastRead<DateTimeText::zoneOffset> &zones, std::int64_t &clock, std::int64_t &offset)
{
    if (DateTimeText::plainClock(time, clock)) {
        offset = 0;
        return true;
    }
    const std::size_t zone = zones.text.size();
    if (zone == 0 || time.size() <= zone || time[time.size() - zone - 1] != ' '
        || !zones.same(time.substr(time.size() - zone))
        || !DateTimeText::plainClock(time.substr(0, time.size() - zone - 1), clock))
        return false;
    offset = zones.value;
    return true;
}

// A date and time in one field, as DateTimeText::stamp reads it; the date, and a zone after
// a blank, come from the caches.
bool stampOf(std::string_view text, TimeCaches &caches, std::int64_t &timeMs)
{
    const std::size_t gap = dateEnd(text, caches.days);
    if (gap == text.size())
        return take(DateTimeText::stamp(text), timeMs);
    std::string_view time = text.substr(gap + 1);
    std::int64_t offset = 0, clock = 0;
    if (!quickTime(time, caches.zones, clock, offset)) {
        // One look along the time for where it ends: at a blank before a zone, or at a zone
        // glued to it.
        std::size_t stop = 0;
        for (char c; stop < time.size() && (c = time[stop]) != ' ' && c != 'Z' && c != '+' && c != '-';)
            ++stop;
        if (stop < time.size()) {
            if (time[stop] != ' ')
                return take(DateTimeText::stamp(text), timeMs); // a zone glued to the time
            if (!caches.zones.parse(time.substr(stop + 1), offset))
                return false;
            time = time.substr(0, stop);
        }
        if (!DateTimeText::clock(time, clock))
            return false;
    }
    std::int64_t midnight = 0;
    if (!caches.days.parse(text.substr(0, gap), midnight))
        return false;
    timeMs = (midnight - offset) * 1000 + clock;
    return true;
}

const char expectedTime[]
    = "expected a date and time such as 2024.01.15 09:30, 15.01.2024 09:30:05.250 or 20240115 093005";

// The line's time in milliseconds since 1970 UTC.
std::string parseTime(const Fields &fields, const Layout &layout, TimeCaches &caches, std::int64_t &timeMs)
{
    if (layout.stamp >= 0) {
        if (!stampOf(fields[layout.stamp], caches, timeMs))
            return "bad date or time \"" + DataSniffing::quoteField(fields[layout.stamp]) + "\" (" + expectedTime + ")";
        return {};
    }
    std::int64_t midnight = 0, clock = 0;
    if (!caches.days.parse(fields[layout.date], midnight) || !DateTimeText::clock(fields[layout.time], clock))
        return "bad date or time \"" + DataSniffing::quoteField(fields[layout.date]) + separatorText(layout.separator)
            + DataSniffing::quoteField(fields[layout.time]) + "\" (" + expectedTime + ")";
    timeMs = midnight * 1000 + clock;
    return {};
}

// A volume, 0 or more, rounded to a whole number: most are whole numbers of a few digits,
// read directly (within 15 digits, the very number rounding their double gives); others as
// plain or general decimals.
bool volumeOf(std::string_view text, std::int64_t &volume)
{
    std::int64_t whole = 0;
    bool digits = !text.empty() && text.size() <= 15;
    for (std::size_t i = 0; digits && i < text.size(); ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned('0');
        digits = digit <= 9;
        whole = whole * 10 + digit;
    }
    if (digits) {
        volume = whole;
        return true;
    }
    const auto plain = PlainDecimal::read(text);
    const std::optional<double> value = plain ? plain->value : TextFormat::parseDecimal(text);
    if (!value || *value < 0 || *value > 9e18)
        return false;
    volume = std::llround(*value);
    return true;
}

// A price as nearly every file writes it, read without building an answer in words: false
// leaves it to parsePrice. Within 15 digits the decimals are those written (see
// PriceDigits::decimalsOf).
// Inlined into the readers of a line, which call it for every price.
[[gnu::always_inline]] inline bool quickPrice(std::string_view text, double &price, int &decimals)
{
    PlainDecimal::Number plain;
    if (!PlainDecimal::read(text, plain) || plain.value <= 0 || plain.value > maxPrice)
        return false;
    price = plain.value;
    decimals = std::max(decimals, plain.decimals);
    return true;
}

std::string parsePrice(std::string_view text, const char *name, double &price, int &decimals)
{
    if (quickPrice(text, price, decimals))
        return {};
    const auto value = TextFormat::parseDecimal(text);
    if (!value || *value <= 0 || *value > maxPrice)
        return std::string("bad ") + name + " price \"" + DataSniffing::quoteField(text)
            + "\" (expected a number above 0 with a point)";
    price = *value;
    decimals = std::max(decimals, PriceDigits::decimalsOf(text));
    return {};
}

// The shortest text that reads back as the same price.
std::string shortest(double price)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, price);
    return std::string(buffer, result.ptr);
}

std::string parseBar(const Fields &fields, const Layout &layout, TimeCaches &caches, Bar &bar, int &decimals)
{
    std::int64_t timeMs = 0;
    if (std::string problem = parseTime(fields, layout, caches, timeMs); !problem.empty())
        return problem;
    double prices[4];
    static constexpr const char *names[] = { "open", "high", "low", "close" };
    const int columns[] = { layout.open, layout.high, layout.low, layout.close };
    for (int i = 0; i < 4; ++i)
        if (!quickPrice(fields[columns[i]], prices[i], decimals))
            if (std::string problem = parsePrice(fields[columns[i]], names[i], prices[i], decimals); !problem.empty())
                return problem;
    std::int64_t volume = 0;
    if (layout.volume >= 0) {
        const std::string_view text = fields[layout.volume];
        if (layout.wholeVolume) {
            const auto whole = TextFormat::parseUnsigned(text);
            if (!whole)
                return "bad volume \"" + DataSniffing::quoteField(text) + "\" (expected a whole number)";
            volume = *whole;
        } else {
            if (!volumeOf(text, volume))
                return "bad volume \"" + DataSniffing::quoteField(text) + "\" (expected a number, 0 or more)";
        }
    }
    bar = Bar { DateTimeText::floorDivide(timeMs, 1000), prices[0], prices[1], prices[2], prices[3], volume };
    if (bar.high < std::max(bar.open, bar.close) || bar.low > std::min(bar.open, bar.close))
        return "high and low do not enclose open and close";
    return {};
}

// A tick; a bid or ask left empty (as some terminals export a tick that changed only the
// other one) keeps the previous tick's. `known` is false until both have been seen.
std::string parseTick(
    const Fields &fields, const Layout &layout, TimeCaches &caches, QuoteTick &tick, bool &known, int &decimals)
{
    std::int64_t timeMs = 0;
    if (std::string problem = parseTime(fields, layout, caches, timeMs); !problem.empty())
        return problem;
    tick.timeMs = timeMs;
    const std::string_view bid = fields[layout.bid], ask = fields[layout.ask];
    if (!bid.empty() && !quickPrice(bid, tick.bid, decimals))
        if (std::string problem = parsePrice(bid, "bid", tick.bid, decimals); !problem.empty())
            return problem;
    if (!ask.empty() && !quickPrice(ask, tick.ask, decimals))
        if (std::string problem = parsePrice(ask, "ask", tick.ask, decimals); !problem.empty())
            return problem;
    known = tick.bid > 0 && tick.ask > 0;
    if (known && tick.ask < tick.bid)
        return "the ask " + shortest(tick.ask) + " is below the bid " + shortest(tick.bid);
    return {};
}

class CsvReading
{
public:
    // `bytes`: the size of the text when known, 0 otherwise.
    explicit CsvReading(std::size_t bytes)
        : m_bytes(bytes)
    { }

    // Reads one line (blank lines are skipped before); an error stops the reading.
    std::string line(std::string_view text)
    {
        m_seenBytes += text.size() + 1;
        if (!m_layoutKnown) {
            m_layoutKnown = true;
            const char first = text.front();
            std::string problem
                = first < '0' || first > '9' ? headerLayout(text, m_layout) : headerlessLayout(text, m_layout);
            if (!problem.empty())
                return problem;
            // A bar file: about 40 bytes a line in every layout. Room for the whole file is
            // taken only once its first lines were good: a large file of garbage costs no
            // memory. A tick file reserves nothing (its store takes blocks as they fill).
            reserve(std::min(m_bytes / 40, firstLines));
            if (first < '0' || first > '9')
                return {};
        }
        const Fields fields = splitLine(text, m_layout.separator);
        if (fields.count != m_layout.fieldCount)
            return "expected " + std::to_string(m_layout.fieldCount) + " fields (" + m_layout.expected + "), found "
                + std::to_string(fields.count);
        return m_layout.ticks ? tick(fields) : bar(fields);
    }

    CsvResult finish(std::string error)
    {
        m_result.layout = m_layout.words;
        if (!error.empty()) {
            m_result.bars.clear();
            m_result.ticks = {};
            m_result.error = std::move(error);
        } else if (m_result.bars.empty() && m_result.ticks.empty()) {
            m_result.error = m_layout.ticks ? "no ticks in the file" : "no bars in the file";
        }
        return std::move(m_result);
    }

private:
    std::string bar(const Fields &fields)
    {
        Bar bar;
        if (std::string problem = parseBar(fields, m_layout, m_times, bar, m_result.decimals); !problem.empty())
            return problem;
        if (!m_result.bars.empty() && bar.time <= m_result.bars.back().time)
            return "time is not after the previous bar's";
        std::vector<Bar> &bars = m_result.bars;
        if (growsByAnEighth(bars.size(), bars.capacity()))
            bars.reserve(bars.size() + bars.size() / 8);
        bars.push_back(bar);
        if (bars.size() == firstLines)
            reserve(linesInFile());
        return {};
    }

    std::string tick(const Fields &fields)
    {
        if (std::string problem = parseTick(fields, m_layout, m_times, m_tick, m_tickKnown, m_result.decimals);
            !problem.empty())
            return problem;
        // The last tick's time is kept here: the store makes a whole tick to read one back.
        if (!m_result.ticks.empty() && m_tick.timeMs < m_lastTickMs)
            return "time is before the previous tick's";
        // Ticks go to the store's fixed blocks, taken as they fill: nothing is reserved.
        if (m_tickKnown) {
            m_result.ticks.add(m_tick);
            m_lastTickMs = m_tick.timeMs;
        }
        return {};
    }

    static constexpr std::size_t firstLines = 1 << 16;

    // Past the first lines, a bar file longer than its estimate grows by an eighth, not double.
    bool growsByAnEighth(std::size_t size, std::size_t capacity) const
    {
        return size == capacity && size >= firstLines && m_bytes > 0;
    }

    // The lines of the whole file, from the length of the lines read so far, with a little
    // to spare (later lines may be a digit longer).
    std::size_t linesInFile() const
    {
        if (m_seenBytes == 0)
            return 0;
        const double lines = double(m_bytes) / double(m_seenBytes) * double(firstLines);
        return static_cast<std::size_t>(lines * 1.01) + 16;
    }

    void reserve(std::size_t lines)
    {
        if (!m_layout.ticks)
            m_result.bars.reserve(lines);
    }

    std::size_t m_bytes;
    std::size_t m_seenBytes = 0; // of the lines read, each with its line end
    CsvResult m_result;
    Layout m_layout;
    bool m_layoutKnown = false;
    TimeCaches m_times;
    QuoteTick m_tick;
    bool m_tickKnown = false;
    std::int64_t m_lastTickMs = 0; // of the last tick added
};

} // namespace

namespace {

// The bytes left in a stream that can tell; 0 for one that cannot (a pipe).
std::size_t bytesLeft(std::istream &in)
{
    const std::istream::pos_type here = in.tellg();
    if (here == std::istream::pos_type(-1) || !in.seekg(0, std::ios::end)) {
        in.clear();
        return 0;
    }
    const std::streamoff size = in.tellg() - here;
    in.seekg(here);
    return size > 0 ? static_cast<std::size_t>(size) : 0;
}

} // namespace

CsvResult loadCsvBars(std::istream &in)
{
    CsvReading reading(bytesLeft(in));
    TextLines lines(in);
    while (const auto line = lines.next()) {
        if (line->empty())
            continue;
        if (std::string problem = reading.line(*line); !problem.empty())
            return reading.finish("line " + std::to_string(lines.lineNumber()) + ": " + problem);
    }
    return reading.finish(lines.error());
}

CsvResult parseCsvBars(std::string_view text)
{
    std::istringstream in { std::string(text) };
    return loadCsvBars(in);
}

} // namespace korvel::tester
