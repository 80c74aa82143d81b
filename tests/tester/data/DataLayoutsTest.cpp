// SPDX-License-Identifier: MIT
// The data layouts traders' files come in, read by their content: headers, separators,
// dates, times and zones, bars and ticks, and the digits their prices carry.
#include "data/CsvReader.h"
#include "data/DataFile.h"
#include "data/DateTimeText.h"
#include "data/PriceDigits.h"
#include "data/TextFormat.h"
#include "data/TickSeries.h"
#include "engine/options/DataDefaults.h"
#include "engine/options/HelpText.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>

using namespace korvel::tester;

namespace {

// Hands small price files, written as strings, to parseCsvBars and compares the bars, ticks,
// digits, layout name and error text that come back with values worked out by hand. Most tests
// walk a table of cases in a loop, with a trace or message that names the failing one. Dates are
// also read straight through DateTimeText::stamp, whose answers then serve as the measure for
// stamps inside a file. The last tests follow the data onward, from ticks to minute bars and from
// a loaded file to the tester's options. The size check here stops the build if a tick grows.
static_assert(sizeof(QuoteTick) == 24, "a tick takes 24 bytes");

// In whole seconds, 1705309200, as bar times are. Tick times are in milliseconds, so the tests
// multiply this by 1000 before they compare.
const std::int64_t nine = *TextFormat::toEpoch(2024, 1, 15, 9, 0);

// Every layout holds two bars (at 09:00 and 09:01 UTC, open 1.08500 then close 1.08511) or
// two ticks (at 09:00:00.250 and 09:01:00.500 UTC, bid 1.08500/ask 1.08510, then bid
// 1.08511/ask 1.08525).
TEST(DataLayouts, EveryLayoutIsReadFromItsContent)
{
    // One file in full and the kind of data it should be taken for. The expected prices and times
    // are not kept here, because they are the same for every case of a kind.
    struct Case
    {
        const char *name;
        std::string text;
        // Picks which of the two sets of checks in the loop applies: two ticks when true, two bars
        // when false.
        bool ticks;
    };
    // The spelling changes from case to case while the values hold, so zones must be worked out:
    // 12:00 at GMT+0300 and 04:00 at -05:00 are both 09:00 UTC. The terminal's tick export has
    // three lines but gives two ticks. Its first line has a bid and no ask, so it yields nothing,
    // yet its bid 1.08500 is kept and completes the second line, which brings only the ask.
    const Case cases[] = {
        { "Time header, tabs, y-m-d",
            "Time\tOpen\tHigh\tLow\tClose\tVolume\n"
            "2024-01-15 09:00:00\t1.085\t1.0853\t1.0849\t1.0852\t120\n"
            "2024-01-15 09:01:00\t1.0852\t1.0854\t1.0851\t1.08511\t87\n",
            false },
        { "Date and Time, commas, y.m.d, no seconds",
            "Date,Time,Open,High,Low,Close,Volume\n"
            "2024.01.15,09:00,1.08500,1.08530,1.08490,1.08520,120\n"
            "2024.01.15,09:01,1.08520,1.08540,1.08510,1.08511,87\n",
            false },
        { "DateTime, semicolons, y/m/d",
            "DateTime;Open;High;Low;Close\n"
            "2024/01/15 09:00:00;1.08500;1.08530;1.08490;1.08520\n"
            "2024/01/15 09:01:00;1.08520;1.08540;1.08510;1.08511\n",
            false },
        { "Gmt time, d.m.y with milliseconds",
            "Gmt time,Open,High,Low,Close,Volume\n"
            "15.01.2024 09:00:00.000,1.08500,1.08530,1.08490,1.08520,1520.3\n"
            "15.01.2024 09:01:00.000,1.08520,1.08540,1.08510,1.08511,987.25\n",
            false },
        { "Local time with a GMT+hhmm zone, into UTC",
            "Local time,Open,High,Low,Close,Volume\n"
            "15.01.2024 12:00:00.000 GMT+0300,1.08500,1.08530,1.08490,1.08520,1\n"
            "15.01.2024 12:01:00.000 GMT+0300,1.08520,1.08540,1.08510,1.08511,1\n",
            false },
        { "Open time in small letters, ISO stamps with zones",
            "open time,open,high,low,close\n"
            "2024-01-15T04:00:00-05:00,1.08500,1.08530,1.08490,1.08520\n"
            "2024-01-15T09:01:00Z,1.08520,1.08540,1.08510,1.08511\n",
            false },
        { "tags, tabs, yyyymmdd, hh:mm:ss, tick volume beside the real one",
            "<DATE>\t<TIME>\t<OPEN>\t<HIGH>\t<LOW>\t<CLOSE>\t<TICKVOL>\t<VOL>\t<SPREAD>\n"
            "20240115\t09:00:00\t1.08500\t1.08530\t1.08490\t1.08520\t120\t0\t3\n"
            "20240115\t09:01:00\t1.08520\t1.08540\t1.08510\t1.08511\t87\t0\t3\n",
            false },
        { "tags in their own order, hhmm",
            "<DATE>,<TIME>,<CLOSE>,<OPEN>,<LOW>,<HIGH>,<TICKVOL>\n"
            "20240115,0900,1.08520,1.08500,1.08490,1.08530,120\n"
            "20240115,0901,1.08511,1.08520,1.08510,1.08540,87\n",
            false },
        { "DATE and TIME in capitals, d-m-y, semicolons",
            "DATE;TIME;OPEN;HIGH;LOW;CLOSE;VOLUME\n"
            "15-01-2024;09:00:00;1.08500;1.08530;1.08490;1.08520;120\n"
            "15-01-2024;09:01:00;1.08520;1.08540;1.08510;1.08511;87\n",
            false },
        { "History Center export without a header",
            "2024.01.15,09:00,1.08500,1.08530,1.08490,1.08520,120\r\n"
            "2024.01.15,09:01,1.08520,1.08540,1.08510,1.08511,87\r\n",
            false },
        { "free data set bars without a header",
            "20240115 090000;1.08500;1.08530;1.08490;1.08520;0\n"
            "20240115 090100;1.08520;1.08540;1.08510;1.08511;0\n",
            false },
        { "free data set bars, a decimal volume, CR LF",
            "20240115 090000;1.08500;1.08530;1.08490;1.08520;120\r\n"
            "20240115 090100;1.08520;1.08540;1.08510;1.08511;87.4\r\n",
            false },
        { "timestamp, a T or a blank, no volume",
            "timestamp;open;high;low;close\n"
            "2024-01-15T09:00:00;1.08500;1.08530;1.08490;1.08520\n"
            "2024-01-15 09:01:00;1.08520;1.08540;1.08510;1.08511\n",
            false },
        { "ticks, Bid before Ask",
            "Time,Bid,Ask\n"
            "2024-01-15 09:00:00.250,1.08500,1.08510\n"
            "2024-01-15 09:01:00.500,1.08511,1.08525\n",
            true },
        { "ticks, Ask before Bid, zone, volumes, float noise",
            "Local time,Ask,Bid,AskVolume,BidVolume\n"
            "15.01.2024 11:00:00.250 GMT+0200,1.0851000000000002,1.08500,0.0006,0.0006\n"
            "15.01.2024 11:01:00.500 GMT+0200,1.08525,1.0851099999999999,0.0006,0.0006\n",
            true },
        { "ticks as the terminal exports them: a bid or ask left empty is unchanged",
            "<DATE>\t<TIME>\t<BID>\t<ASK>\t<LAST>\t<VOLUME>\t<FLAGS>\n"
            "2024.01.15\t09:00:00.100\t1.08500\t\t\t\t2\n" // no ask yet: not a whole quote
            "2024.01.15\t09:00:00.250\t\t1.08510\t\t\t4\n"
            "2024.01.15\t09:01:00.500\t1.08511\t1.08525\t\t\t6\n",
            true },
        { "free data set ticks without a header",
            "20240115 090000250,1.08500,1.08510,0\n"
            "20240115 090100500,1.08511,1.08525,0\n",
            true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CsvResult result = parseCsvBars(c.text);
        ASSERT_EQ(result.error, "");
        // The digits are the most found in the file, not those of its first price: the first case
        // opens with 1.085 but also holds 1.08511, which makes five. Float noise must not raise
        // the number, so 1.0851000000000002 may not count as sixteen.
        EXPECT_EQ(result.decimals, 5);
        // The layout's description has to say which kind of data was recognised, so a tick file
        // described as bars fails here even if its numbers are right.
        EXPECT_NE(result.layout.find(c.ticks ? "ticks" : "bars"), std::string::npos) << result.layout;
        if (c.ticks) {
            ASSERT_TRUE(result.bars.empty());
            // An ASSERT and not an EXPECT, since the next line takes references to both elements
            // and would read past the end of a shorter vector.
            ASSERT_EQ(result.ticks.size(), 2u);
            const QuoteTick &first = result.ticks[0], &second = result.ticks[1];
            EXPECT_EQ(first.timeMs, nine * 1000 + 250);
            // The second tick is at 09:01:00.500, which is 60.5 seconds after nine and so 60500
            // milliseconds.
            EXPECT_EQ(second.timeMs, nine * 1000 + 60500);
            EXPECT_DOUBLE_EQ(first.bid, 1.08500);
            // The comparison allows a difference of a few last binary places. The noisy text
            // 1.0851000000000002 therefore passes whether or not the reader rounds it; the digits
            // are what the noise is tested on.
            EXPECT_DOUBLE_EQ(first.ask, 1.08510);
            EXPECT_DOUBLE_EQ(second.bid, 1.08511);
            EXPECT_DOUBLE_EQ(second.ask, 1.08525);
            // The checks below expect two bars, and a tick file has none.
            continue;
        }
        ASSERT_EQ(result.bars.size(), 2u);
        EXPECT_EQ(result.bars[0].time, nine);
        // Bar times count seconds, so one minute later is 60 and not 60000.
        EXPECT_EQ(result.bars[1].time, nine + 60);
        EXPECT_DOUBLE_EQ(result.bars[0].open, 1.08500);
        EXPECT_DOUBLE_EQ(result.bars[0].high, 1.08530);
        EXPECT_DOUBLE_EQ(result.bars[0].low, 1.08490);
        EXPECT_DOUBLE_EQ(result.bars[1].close, 1.08511);
    }
}

// A file is read a piece at a time: lines and UTF-16 units cut between pieces join again.
TEST(DataLayouts, LongFilesAreReadInPiecesWhateverTheirEncoding)
{
    // Enough lines to pass several pieces. A line takes 39 bytes, so the plain text is 14 + 5000 *
    // 39 = 195014 bytes and the UTF-16 form is twice that plus its two-byte mark, 390030.
    constexpr std::size_t count = 5000;
    std::string text = "Time;Bid;Ask\r\n";
    // One tick a second. The \".5\" put after the seconds must be read as 500 milliseconds, not 5.
    for (std::size_t i = 0; i < count; ++i)
        text += TextFormat::dateTime(nine + std::int64_t(i)) + ".5;1.10000;1.10020\r\n";
    // Starts with the little-endian byte order mark. Each character then becomes its own byte
    // followed by a zero byte, which is right UTF-16 only because the text is plain ASCII.
    std::string utf16 = "\xFF\xFE";
    for (const char c : text)
        utf16 += std::string(1, c) + '\0';
    // Both encodings must give the same ticks, so they share one set of checks. Pointers keep the
    // two long strings from being copied into the list.
    for (const std::string *bytes : { &text, &utf16 }) {
        const CsvResult result = parseCsvBars(*bytes);
        ASSERT_EQ(result.error, "");
        ASSERT_EQ(result.ticks.size(), count);
        // The last line is number 4999 counted from zero, hence count - 1 seconds after nine.
        // Together with the size above, this shows that no line was lost, doubled or cut wrongly
        // at the joins.
        EXPECT_EQ(result.ticks.back().timeMs, (nine + std::int64_t(count) - 1) * 1000 + 500);
    }
    // Guards the test itself: with a smaller count the file could fit in few pieces, and the joins
    // would no longer be tried.
    EXPECT_GT(utf16.size(), 4u * 65536) << "several pieces";
}

// Gives each text straight to DateTimeText::stamp, with no file around it. What is accepted comes
// back as UTC milliseconds since 1970, and what is refused as an empty optional.
TEST(DataLayouts, DatesTimesAndZones)
{
    // Builds the expected value from UTC fields, so a case with a zone must list the time already
    // converted. The fields have to form a real date, because the result of toEpoch is used
    // without a check.
    const auto at = [](int y, int mo, int d, int h, int mi, int s, int ms) {
        return *TextFormat::toEpoch(y, mo, d, h, mi, s) * 1000 + ms;
    };
    struct Case
    {
        const char *text;
        std::optional<std::int64_t> ms; // nullopt: refused
    };
    // The zone's offset is taken away from the written time: 01:00 at GMT+0300 on 1 January is
    // 22:00 on 31 December, and 09:30 at UTC-05:00 is 14:30. Digits after the third of a fraction
    // are cut off, so .123456 gives 123. The 1970 case comes to -3600000, one hour before the
    // epoch: a negative value is a valid time and cannot stand for a refusal.
    const Case cases[] = {
        { "2024.01.15 09:30", at(2024, 1, 15, 9, 30, 0, 0) },
        { "2024-1-5 09:30:15", at(2024, 1, 5, 9, 30, 15, 0) },
        { "15.01.2024 09:30:15.5", at(2024, 1, 15, 9, 30, 15, 500) },
        { "15.01.2024 09:30:15.123456", at(2024, 1, 15, 9, 30, 15, 123) },
        { "20240115 093015123", at(2024, 1, 15, 9, 30, 15, 123) },
        { "20240115 0930", at(2024, 1, 15, 9, 30, 0, 0) },
        { "2024.01.15", at(2024, 1, 15, 0, 0, 0, 0) },
        { "01.01.2024 01:00:00 GMT+0300", at(2023, 12, 31, 22, 0, 0, 0) },
        { "2024-01-15 09:30 UTC-05:00", at(2024, 1, 15, 14, 30, 0, 0) },
        { "2024-01-15 09:30 GMT", at(2024, 1, 15, 9, 30, 0, 0) },
        { "2024-01-15T09:30:00+0130", at(2024, 1, 15, 8, 0, 0, 0) },
        { "2024-01-15T09:30:00Z", at(2024, 1, 15, 9, 30, 0, 0) },
        { "1970.01.01 01:00 GMT+0200", -3600 * 1000 },
        { "15/01/2024 09:30", std::nullopt }, // day or month first: cannot tell
        { "2024.02.30 09:30", std::nullopt },
        { "2024.01.15 24:00", std::nullopt },
        { "2024.01.15 09:60", std::nullopt },
        { "2024.01.15 09:30:15.", std::nullopt },
        { "2024.01.15 09:30 GMT+2500", std::nullopt },
        { "2024.01.15 09:30 CET", std::nullopt },
        { "2024.01.15,09:30", std::nullopt },
        { "", std::nullopt },
    };
    for (const Case &c : cases) {
        // Compares two optionals: they are equal when both are empty or when both hold the same
        // number, so one line covers the accepted and the refused cases.
        EXPECT_EQ(DateTimeText::stamp(c.text), c.ms) << c.text;
    }
}

// The file reader keeps the last day and zone it read, and reads a plain time with them
// quickly: a stamp read in a file after any other (after another day and zone), and again
// after itself, gives what DateTimeText::stamp gives, or is refused.
TEST(DataLayouts, StampsInAFileReadAsDateTimeTextReadsThem)
{
    // Every accepted stamp is followed by every stamp of the list, itself included, so the order
    // here does not matter. A new entry is tried against all the others by itself.
    const char *stamps[] = {
        "15.01.2024 09:30:15.123 GMT+0300",
        "15.01.2024 09:30:15.123 GMT+0100", // the day read last, another zone
        "16.01.2000 09:30:15.123 GMT+0200", // the zone read last, another day
        "15.01.2024 09:30:15 GMT+0300",
        "15.01.2024 09:30:15.5 GMT+0300",
        "15.01.2024 23:59:59.999 UTC-05:00",
        "15.01.2024 23:59:59.999 UTC-05:30", // a zone that differs from the last at its end
        "15.01.2025 09:30:15.123 GMT+0300", // a date that differs from the last at its end
        "15.01.2024 09:30:15.123",
        "15.01.2024 09:30",
        "15.01.2024 9:30:15.123 GMT+0300", // a time of another shape beside the zone read last
        "15.01.2024T09:30:15.123 GMT+0300",
        "2024-01-15T09:30:00.250+0130",
        "2024-01-15T09:30:00Z",
        "2024-01-15 09:30:00",
        "2024-01-1509:30", // the date read last, then no blank
        "15.01.2024 09:30:15.123GMT+0300",
        "15.01.2024 09:30 15.123 GMT+0300",
        "15.01.2024 09:30:15.123 GMT+03000",
        "15.01.2024 09:30:15.123 MT+0300",
        "15.01.2024 09:30:15.12x GMT+0300",
        "15.01.2024 24:00:00.000 GMT+0300",
        "15.01.2024 09:60:00.000 GMT+0300",
        "15.01.2024 09:30:15.123 GMT+2500",
        "15.01.2024 09:30:15.123 CET",
        "15.01.2024 09:30:15.123  GMT+0300",
        "30.02.2024 09:30:15.123 GMT+0300",
        "15.01.2024",
    };
    for (const char *before : stamps) {
        const auto previous = DateTimeText::stamp(before);
        if (!previous)
            continue;
        for (const char *stamp : stamps) {
            SCOPED_TRACE(std::string(before) + " then " + stamp);
            // Goes into the file twice. The first copy is read with what the stamp before it left
            // behind, the second with the day and zone the first copy left.
            const std::string line = std::string(stamp) + ",1.1,1.2\n";
            const CsvResult result = parseCsvBars("Time,Bid,Ask\n01.01.2000 00:00:00.000 GMT+0200,1.1,1.2\n"
                + std::string(before) + ",1.1,1.2\n" + line + line);
            const auto expected = DateTimeText::stamp(stamp);
            if (!expected) {
                // Searching backwards from position 0 finds the text only at the very start, so
                // this checks the beginning of the message and leaves its end free.
                EXPECT_EQ(result.error.rfind("line 4: bad date or time", 0), 0u) << result.error;
                continue;
            }
            if (*expected < *previous) {
                EXPECT_EQ(result.error.rfind("line 4: time is before the previous tick's", 0), 0u) << result.error;
                continue;
            }
            ASSERT_EQ(result.error, "");
            ASSERT_EQ(result.ticks.size(), 4u);
            EXPECT_EQ(result.ticks[1].timeMs, *previous);
            EXPECT_EQ(result.ticks[2].timeMs, *expected);
            EXPECT_EQ(result.ticks[3].timeMs, *expected);
        }
    }
}

// Lines are cut into fields wherever a separator falls: prices and volumes of random
// lengths, with each separator, read back as written; a line of more fields than the
// header's is refused with their number.
TEST(DataLayouts, FieldsAreCutAtEverySeparatorWhereverItFalls)
{
    // A fixed seed gives the same files on each run, so a failure can be repeated. Adding or
    // moving a call to the generator changes all the values drawn after it.
    std::mt19937 random(29);
    for (const char separator : { ',', ';', '\t' }) {
        SCOPED_TRACE(int(separator));
        const std::string sep(1, separator);
        std::string text = "Time" + sep + "Open" + sep + "High" + sep + "Low" + sep + "Close" + sep + "Volume\n";
        std::vector<std::pair<double, std::int64_t>> written;
        for (int i = 0; i < 400; ++i) {
            text += TextFormat::dateTime(nine + 60 * i);
            // The whole part is at least 1, which keeps the price above zero. The longest text,
            // 20000.99999, has 11 characters and fits the buffer below with its closing zero.
            const int whole = 1 + int(random() % 20000), fraction = int(random() % 100000);
            char price[16];
            std::snprintf(price, sizeof price, "%d.%05d", whole, fraction);
            // The same price stands in all four fields, so high and low enclose open and close
            // whatever number is drawn. Zero to six extra zeros after each one move the next
            // separator to another place in the line.
            for (int field = 0; field < 4; ++field)
                text += sep + price + std::string(random() % 7, '0'); // trailing zeros: any length
            // The shift by 0 to 19 bits makes short volumes as common as long ones. Even the
            // largest draw, 999999, comes down to 1 when shifted by 19.
            const std::int64_t volume = std::int64_t(random() % 1000000) >> (random() % 20);
            text += sep + std::to_string(volume) + "\n";
            // Worked out from the two integers and not from the text, so the sum can differ from
            // the parsed price in its last binary place. The check of the open price below allows
            // for that.
            written.emplace_back(whole + fraction / 100000.0, volume);
        }
        const CsvResult result = parseCsvBars(text);
        ASSERT_EQ(result.error, "");
        ASSERT_EQ(result.bars.size(), written.size());
        for (std::size_t i = 0; i < written.size(); ++i) {
            const Bar &bar = result.bars[i];
            ASSERT_EQ(bar.time, nine + 60 * std::int64_t(i));
            ASSERT_DOUBLE_EQ(bar.open, written[i].first) << i;
            // Exact equality is right here, unlike for the open: the four texts differ only in
            // trailing zeros and must give the very same number.
            ASSERT_TRUE(bar.high == bar.open && bar.low == bar.open && bar.close == bar.open) << i;
            ASSERT_EQ(bar.volume, written[i].second) << i;
        }
        // The header line is kept with its line end, then come a time and 19 prices. That makes 20
        // fields where the header names 6, and the message must give both numbers.
        std::string wide = text.substr(0, text.find('\n') + 1) + TextFormat::dateTime(nine);
        for (int field = 1; field < 20; ++field)
            wide += sep + "1.1";
        EXPECT_EQ(parseCsvBars(wide + "\n").error.rfind("line 2: expected 6 fields", 0), 0u);
        EXPECT_NE(parseCsvBars(wide + "\n").error.find("found 20"), std::string::npos);
    }
}

// The digits are counted on the price as text, since a double no longer knows how many zeros were
// written.
TEST(DataLayouts, PriceDigitsIgnoreFloatNoise)
{
    struct Case
    {
        const char *price;
        int decimals;
    };
    // 4515.663999999999 has 16 significant digits; rounded to 15 it is 4515.66400000000, whose end
    // zeros do not count, which leaves 3. In 123456789.12345678 nine of the 15 digits stand before
    // the point, so 6 remain after it. Zeros in front are not significant, which is why the last
    // case keeps all its 18 decimals.
    const Case cases[] = {
        { "4515.664000000001", 3 }, { "4515.663999999999", 3 }, { "1.0851000000000002", 4 },
        { "0.30000000000000004", 1 }, { "145.21300000000002", 3 },
        { "1.10000", 5 }, // written zeros count: the file says five digits
        { "1.36052", 5 }, { "4500", 0 },
        { "1.2345678901234567", 14 }, // more than 15 significant digits are rounded to 15
        { "123456789.12345678", 6 }, { "0.000012345678901234", 18 }, // 14 significant digits: as written
    };
    for (const Case &c : cases)
        EXPECT_EQ(PriceDigits::decimalsOf(c.price), c.decimals) << c.price;
    // The file's digits are the most its prices have.
    EXPECT_EQ(parseCsvBars("Time,Bid,Ask\n2024-01-15 09:00:00,4515.664000000001,4516.181\n").decimals, 3);
}

// A bar takes the first bid of its minute as open, the last as close, the highest and lowest
// between them, and the number of ticks as its volume. The asks count only for the spread.
TEST(DataLayouts, TicksBecomeMinuteBarsOfTheBidsWithTheirAverageSpread)
{
    // The highest and the lowest bid share one millisecond, so neither may be dropped as a
    // duplicate. The tick at 59.999 still belongs to the first minute.
    const std::string text = "Time,Bid,Ask\n"
                             "2024-01-15 09:00:01.000,1.10000,1.10010\n"
                             "2024-01-15 09:00:20.000,1.10030,1.10050\n"
                             "2024-01-15 09:00:20.000,1.09990,1.10000\n" // same millisecond
                             "2024-01-15 09:00:59.999,1.10010,1.10020\n"
                             "2024-01-15 09:03:00.000,1.10020000000001,1.10030\n";
    const CsvResult result = parseCsvBars(text);
    ASSERT_EQ(result.error, "");
    const std::vector<Bar> bars = minuteBarsOfBids(result.ticks, 5);
    ASSERT_EQ(bars.size(), 2u); // minutes without a tick have no bar
    // A bar is stamped with the start of its minute, although the first tick came a second later.
    EXPECT_EQ(bars[0].time, nine);
    EXPECT_DOUBLE_EQ(bars[0].open, 1.10000);
    EXPECT_DOUBLE_EQ(bars[0].high, 1.10030);
    EXPECT_DOUBLE_EQ(bars[0].low, 1.09990);
    EXPECT_DOUBLE_EQ(bars[0].close, 1.10010);
    EXPECT_EQ(bars[0].volume, 4);
    EXPECT_EQ(bars[1].time, nine + 180);
    // Compared exactly: the raw bid lies 0.00000000000001 above 1.10020, so the bar matches only
    // if the bids are rounded to the five digits passed in.
    EXPECT_EQ(bars[1].close, 1.10020) << "rounded to the digits, the noise dropped";
    // The average is taken over the five ticks, not over the two minutes: 0.0006 / 5 = 0.00012.
    // The tolerance covers the noise in the last bid, which is not rounded here.
    EXPECT_NEAR(averageSpread(result.ticks), (0.0001 + 0.0002 + 0.0001 + 0.0001 + 0.0001) / 5, 1e-12);
}

// Each file is wrong in one way, and the message has to lead with the line, or say that the file
// holds no data.
TEST(DataLayouts, ErrorsNameTheLineWhatWasExpectedAndTheLayouts)
{
    struct Case
    {
        std::string text;
        // The beginning of the message only; what follows it may change without touching the
        // table.
        const char *error;
    };
    // The tabs of a quoted header line are shown as question marks. A file of blank lines is
    // reported as having no bars, while one whose header names Bid and Ask is reported as having
    // no ticks.
    const Case cases[] = {
        { "Time\tOpen\tHigh\tLow\tClose\n2024-01-15 09:00\t1.1\t1.2\t1.0\n",
            "line 2: expected 5 fields (columns as the header line names them: Time?Open?High?Low?Close), found 4" },
        { "Time,Open,High,Low,Close\n15/01/2024 09:00,1.1,1.2,1.0,1.1\n",
            "line 2: bad date or time \"15/01/2024 09:00\" (expected a date and time such as 2024.01.15 09:30" },
        { "Timestamp,Price,Size\n", "line 1: the header line \"Timestamp,Price,Size\" names neither Open, High, Low" },
        { "Open,High,Low,Close\n",
            "line 1: the header line \"Open,High,Low,Close\" names no time column (expected Time" },
        { "Time,Bid,Ask\n2024-01-15 09:00:00,1.1,1.2\n2024-01-15 08:59:59,1.1,1.2\n",
            "line 3: time is before the previous tick's" },
        { "Time,Bid,Ask\n2024-01-15 09:00:00,1.2,1.1\n", "line 2: the ask 1.1 is below the bid 1.2" },
        { "<DATE>,<TIME>,<BID>,<ASK>\n20240115,09:00,1.1,1.2\n20240115,09:00,,1.05\n",
            "line 3: the ask 1.05 is below the bid 1.1" }, // the bid left empty is the one before
        { "Time,Bid,Ask\n2024-01-15 09:00:00,1.1,0\n", "line 2: bad ask price \"0\" (expected a number above 0" },
        { "20240115 090000,1.1\n", "line 1: found 2 fields; without a header line, expected a date and time" },
        { "Time,Bid,Ask\n", "no ticks in the file" },
        { "\n\n", "no bars in the file" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const CsvResult result = parseCsvBars(c.text);
        // A refused file gives nothing at all, not even the good lines before the bad one, as in
        // the case whose second tick goes back in time.
        EXPECT_TRUE(result.bars.empty() && result.ticks.empty());
        EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << result.error;
    }
    // The whole file's error adds the layouts the tester knows, as --help lists them.
    const std::string path = ::testing::TempDir() + "korvel-layout-" + std::to_string(::getpid()) + ".csv";
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // loader opens the file.
    std::ofstream(path) << "Symbol,Price\nEURUSD,1.1\n";
    const PriceData data = loadPriceData(path);
    std::remove(path.c_str());
    // This header names neither a time nor a price column, and the missing time is what gets
    // reported.
    EXPECT_EQ(data.error.rfind("line 1: the header line \"Symbol,Price\" names no time column", 0), 0u) << data.error;
    EXPECT_NE(data.error.find("The layouts the tester reads"), std::string::npos);
    EXPECT_NE(data.error.find(knownLayoutsText()), std::string::npos);
    // The same text must stand in the error and in the help, so the two lists cannot drift apart.
    EXPECT_NE(helpText().find(knownLayoutsText()), std::string::npos);
}

// An option given by the user wins, then comes the data's value. A resumed session keeps its
// symbol and spread but still takes its digits from the data.
TEST(DataLayouts, TheDataGivesDigitsSpreadAndSymbolUnlessTheOptionsDo)
{
    PriceData data;
    data.digits = 3;
    // A price difference, not points. How many points it makes depends on the digits in force.
    data.spread = 0.0153;
    data.symbol = "USDJPY";
    struct Case
    {
        std::vector<std::string> arguments;
        bool resumed;
        const char *symbol;
        int digits, spread;
        QuoteConversion conversion;
    };
    // At 3 digits a point is 0.001, so 0.0153 is 15.3 points and becomes 15; with 4 digits given
    // it is 153. A spread of 0 counts as given and is not replaced. The conversion follows the
    // symbol that wins, not the one in the data.
    const Case cases[] = {
        { {}, false, "USDJPY", 3, 15, QuoteConversion::DivideByPrice },
        { { "--symbol", "EURUSD", "--digits", "5", "--spread", "7" }, false, "EURUSD", 5, 7, QuoteConversion::None },
        { { "--digits", "4" }, false, "USDJPY", 4, 153, QuoteConversion::DivideByPrice }, // points of the digits given
        { { "--spread", "0" }, false, "USDJPY", 3, 0, QuoteConversion::DivideByPrice },
        { {}, true, "EURUSD", 3, 10, QuoteConversion::None }, // a resumed session's own symbol and spread hold
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "no options" : c.arguments[0]);
        // Parsed anew for each case, because applyDataDefaults writes into the options it is
        // handed.
        TesterOptions options = parseOptions(c.arguments).options;
        EXPECT_EQ(applyDataDefaults(options, data, c.resumed), "");
        EXPECT_EQ(options.symbol.name, c.symbol);
        EXPECT_EQ(options.symbol.digits, c.digits);
        EXPECT_EQ(options.symbol.spreadPoints, c.spread);
        EXPECT_EQ(options.symbol.conversion, c.conversion);
    }
    // A history file's pair with neither side in the account currency needs a rate.
    data.symbol = "EURGBP";
    TesterOptions options = parseOptions({}).options;
    EXPECT_NE(applyDataDefaults(options, data, false).find("give --rate"), std::string::npos);
}

} // namespace
