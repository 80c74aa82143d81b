// SPDX-License-Identifier: MIT
#include "data/PriceSeries.h"
#include "data/CsvReader.h"
#include "data/TextFormat.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <streambuf>

using namespace korvel::tester;

namespace {

// Checks how CSV text becomes bars, how a bar becomes four ticks, and how bars are generated and
// cut to a date range. The loading tests feed text through load, or a stream straight into
// loadCsvBars, and read the bars and the error from one CsvResult. An empty error means success,
// while a failed load must leave no bars, even when earlier lines were good. Expected messages are
// matched by their beginning, so a message may carry more detail at its end.
CsvResult load(const std::string &text)
{
    std::istringstream in(text);
    return loadCsvBars(in);
}

TEST(CsvLoading, ReadsTerminalExportLines)
{
    // Carriage returns before the newline and an empty last line must both pass without an error
    // or an extra bar.
    const CsvResult result = load("2024.01.15,09:00,1.08500,1.08530,1.08490,1.08520,120\r\n"
                                  "2024.01.15,09:01,1.08520,1.08540,1.08510,1.08511,87\r\n"
                                  "\n");
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.bars.size(), 2u);
    EXPECT_EQ(result.bars[0].time, TextFormat::toEpoch(2024, 1, 15, 9, 0));
    EXPECT_DOUBLE_EQ(result.bars[0].high, 1.08530);
    EXPECT_DOUBLE_EQ(result.bars[1].close, 1.08511);
    EXPECT_EQ(result.bars[1].volume, 87);
    EXPECT_EQ(barPeriod(result.bars), 60);
}

// A stream that cannot seek, as a pipe: handed out in small pieces.
class PipeBuffer : public std::streambuf
{
public:
    explicit PipeBuffer(std::string text)
        : m_text(std::move(text))
    { }

protected:
    // Runs when the current piece is used up. It exposes the next one and returns its first
    // character without consuming it, as the streambuf contract asks. The pieces point into m_text
    // itself, so that string must not change while the stream is read.
    int_type underflow() override
    {
        if (m_at >= m_text.size())
            return traits_type::eof();
        const std::size_t piece = std::min<std::size_t>(7, m_text.size() - m_at);
        setg(m_text.data() + m_at, m_text.data() + m_at, m_text.data() + m_at + piece);
        m_at += piece;
        // to_int_type keeps a byte such as 0xFF from being taken for the end of the stream.
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string m_text;
    std::size_t m_at = 0;
};

TEST(CsvLoading, ReadsFilesPipesAndTheRestOfAStream)
{
    // More than one read chunk of lines, two days and a bit.
    constexpr std::size_t count = 3000;
    // 3000 minutes from midnight are 50 hours, so the last bar opens on 2024.01.17 at 01:59. Each
    // line is 51 bytes, so the pipe's 7-byte pieces cut successive lines at shifting places.
    const std::int64_t start = *TextFormat::toEpoch(2024, 1, 15, 0, 0);
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string stamp = TextFormat::dateTime(start + std::int64_t(i) * 60);
        text += stamp.substr(0, 10) + "," + stamp.substr(11, 5) + ",1.10000,1.20000,1.00000,1.10000,1\n";
    }

    // The process id keeps test processes running at the same time from writing over each other's
    // file.
    const std::string path = ::testing::TempDir() + "korvel-csv-" + std::to_string(::getpid()) + ".csv";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened for reading.
    std::ofstream(path, std::ios::binary) << text;
    std::ifstream file(path, std::ios::binary);
    const CsvResult fromFile = loadCsvBars(file);
    // Removed before the checks, since a failing ASSERT returns from the test at once.
    std::remove(path.c_str());
    EXPECT_EQ(fromFile.error, "");
    ASSERT_EQ(fromFile.bars.size(), count);
    EXPECT_EQ(fromFile.bars.back().time, start + std::int64_t(count - 1) * 60);

    PipeBuffer pipe(text);
    std::istream piped(&pipe);
    const CsvResult fromPipe = loadCsvBars(piped);
    EXPECT_EQ(fromPipe.error, "");
    EXPECT_EQ(fromPipe.bars.size(), count);

    // A stream already read past its first line: the rest, not the whole.
    std::istringstream in(text);
    std::string skipped;
    // This stream can seek, so a loader that went back to its start would find 3000 bars instead
    // of 2999.
    std::getline(in, skipped);
    const CsvResult rest = loadCsvBars(in);
    EXPECT_EQ(rest.error, "");
    ASSERT_EQ(rest.bars.size(), count - 1);
    EXPECT_EQ(rest.bars.front().time, start + 60);
}

TEST(CsvLoading, MalformedLineStopsWithItsNumber)
{
    const std::string good = "2024.01.15,09:00,1.08500,1.08530,1.08490,1.08520,120\n";
    struct Case
    {
        const char *line;
        const char *message;
    };
    const Case cases[] = {
        { "2024.01.15,09:01,1.08500,1.08530,1.08490,1.08520", "line 3: expected 7 fields" },
        { "2024.02.30,09:01,1.08500,1.08530,1.08490,1.08520,5", "line 3: bad date or time" },
        { "2024.01.15,24:00,1.08500,1.08530,1.08490,1.08520,5", "line 3: bad date or time" },
        { "2024.01.15,09:01,1.085OO,1.08530,1.08490,1.08520,5", "line 3: bad open price" },
        { "2024.01.15,09:01,1.08500,1.08530,1.08490,1,08520,5", "line 3: expected 7 fields" },
        { "2024.01.15,09:01,1.08500,1.08530,1.08490,-1.08520,5", "line 3: bad close price" },
        { "2024.01.15,09:01,1.08500,1.08530,1.08490,1.08520,5.5", "line 3: bad volume" },
        { "2024.01.15,09:01,1.08500,1.08400,1.08490,1.08520,5", "line 3: high and low do not enclose" },
        { "2024.01.15,09:00,1.08500,1.08530,1.08490,1.08520,5", "line 3: time is not after" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const CsvResult result = load(good + "\n" + c.line + "\n" + good);
        EXPECT_TRUE(result.bars.empty());
        // rfind with position 0 looks at the start alone, so a result of 0 means "starts with".
        EXPECT_EQ(result.error.rfind(c.message, 0), 0u) << result.error;
    }
    EXPECT_EQ(load("").error, "no bars in the file");
}

TEST(CsvLoading, ErrorsNameTheLineAndTheLayout)
{
    struct Case
    {
        std::string text;
        const char *error;
    };
    const Case cases[] = {
        { "20240115 090000;1.085;1.086;1.084;1.0855;5\n20240115 0901;1.085;1.086;1.084;1.0855\n",
            "line 2: expected 6 fields (yyyymmdd hhmmss;open;high;low;close;volume), found 5" },
        { "20240115 250000;1.085;1.086;1.084;1.0855;5\n", "line 1: bad date or time \"20240115 250000\"" },
        { "Date,Time,Open,High,Low,Close\n\n2024.01.15,09:00,1.085,1.086,x,1.0855\n", "line 3: bad low price \"x\"" },
        { "Open,High,Low,Close\n", "line 1: the header line \"Open,High,Low,Close\" names no time column" },
        { "Date,Time,Open,High,Close\n",
            "line 1: the header line \"Date,Time,Open,High,Close\" names neither Open, High, Low and Close nor Bid" },
        { "Date,Time,Open,High,Low,Close\n", "no bars in the file" },
        { "2024.01.15,09:00,1" + std::string(308, '0') + ",2,1,1,5\n", "line 1: bad open price" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const CsvResult result = load(c.text);
        EXPECT_TRUE(result.bars.empty());
        EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << result.error;
    }
}

TEST(BarTicks, OpenNearerExtremeOtherExtremeClose)
{
    struct Case
    {
        Bar bar;
        double second, third;
    };
    // In the first bar the high is 0.0005 from the open and the low 0.0010, so the high comes
    // second. In the next the low is 0.0002 away and the high 0.0010, so the order turns.
    const Case cases[] = {
        { { 0, 1.1000, 1.1005, 1.0990, 1.0995, 1 }, 1.1005, 1.0990 }, // high nearer
        { { 0, 1.1000, 1.1010, 1.0998, 1.1005, 1 }, 1.0998, 1.1010 }, // low nearer
        { { 0, 1.1000, 1.1000, 1.1000, 1.1000, 1 }, 1.1000, 1.1000 }, // flat
    };
    for (const Case &c : cases) {
        Tick ticks[4];
        barTicks(c.bar, 60, ticks);
        EXPECT_DOUBLE_EQ(ticks[0].bid, c.bar.open);
        EXPECT_DOUBLE_EQ(ticks[1].bid, c.second);
        EXPECT_DOUBLE_EQ(ticks[2].bid, c.third);
        EXPECT_DOUBLE_EQ(ticks[3].bid, c.bar.close);
        EXPECT_TRUE(ticks[0].gap);
        EXPECT_FALSE(ticks[1].gap || ticks[2].gap || ticks[3].gap);
        EXPECT_LT(ticks[2].time, ticks[3].time);
        // The close must fall before the next minute starts, so a bar's ticks stay inside its own
        // 60 seconds.
        EXPECT_LT(ticks[3].time, c.bar.time + 60);
    }
}

TEST(GeneratedSeries, DeterministicAndWellFormed)
{
    const auto start = *TextFormat::toEpoch(2024, 1, 15, 0, 0);
    const auto bars = generateBars(7, 1440, 1.08500, 5, start);
    EXPECT_EQ(bars.size(), 1440u);
    // Compared exactly, not within a tolerance: the same seed has to repeat the series bit for
    // bit.
    EXPECT_EQ(generateBars(7, 1440, 1.08500, 5, start)[1439].close, bars[1439].close);
    EXPECT_NE(generateBars(8, 1440, 1.08500, 5, start)[1439].close, bars[1439].close);
    double range = 0;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const Bar &bar = bars[i];
        ASSERT_EQ(bar.time, start + static_cast<std::int64_t>(i) * 60);
        ASSERT_GE(bar.high, std::max(bar.open, bar.close));
        ASSERT_LE(bar.low, std::min(bar.open, bar.close));
        ASSERT_DOUBLE_EQ(bar.close, std::round(bar.close * 1e5) / 1e5);
        range += bar.high - bar.low;
    }
    // A currency pair moves a few pips a minute and stays near its start over a day.
    EXPECT_GT(range / 1440, 0.00005);
    // With a pip of 0.0001, the average range has to lie between half a pip and ten pips.
    EXPECT_LT(range / 1440, 0.001);
    EXPECT_NEAR(bars.back().close, 1.08500, 0.05);
}

TEST(GeneratedSeries, DateRangeSelectsWholeDays)
{
    const auto start = *TextFormat::toEpoch(2024, 1, 15, 23, 0);
    // 120 minutes from 23:00 put 60 bars on each side of midnight.
    const auto bars = generateBars(1, 120, 1.1, 5, start);
    const auto secondDay = selectRange(bars, *TextFormat::parseDate("2024.01.16"), 0);
    ASSERT_EQ(secondDay.size(), 60u);
    EXPECT_EQ(secondDay.front().time, *TextFormat::toEpoch(2024, 1, 16, 0, 0));
    // The end is exclusive: the bar at 00:00 on the 16th is left out. An end of 0, as in the call
    // above, sets no limit.
    EXPECT_EQ(selectRange(bars, 0, *TextFormat::parseDate("2024.01.16")).size(), 60u);
}

} // namespace
