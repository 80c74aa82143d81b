// SPDX-License-Identifier: MIT
// The real market data files beside the checkout (../shared/data), read whole, each a test
// of its own. A checkout without them skips these tests and says why.
#include "data/DataFile.h"
#include "data/PriceSeries.h"
#include "data/TextFormat.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace korvel::tester;

namespace {

struct RealFile
{
    const char *name;
    std::size_t bars;
    std::size_t ticks; // 0: a bar file
    std::int64_t period;
    int digits;
    const char *first; // the first bar's time, as the tester writes it
    double firstOpen, lastClose;
};

std::ostream &operator<<(std::ostream &out, const RealFile &file)
{
    return out << file.name;
}

class RealData : public ::testing::TestWithParam<RealFile>
{
};

TEST_P(RealData, LoadsWhole)
{
    const RealFile &file = GetParam();
    const std::filesystem::path folder = KORVEL_SHARED_DATA;
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no real data folder at " << folder << " (it lies beside the checkout as ../shared/data)";
    const std::filesystem::path path = folder / file.name;
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing from the data folder";

    const PriceData data = loadPriceData(path.string());
    ASSERT_EQ(data.error, "");
    EXPECT_EQ(data.bars.size(), file.bars);
    EXPECT_EQ(data.ticks.size(), file.ticks);
    EXPECT_EQ(data.digits, file.digits);
    EXPECT_EQ(barPeriod(data.bars), file.period);
    ASSERT_FALSE(data.bars.empty());
    EXPECT_EQ(TextFormat::dateTime(data.bars.front().time), file.first);
    EXPECT_DOUBLE_EQ(data.bars.front().open, file.firstOpen);
    EXPECT_DOUBLE_EQ(data.bars.back().close, file.lastClose);
    for (std::size_t i = 1; i < data.bars.size(); ++i)
        ASSERT_LT(data.bars[i - 1].time, data.bars[i].time) << "bar " << i;
}

INSTANTIATE_TEST_SUITE_P(SharedData, RealData,
    ::testing::Values(RealFile { "EURUSD_H4.csv", 25847, 0, 4 * 3600, 5, "2007.09.04 04:00:00", 1.36052, 1.07325 },
        RealFile { "GBPUSD_D1.csv", 5013, 0, 86400, 5, "2007.09.03 00:00:00", 2.0172, 1.25331 },
        RealFile { "USDJPY_H4.csv", 25866, 0, 4 * 3600, 3, "2007.08.14 12:00:00", 118.28, 146.671 },
        // Times at GMT+0300, turned into UTC; one-minute bars of the bids.
        RealFile { "USA500.IDXUSD_Ticks_04.09.2023-04.09.2023.csv", 1055, 10235, 60, 3, "2023.09.03 22:00:00", 4515.664,
            4514.62 }),
    [](const ::testing::TestParamInfo<RealFile> &info) {
        std::string name = info.param.name;
        name = name.substr(0, name.find('.'));
        for (char &c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(RealData, TheTickFileKeepsEachTicksOwnQuotes)
{
    const std::filesystem::path path
        = std::filesystem::path(KORVEL_SHARED_DATA) / "USA500.IDXUSD_Ticks_04.09.2023-04.09.2023.csv";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no real tick file at " << path;
    const PriceData data = loadPriceData(path.string());
    ASSERT_EQ(data.error, "");
    const QuoteTick &first = data.ticks.front();
    EXPECT_EQ(TextFormat::dateTime(first.timeMs / 1000), "2023.09.03 22:00:05");
    EXPECT_EQ(first.timeMs % 1000, 962);
    EXPECT_DOUBLE_EQ(first.ask, 4516.181);
    EXPECT_NEAR(first.bid, 4515.664, 1e-9);
    EXPECT_EQ(data.layout, "ticks with a header line");
    // An index's spread of about half a point, the ticks' average.
    EXPECT_GT(data.spread, 0.3);
    EXPECT_LT(data.spread, 0.7);
}

} // namespace
