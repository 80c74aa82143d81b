// SPDX-License-Identifier: MIT
#include "core/protocol/Commands.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>
#include <locale>
#include <ostream>
#include <string>

using namespace Commands;

namespace {

// Pins the exact texts of the commands, since they are compared character by character. Price and
// lot formatting is checked first on its own, because the order and modify commands are built from
// it: the digit count passed in sets the decimals of their prices, while lots keep two. Complete
// commands and the group commands' tokens follow. The last test composes some of the same commands
// under a German locale, a process-wide change that a scoped object makes and takes back.
struct NumberCase
{
    double value;
    int digits;
    const char *text;
};

// GoogleTest finds this function through the type's namespace and prints the expected text for a
// parameter instead of its raw bytes.
void PrintTo(const NumberCase &c, std::ostream *os)
{
    *os << c.text;
}

// Empty because the cases share no state; the class only ties the test body to the parameter type
// that GetParam returns.
class PriceTextTest : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(PriceTextTest, WritesFixedPointRoundedHalfAwayFromZero)
{
    const NumberCase c = GetParam();
    // A negative zero must lose its sign here as well: -0.0 with 5 digits is "0.00000".
    EXPECT_EQ(priceText(c.value, c.digits), QString::fromLatin1(c.text));
}

// The double nearest to 1.005 is slightly smaller, so rounding its binary value to 2 digits would
// give "1.00"; "1.01" requires rounding the decimal digits as typed. Rounding must also happen in
// one step: 1.234449 to 4 digits is "1.2344", whereas going through 1.23445 would end at "1.2345".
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
        // Negatives keep their sign unless the written value is zero.
        NumberCase { -1.5, 0, "-2" }, NumberCase { -0.000001, 2, "0.00" }));

TEST(PriceTextDigitsTest, CountOutsideTheFieldsRangeIsHeldToIt)
{
    // A negative count is held to 0 decimals, so 1.5 is rounded to a whole number.
    EXPECT_EQ(priceText(1.5, -3), QStringLiteral("2"));
    // A field shows at most 323 decimals; a wild count from a message must not build a huge text.
    EXPECT_EQ(priceText(1.5, 2'000'000'000), priceText(1.5, 323));
    // "1." takes 2 characters and the decimals 323, which makes 325.
    EXPECT_EQ(priceText(1.5, 323).size(), 2 + 323);
}

TEST(LotTextTest, TwoDecimalsRounded)
{
    // 0.125 is an exact half even in binary, so it shows the rule itself: half to even would give
    // "0.12". 0.999 carries into the whole part.
    const struct
    {
        double lots;
        const char *text;
    } cases[] = { { 0.01, "0.01" }, { 1.5, "1.50" }, { 100, "100.00" }, { 0.125, "0.13" }, { 1.005, "1.01" },
        { 0.999, "1.00" }, { 0, "0.00" } };
    for (const auto &c : cases)
        EXPECT_EQ(lotText(c.lots), QString::fromLatin1(c.text)) << c.lots;
}

TEST(SpeedValueTest, WholePositionsOfTheKnob)
{
    // The values fall by 5 per position, as (7 - position) * 5 does: position 1 gives 30 and
    // position 7 gives 0.
    const int expected[] = { 30, 25, 20, 15, 10, 5, 0 };
    // Positions count from 1 but the array from 0, hence the index position - 1.
    for (int position = 1; position <= 7; ++position)
        EXPECT_EQ(speedValue(7, position), expected[position - 1]) << position;
}

TEST(CommandTextTest, Catalogue)
{
    // Argument order matters, because neighbouring parameters are plain numbers the compiler
    // cannot tell apart. A market order takes lots, TP, SL and digits; a pending order takes its
    // open price before the lots. A level of 0 is still written, as "0.00000" with 5 digits, so
    // the number of fields stays the same. Tickets are passed as text, which keeps the leading
    // zero of "012".
    const struct
    {
        QString actual;
        const char *expected;
    } cases[] = {
        { marketOrder(Side::Buy, 0.01, 1.2345, 1.215, 5), "OP_Buy,0.01,1.23450,1.21500" },
        { marketOrder(Side::Sell, 0.01, 0, 0, 5), "OP_Sell,0.01,0.00000,0.00000" },
        { marketOrder(Side::Buy, 0.01, 1234.6, 1229.9, 0), "OP_Buy,0.01,1235,1230" },
        { pendingOrder(PendingKind::BuyStop, 1.22, 0.01, 1.2345, 1.215, 5), "OP_BuyStop,1.22000,0.01,1.23450,1.21500" },
        { pendingOrder(PendingKind::BuyLimit, 1.22, 0.01, 1.2345, 1.215, 5),
            "OP_BuyLimit,1.22000,0.01,1.23450,1.21500" },
        { pendingOrder(PendingKind::SellLimit, 145.2, 2.5, 0, 146, 3), "OP_SellLimit,145.200,2.50,0.000,146.000" },
        { pendingOrder(PendingKind::SellStop, 1.22, 0.01, 0, 0, 5), "OP_SellStop,1.22000,0.01,0.00000,0.00000" },
        { lineShow(Line::TP), "SetTP_Line,Show" },
        { lineHide(Line::TP), "SetTP_Line,Hide" },
        { lineReset(Line::TP), "SetTP_Line,Reset" },
        { lineShow(Line::SL), "SetSL_Line,Show" },
        { lineHide(Line::SL), "SetSL_Line,Hide" },
        { lineReset(Line::SL), "SetSL_Line,Reset" },
        { lineShow(Line::PD), "SetPD_Line,Show" },
        { lineHide(Line::PD), "SetPD_Line,Hide" },
        { lineReset(Line::PD), "SetPD_Line,Reset" },
        { resetTradePanel(speedValue(7, 5)), "ResetTradePanel,10" },
        { speed(speedValue(7, 5)), "Speed,10" },
        { speed(speedValue(7, 7)), "Speed,0" },
        { speed(speedValue(7, 1)), "Speed,30" },
        { fetchTradeInfo(), "Fetch_MT4_Data,TradeInfo" },
        { fetchOrderList(), "Fetch_MT4_Data,OrderList" },
        { closeOrder(QStringLiteral("1001")), "Close_Order,1001" },
        { modifyTP(QStringLiteral("012"), 1.2345, 5), "Modify_TP,012,1.23450" },
        { modifySL(QStringLiteral("1001"), 1.215, 5), "Modify_SL,1001,1.21500" },
        { modifyBothTPSL(QStringLiteral("1001"), 1.2345, 1.215, 5), "Modify_Both_TP_SL,1001,1.23450,1.21500" },
        { modifyBothTPSL(QStringLiteral("7"), 0, 0, 3), "Modify_Both_TP_SL,7,0.000,0.000" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, QString::fromLatin1(c.expected));
    // The slot numbers are fixed as values too, so renumbering either constant fails here.
    EXPECT_EQ(CommandSlot, 0);
    EXPECT_EQ(FetchSlot, 1);
}

TEST(GroupCommandTest, MarketGroupTokensByPlace)
{
    // An unticked box still sends "none", which keeps each token in its own place: with the first
    // and third ticked, "AllProfit" stays third.
    EXPECT_EQ(groupOrder(false, false, false, false), QStringLiteral("Group_Order,none,none,none,none"));
    EXPECT_EQ(groupOrder(true, false, true, false), QStringLiteral("Group_Order,AllBuy,none,AllProfit,none"));
    EXPECT_EQ(groupOrder(false, true, false, true), QStringLiteral("Group_Order,none,AllSell,none,AllLoss"));
    EXPECT_EQ(groupOrder(true, true, true, true), QStringLiteral("Group_Order,AllBuy,AllSell,AllProfit,AllLoss"));
    // The command for everything must equal the one composed with all four boxes ticked.
    EXPECT_EQ(groupOrderAll(), QStringLiteral("Group_Order,AllBuy,AllSell,AllProfit,AllLoss"));
}

TEST(GroupCommandTest, PendingGroupTokensByBox)
{
    // Arguments: the boxes "All BS", "All BL", "All SL", "All SS".
    EXPECT_EQ(groupPendingOrder(false, false, false, false), QStringLiteral("Group_Pending_Order,none,none,none,none"));
    EXPECT_EQ(groupPendingOrder(true, false, false, false), QStringLiteral("Group_Pending_Order,AllBS,none,none,none"));
    EXPECT_EQ(groupPendingOrder(false, true, false, false), QStringLiteral("Group_Pending_Order,none,AllBL,none,none"));
    // The box captioned "All SL" sends "AllSS", the one captioned "All SS" sends "AllSL".
    EXPECT_EQ(groupPendingOrder(false, false, true, false), QStringLiteral("Group_Pending_Order,none,none,AllSS,none"));
    EXPECT_EQ(groupPendingOrder(false, false, false, true), QStringLiteral("Group_Pending_Order,none,none,none,AllSL"));
    // The text for all four keeps the places of the single boxes: "AllSS" third and "AllSL"
    // fourth.
    EXPECT_EQ(groupPendingOrderAll(), QStringLiteral("Group_Pending_Order,AllBS,AllBL,AllSS,AllSL"));
}

// Restores the process locale settings a test changed.
class GermanLocale
{
public:
    // The old settings are saved in the initialisers, before the body changes anything. With a
    // null name setlocale only reports the current setting, and the result is copied into a string
    // because a later setlocale call may overwrite the returned buffer.
    GermanLocale()
        : m_savedDefault(QLocale())
        , m_savedC(std::setlocale(LC_ALL, nullptr))
    {
        // Reaches QLocale objects that are default-constructed from here on.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // A null result means the system does not have this locale, and the C setting is then
        // unchanged.
        m_systemGerman = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        if (m_systemGerman) {
            try {
                // Constructing a std::locale by name throws if the C++ library does not know the
                // name. The global locale is then left alone and m_savedGlobal keeps its initial
                // value.
                m_savedGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
            } catch (const std::runtime_error &) { }
        }
    }
    ~GermanLocale()
    {
        // Setting a named global C++ locale also sets the C locale, so the saved C string has to
        // be put back after it, not before.
        std::locale::global(m_savedGlobal);
        std::setlocale(LC_ALL, m_savedC.c_str());
        QLocale::setDefault(m_savedDefault);
    }
    bool systemGerman() const { return m_systemGerman; }

private:
    QLocale m_savedDefault;
    std::string m_savedC;
    // Default construction copies the global locale of that moment, so the destructor restores the
    // right one even if the constructor never replaced it.
    std::locale m_savedGlobal;
    bool m_systemGerman = false;
};

TEST(CommandLocaleTest, GermanLocaleLeavesNumbersUnchanged)
{
    // A lambda, so that the commands are composed only when it is called, after the locale has
    // changed.
    const auto compose = [] {
        return QStringList { marketOrder(Side::Buy, 1.5, 1234567.891, 1.215, 5),
            pendingOrder(PendingKind::SellStop, 1.22, 0.01, 0, 1.005, 2), speed(speedValue(7, 1)),
            modifyBothTPSL(QStringLiteral("1001"), 1.2345, 1.215, 5) };
    };
    const QStringList expected { QStringLiteral("OP_Buy,1.50,1234567.89100,1.21500"),
        QStringLiteral("OP_SellStop,1.22,0.01,0.00,1.01"), QStringLiteral("Speed,30"),
        QStringLiteral("Modify_Both_TP_SL,1001,1.23450,1.21500") };

    GermanLocale german;
    // Proves that the switch took effect; without it the comparison below could pass under a
    // locale that uses a point.
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    EXPECT_EQ(compose(), expected);
    // The skip comes after the comparison, so the Qt half of the test runs on every system.
    if (!german.systemGerman())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed: only the Qt default locale was changed";
    // Confirms that the C library was using a comma as well while the commands were composed.
    EXPECT_EQ(std::string(std::localeconv()->decimal_point), ",");
}

} // namespace
