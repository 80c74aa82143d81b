// SPDX-License-Identifier: MIT
// The terminal's binary history files, written here byte by byte as the terminal writes
// them, read back, and damaged in every way that matters.
#include "data/HstReader.h"
#include "data/DataFile.h"
#include "data/TextFormat.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

using namespace korvel::tester;

namespace {

// Builds history files of versions 401 and 400 in memory from a header and fixed-size records,
// each number written lowest byte first, and hands them to the reader. Good files are written to
// disk and go through loadPriceData, which must give back their bars, symbol, digits and spread.
// Damaged ones go straight to Hst::read through a string stream and must be refused with a message
// that names the header's fault or the record and its byte. The builders do not check what they
// are given, which is what lets the tests write bad values.
void putLittle(std::string &out, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// Copies the bits as they are, so a value that is not a number also reaches the file unchanged.
void putDouble(std::string &out, double value)
{
    putLittle(out, std::bit_cast<std::uint64_t>(value), 8);
}

// The parts add up to 4 + 64 + 12 + 4 * 4 + 13 * 4 = 148 bytes. Both texts are filled with zero
// bytes to their fixed width, and a longer one would be cut.
std::string header(int version, const char *symbol, int period, int digits)
{
    std::string out;
    putLittle(out, static_cast<std::uint32_t>(version), 4);
    std::string copyright = "(C)opyright 2003, MetaQuotes Software Corp.";
    copyright.resize(64, '\0');
    out += copyright;
    std::string name = symbol;
    name.resize(12, '\0');
    out += name;
    for (const int value : { period, digits, 1700000000, 0 })
        putLittle(out, static_cast<std::uint32_t>(value), 4);
    out.append(13 * 4, '\0');
    return out;
}

// Takes 8 + 4 * 8 + 8 + 4 + 8 = 60 bytes, with the volume as an integer and the spread in points.
std::string record401(
    std::int64_t time, double open, double high, double low, double close, std::int64_t volume, std::int32_t spread)
{
    std::string out;
    putLittle(out, static_cast<std::uint64_t>(time), 8);
    for (const double price : { open, high, low, close })
        putDouble(out, price);
    putLittle(out, static_cast<std::uint64_t>(volume), 8);
    putLittle(out, static_cast<std::uint32_t>(spread), 4);
    putLittle(out, 0, 8);
    return out;
}

// Version 400 keeps the low before the high.
std::string record400(std::int32_t time, double open, double high, double low, double close, double volume)
{
    std::string out;
    putLittle(out, static_cast<std::uint32_t>(time), 4);
    // The arguments come with the high first, and the order is turned here. The volume is a double
    // in this version, which makes the record 4 + 5 * 8 = 44 bytes.
    for (const double value : { open, low, high, close, volume })
        putDouble(out, value);
    return out;
}

const std::int64_t nine = *TextFormat::toEpoch(2024, 1, 15, 9, 0);

// Two bars one hour apart, to match the header's period of 60 minutes; 148 + 2 * 60 = 268 bytes in
// all.
std::string twoBars401()
{
    return header(401, "USDJPY", 60, 3) + record401(nine, 145.123, 145.200, 145.050, 145.180, 120, 12)
        + record401(nine + 3600, 145.180, 145.250, 145.100, 145.210, 87, 18);
}

Hst::Result readBytes(const std::string &bytes)
{
    std::istringstream in(bytes);
    return Hst::read(in);
}

// Holds the builders above to the sizes the reader uses. If this fails, the other tests here fail
// for a reason that lies in the builders.
TEST(HstFiles, RecordSizesAreTheTerminals)
{
    EXPECT_EQ(header(401, "EURUSD", 1, 5).size(), Hst::headerSize);
    EXPECT_EQ(record401(0, 1, 1, 1, 1, 0, 0).size(), Hst::recordSize401);
    EXPECT_EQ(record400(0, 1, 1, 1, 1, 0).size(), Hst::recordSize400);
}

TEST(HstFiles, AFileOfEitherVersionGivesItsBarsSymbolAndDigits)
{
    const std::string path = ::testing::TempDir() + "korvel-hst-" + std::to_string(::getpid()) + ".hst";
    // Binary mode keeps bytes that look like line ends from being changed, and the unnamed stream
    // is closed before the file is loaded.
    std::ofstream(path, std::ios::binary) << twoBars401();
    const PriceData data = loadPriceData(path);
    ASSERT_EQ(data.error, "");
    EXPECT_EQ(data.symbol.value_or("none"), "USDJPY");
    EXPECT_EQ(data.digits, 3);
    // The records carry 12 and 18 points, 15 on average, and a point is 0.001 at 3 digits.
    EXPECT_NEAR(data.spread, 0.015, 1e-12) << "the records' average spread";
    EXPECT_EQ(data.layout, "the terminal's history file, version 401");
    ASSERT_EQ(data.bars.size(), 2u);
    EXPECT_EQ(data.bars[0].time, nine);
    EXPECT_DOUBLE_EQ(data.bars[0].open, 145.123);
    EXPECT_DOUBLE_EQ(data.bars[0].high, 145.200);
    EXPECT_DOUBLE_EQ(data.bars[0].low, 145.050);
    EXPECT_DOUBLE_EQ(data.bars[1].close, 145.210);
    EXPECT_EQ(data.bars[1].volume, 87);

    // Opening the same path again empties it first, so nothing of the 401 file is left behind the
    // shorter records.
    std::ofstream(path, std::ios::binary) << header(400, "EURUSD", 1, 5)
            + record400(static_cast<std::int32_t>(nine), 1.085, 1.0853, 1.0849, 1.0852, 120)
            + record400(static_cast<std::int32_t>(nine + 60), 1.0852, 1.0854, 1.0851, 1.0853, 7.6);
    const PriceData old = loadPriceData(path);
    std::remove(path.c_str());
    ASSERT_EQ(old.error, "");
    EXPECT_EQ(old.symbol.value_or("none"), "EURUSD");
    EXPECT_EQ(old.digits, 5);
    EXPECT_EQ(old.spread, 0) << "version 400 carries no spread";
    ASSERT_EQ(old.bars.size(), 2u);
    EXPECT_DOUBLE_EQ(old.bars[0].high, 1.0853);
    EXPECT_DOUBLE_EQ(old.bars[0].low, 1.0849);
    EXPECT_EQ(old.bars[1].time, nine + 60);
    // A history file's volume of 7.6 is rounded to the nearest whole number, not cut to 7.
    EXPECT_EQ(old.bars[1].volume, 8);
}

TEST(HstFiles, DamagedOrHostileFilesAreRefusedWithTheRecord)
{
    const std::string good = twoBars401();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A header and one good bar, 148 + 60 = 208 bytes. Whatever is added after it is therefore
    // record 2 at byte 208, as the messages below say.
    const std::string first = header(401, "USDJPY", 60, 3) + record401(nine, 145.1, 145.2, 145.0, 145.1, 1, 0);
    struct Case
    {
        const char *name;
        std::string bytes;
        const char *error;
    };
    // Cutting one byte from the 268 leaves 59 of the second record's 60. The control character in
    // the symbol is shown as a question mark. The case of time going back repeats the first bar's
    // time: for bars an equal time is refused too, while ticks may share one.
    const Case cases[] = {
        { "cut in the header", good.substr(0, 100), "the file ends inside its header: 100 of 148 bytes" },
        { "cut in a record", good.substr(0, good.size() - 1),
            "record 2 (at byte 208): the file ends inside it: 59 of 60 bytes" },
        { "digits", header(401, "USDJPY", 60, 99), "the header's digits 99 are not 0 to 8" },
        { "symbol", header(401, "USD\x1bJPY", 60, 3), "the header's symbol \"USD?JPY\" is not a symbol name" },
        { "period", header(401, "USDJPY", -5, 3), "the header's period -5 is not a number of minutes" },
        { "not a price", first + record401(nine + 60, nan, 145.2, 145.0, 145.1, 1, 0),
            "record 2 (at byte 208): bad open price" },
        { "negative price", first + record401(nine + 60, 145.1, 145.2, -1, 145.1, 1, 0),
            "record 2 (at byte 208): bad low price" },
        { "high below the close", first + record401(nine + 60, 145.1, 145.2, 145.0, 145.3, 1, 0),
            "record 2 (at byte 208): high and low do not enclose" },
        { "time far away", first + record401(std::int64_t(1) << 62, 145.1, 145.2, 145.0, 145.1, 1, 0),
            "record 2 (at byte 208): bad time" },
        { "time going back", first + record401(nine, 145.1, 145.2, 145.0, 145.1, 1, 0),
            "record 2 (at byte 208): time is not after the previous bar's" },
        { "negative volume", first + record401(nine + 60, 145.1, 145.2, 145.0, 145.1, -1, 0),
            "record 2 (at byte 208): bad volume" },
        { "no records", header(401, "USDJPY", 60, 3), "no bars in the file" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Hst::Result result = readBytes(c.bytes);
        // The good first record of many cases must not come through when a later one is refused.
        EXPECT_TRUE(result.bars.empty());
        EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << result.error;
    }
    // Another version is not a history file: read as text, it is refused with the layouts.
    std::string newer = good;
    // Only the lowest byte changes: 401 is 0x191 and 402 is 0x192, so the second byte is the same
    // for both.
    newer[0] = static_cast<char>(402 & 0xff);
    EXPECT_FALSE(Hst::looksLikeHst(newer));
    const std::string path = ::testing::TempDir() + "korvel-hst-bad-" + std::to_string(::getpid()) + ".hst";
    std::ofstream(path, std::ios::binary) << newer;
    const PriceData data = loadPriceData(path);
    std::remove(path.c_str());
    EXPECT_FALSE(data.error.empty());
    EXPECT_NE(data.error.find(".hst, versions 401 and 400"), std::string::npos) << data.error;
}

} // namespace
