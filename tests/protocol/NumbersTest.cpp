// SPDX-License-Identifier: MIT
#include "protocol/Numbers.h"
#include "support/BuiltLocale.h"

#include <clocale>
#include <gtest/gtest.h>
#include <locale>
#include <ostream>

using namespace protocol;

namespace {

struct NumberCase
{
    double value;
    int digits;
    const char *text;
};

void PrintTo(const NumberCase &c, std::ostream *os)
{
    *os << c.text;
}

class PriceTextTest : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(PriceTextTest, WritesFixedPointRoundedHalfAwayFromZero)
{
    const NumberCase c = GetParam();
    EXPECT_EQ(priceText(c.value, c.digits), c.text);
}

INSTANTIATE_TEST_SUITE_P(Prices, PriceTextTest,
    ::testing::Values(NumberCase { 1.2345, 5, "1.23450" }, NumberCase { 1.215, 5, "1.21500" },
        NumberCase { 0, 5, "0.00000" }, NumberCase { -0.0, 5, "0.00000" }, NumberCase { 145.2, 3, "145.200" },
        // Whole numbers: rounded, no decimal point.
        NumberCase { 1234.6, 0, "1235" }, NumberCase { 1229.9, 0, "1230" }, NumberCase { 0, 0, "0" },
        NumberCase { 2.5, 0, "3" }, NumberCase { 0.4, 0, "0" },
        // Values whose binary form lies just under the typed half still round up.
        NumberCase { 1.005, 2, "1.01" }, NumberCase { 2.675, 2, "2.68" }, NumberCase { 1.000015, 5, "1.00002" },
        NumberCase { 1.23449, 4, "1.2345" }, NumberCase { 1.234449, 4, "1.2344" },
        // A carry through all digits.
        NumberCase { 9.9996, 3, "10.000" }, NumberCase { 99999.99999999, 5, "100000.00000" },
        // Large prices are written in full, never in exponent form.
        NumberCase { 10000000, 5, "10000000.00000" }, NumberCase { 9999999.99999, 5, "9999999.99999" },
        NumberCase { 1e-7, 10, "0.0000001000" }, NumberCase { 0.12345678901, 10, "0.1234567890" },
        NumberCase { 1.2345, 10, "1.2345000000" },
        // Negatives keep their sign unless the written value is zero; nothing finite is 0.
        NumberCase { -1.5, 0, "-2" }, NumberCase { -0.000001, 2, "0.00" },
        NumberCase { std::numeric_limits<double>::quiet_NaN(), 2, "0.00" },
        NumberCase { std::numeric_limits<double>::infinity(), 1, "0.0" }));

TEST(PriceTextDigitsTest, CountOutsideTheFieldsRangeIsHeldToIt)
{
    EXPECT_EQ(priceText(1.5, -3), "2");
    // A wild count from a message must not build a huge text.
    EXPECT_EQ(priceText(1.5, 2'000'000'000), priceText(1.5, MaxDecimals));
    EXPECT_EQ(priceText(1.5, MaxDecimals).size(), 2u + MaxDecimals);
}

TEST(LotTextTest, TwoDecimalsRounded)
{
    const struct
    {
        double lots;
        const char *text;
    } cases[] = { { 0.01, "0.01" }, { 1.5, "1.50" }, { 100, "100.00" }, { 0.125, "0.13" }, { 1.005, "1.01" },
        { 0.999, "1.00" }, { 0, "0.00" } };
    for (const auto &c : cases)
        EXPECT_EQ(lotText(c.lots), c.text) << c.lots;
}

TEST(SpeedValueTest, WholePositionsOfTheKnob)
{
    const int expected[] = { 30, 25, 20, 15, 10, 5, 0 };
    for (int position = 1; position <= 7; ++position)
        EXPECT_EQ(speedValue(7, position), expected[position - 1]) << position;
    EXPECT_EQ(speedValue(7, 6.5), 2); // 2.5: an exact half to even
    EXPECT_EQ(speedValue(7, 5.5), 8); // 7.5
}

TEST(NumberReadTest, LenientDecimalsAndDigits)
{
    const struct
    {
        const char *text;
        std::optional<double> value;
    } decimals[] = {
        { "1.10500", 1.105 },
        { "-3", -3.0 },
        { "+2.5", 2.5 },
        { "0.5", 0.5 },
        { "7.", 7.0 },
        { ".25", 0.25 },
        { "-.5", -0.5 },
        { "", std::nullopt },
        { "1,5", std::nullopt },
        { "1.2.3", std::nullopt },
        { "1e5", std::nullopt },
        { "nan", std::nullopt },
        { "inf", std::nullopt },
        { " 1", std::nullopt },
        { "-", std::nullopt },
        { ".", std::nullopt },
        { "1x", std::nullopt },
    };
    for (const auto &c : decimals)
        EXPECT_EQ(parseDecimal(c.text), c.value) << c.text;
    EXPECT_FALSE(parseDecimal(std::string(400, '9'))); // beyond the range of a double

    const struct
    {
        const char *text;
        std::optional<int> value;
    } digits[] = { { "5", 5 }, { "007", 7 }, { "10", 10 }, { "", std::nullopt }, { "-1", std::nullopt },
        { "+1", std::nullopt }, { "3.0", std::nullopt }, { "99999999999", std::nullopt } };
    for (const auto &c : digits)
        EXPECT_EQ(parseDigits(c.text), c.value) << c.text;
}

// The strict readers take only what the writers write.
TEST(NumberReadTest, StrictFixedAndCount)
{
    const struct
    {
        const char *text;
        std::optional<double> value;
        int decimals;
    } cases[] = {
        { "1.23450", 1.2345, 5 },
        { "0", 0, 0 },
        { "-2", -2, 0 },
        { "145.200", 145.2, 3 },
        { "10000000.00000", 1e7, 5 },
        { "+1", std::nullopt, 0 },
        { "01.5", std::nullopt, 0 },
        { ".5", std::nullopt, 0 },
        { "1.", std::nullopt, 0 },
        { "-0.00", std::nullopt, 0 },
        { "-0", std::nullopt, 0 },
        { "1e3", std::nullopt, 0 },
        { "", std::nullopt, 0 },
        // More digits than a double holds: written back, it would read differently.
        { "0.12345678901234567890", std::nullopt, 0 },
    };
    for (const auto &c : cases) {
        const auto number = parseFixed(c.text);
        ASSERT_EQ(number.has_value(), c.value.has_value()) << c.text;
        if (number) {
            EXPECT_EQ(number->value, *c.value) << c.text;
            EXPECT_EQ(number->decimals, c.decimals) << c.text;
        }
    }
    EXPECT_EQ(parseCount("30"), 30);
    EXPECT_EQ(parseCount("0"), 0);
    EXPECT_FALSE(parseCount("030"));
    EXPECT_FALSE(parseCount("-1"));
    EXPECT_FALSE(parseCount(""));
}

// Restores the process locale a test changed.
class GermanLocale
{
public:
    GermanLocale()
        : m_savedC(std::setlocale(LC_ALL, nullptr))
    {
        m_german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        if (m_german) {
            try {
                m_savedGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
            } catch (const std::runtime_error &) { }
        }
    }
    ~GermanLocale()
    {
        std::locale::global(m_savedGlobal);
        std::setlocale(LC_ALL, m_savedC.c_str());
    }
    bool german() const { return m_german; }

private:
    std::string m_savedC;
    std::locale m_savedGlobal;
    bool m_german = false;
};

TEST(NumberLocaleTest, GermanLocaleLeavesNumbersUnchanged)
{
    const BuiltLocale built("de_DE", "UTF-8");
    if (!built.built())
        GTEST_SKIP() << "no locale with a decimal comma to test under: " << built.why();
    GermanLocale german;
    ASSERT_TRUE(german.german()) << "de_DE.UTF-8 was built but could not be set";
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    EXPECT_EQ(priceText(1234567.891, 5), "1234567.89100");
    EXPECT_EQ(lotText(1.5), "1.50");
    EXPECT_EQ(parseDecimal("1.5"), 1.5);
    EXPECT_FALSE(parseDecimal("1,5"));
}

} // namespace
