// SPDX-License-Identifier: MIT
#include "data/HstReader.h"

#include "data/DataSniffing.h"
#include "data/TextFormat.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace korvel::tester {

namespace Hst {

namespace {

// Turns a binary history stream into checked bars. The header comes first, and its version selects
// the record size and field layout; then each record is read into a byte buffer, decoded by
// readRecord, compared with the bar before it and appended. The helpers report a problem as text,
// an empty string meaning success, and read adds the record's number and byte offset. The first
// problem ends the reading, and a refused file keeps no bars.
constexpr double maxPrice = 1e9;
// 9999-12-31 23:59:59, the last second a date of the tester can name.
constexpr std::int64_t lastTime = 253402300799;

// Builds the value from its highest byte down, so the result depends neither on the machine's byte
// order nor on the alignment of `bytes`. The bytes 90 01 00 00 become 0x190, which is 400. `size`
// is at most 8, or the top bytes would be shifted out.
std::uint64_t littleEndian(const unsigned char *bytes, int size)
{
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

std::int32_t int32At(const unsigned char *bytes)
{
    // The bit pattern is kept, so FF FF FF FF reads as -1 and the range checks can refuse it.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(littleEndian(bytes, 4)));
}

std::int64_t int64At(const unsigned char *bytes)
{
    return static_cast<std::int64_t>(littleEndian(bytes, 8));
}

double doubleAt(const unsigned char *bytes)
{
    return std::bit_cast<double>(littleEndian(bytes, 8));
}

std::string readHeader(const unsigned char *header, Result &result)
{
    result.version = int32At(header);
    const char *symbol = reinterpret_cast<const char *>(header + 68);
    // A symbol of 12 characters fills its field without a closing zero byte, so strnlen stops at
    // the field's end instead of running on into the period.
    result.symbol.assign(symbol, strnlen(symbol, 12));
    result.periodMinutes = int32At(header + 80);
    result.digits = int32At(header + 84);
    if (!result.symbol.empty() && !DataSniffing::isSymbolName(result.symbol))
        return "the header's symbol \"" + DataSniffing::quoteField(result.symbol)
            + "\" is not a symbol name (expected letters, digits, '.', '_' or '#')";
    if (result.digits < 0 || result.digits > 8)
        return "the header's digits " + std::to_string(result.digits) + " are not 0 to 8";
    if (result.periodMinutes <= 0)
        return "the header's period " + std::to_string(result.periodMinutes) + " is not a number of minutes";
    return {};
}

// The caller passes a full record of the version's size, as the offsets are read without a length
// check. `bar` and `spread` are filled before the checks, so they count only when the returned
// text is empty.
std::string readRecord(const unsigned char *record, int version, Bar &bar, std::int64_t &spread)
{
    double volume = 0;
    if (version == 401) {
        bar.time = int64At(record);
        bar.open = doubleAt(record + 8);
        bar.high = doubleAt(record + 16);
        bar.low = doubleAt(record + 24);
        bar.close = doubleAt(record + 32);
        volume = static_cast<double>(int64At(record + 40));
        spread = int32At(record + 48);
    } else {
        bar.time = int32At(record);
        bar.open = doubleAt(record + 4);
        bar.low = doubleAt(record + 12);
        bar.high = doubleAt(record + 20);
        bar.close = doubleAt(record + 28);
        volume = doubleAt(record + 36);
        spread = 0;
    }
    if (bar.time < 0 || bar.time > lastTime)
        return "bad time " + std::to_string(bar.time) + " (expected seconds since 1970 up to the year 9999)";
    static constexpr const char *names[] = { "open", "high", "low", "close" };
    const double prices[] = { bar.open, bar.high, bar.low, bar.close };
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(prices[i]) || prices[i] <= 0 || prices[i] > maxPrice)
            return std::string("bad ") + names[i] + " price " + TextFormat::fixed(prices[i], 8)
                + " (expected a number above 0)";
    // The bound lies below the int64 maximum of about 9.22e18, so llround below cannot overflow.
    if (!std::isfinite(volume) || volume < 0 || volume > 9e18)
        return "bad volume (expected a number, 0 or more)";
    if (spread < 0)
        return "bad spread " + std::to_string(spread) + " (expected 0 or more points)";
    bar.volume = std::llround(volume);
    // An open of 1.1 and a close of 1.3 need a high of at least 1.3 and a low of at most 1.1.
    // Equal values pass, so a flat bar is accepted.
    if (bar.high < std::max(bar.open, bar.close) || bar.low > std::min(bar.open, bar.close))
        return "high and low do not enclose open and close";
    return {};
}

} // namespace

bool looksLikeHst(std::string_view start)
{
    if (start.size() < 4)
        return false;
    const std::int32_t version = int32At(reinterpret_cast<const unsigned char *>(start.data()));
    return version == 400 || version == 401;
}

Result read(std::istream &in)
{
    Result result;
    unsigned char header[headerSize];
    in.read(reinterpret_cast<char *>(header), headerSize);
    if (static_cast<std::size_t>(in.gcount()) != headerSize) {
        result.error = "the file ends inside its header: " + std::to_string(in.gcount()) + " of "
            + std::to_string(headerSize) + " bytes";
        return result;
    }
    if (!looksLikeHst(std::string_view(reinterpret_cast<const char *>(header), 4))) {
        result.error = "the header's version " + std::to_string(int32At(header)) + " is not 400 or 401";
        return result;
    }
    if (result.error = readHeader(header, result); !result.error.empty())
        return result;
    const std::size_t recordSize = result.version == 401 ? recordSize401 : recordSize400;
    // The records a file of this size holds, no more: a stream that cannot tell grows as read.
    // Room for all of them is taken once the first ones were good: a large damaged file
    // costs no memory.
    std::size_t records = 0;
    const std::istream::pos_type here = in.tellg();
    if (here != std::istream::pos_type(-1) && in.seekg(0, std::ios::end)) {
        const std::streamoff rest = in.tellg() - here;
        in.seekg(here);
        if (rest > 0)
            records = static_cast<std::size_t>(rest) / recordSize;
    }
    // A failed seek leaves failbit set, which would make the first record's read return nothing
    // and look like the end of the file.
    in.clear();
    constexpr std::size_t firstRecords = 1 << 16;
    result.bars.reserve(std::min(records, firstRecords));
    unsigned char record[recordSize401];
    double spreadSum = 0;
    std::size_t withSpread = 0;
    for (std::size_t number = 1;; ++number) {
        in.read(reinterpret_cast<char *>(record), static_cast<std::streamsize>(recordSize));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        const std::string where = "record " + std::to_string(number) + " (at byte "
            + std::to_string(headerSize + (number - 1) * recordSize) + ")";
        // A failed read can also deliver 0 bytes, so badbit is tested too; otherwise a read error
        // between two records would pass for a proper end.
        if (got == 0 && !in.bad())
            break;
        std::string problem;
        Bar bar;
        std::int64_t spread = 0;
        if (in.bad())
            problem = "the file could not be read to its end";
        else if (got != recordSize)
            problem
                = "the file ends inside it: " + std::to_string(got) + " of " + std::to_string(recordSize) + " bytes";
        else
            problem = readRecord(record, result.version, bar, spread);
        // Times must rise strictly, so a repeated time is refused as well as an earlier one.
        if (problem.empty() && !result.bars.empty() && bar.time <= result.bars.back().time)
            problem = "time is not after the previous bar's";
        if (!problem.empty()) {
            result.bars = {};
            result.error = where + ": " + problem;
            return result;
        }
        result.bars.push_back(bar);
        // Reached once, at 65536 good bars. Where `records` is 0 (unknown) or no larger than the
        // present room, reserve changes nothing.
        if (result.bars.size() == firstRecords)
            result.bars.reserve(records);
        // Records with a spread of 0 stay out of the mean: spreads of 0, 10 and 20 average to 15,
        // not 10.
        if (spread > 0) {
            spreadSum += static_cast<double>(spread);
            ++withSpread;
        }
    }
    if (result.bars.empty())
        result.error = "no bars in the file";
    result.averageSpreadPoints = withSpread > 0 ? spreadSum / static_cast<double>(withSpread) : 0;
    return result;
}

} // namespace Hst

} // namespace korvel::tester
