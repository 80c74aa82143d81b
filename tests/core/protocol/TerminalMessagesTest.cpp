// SPDX-License-Identifier: MIT
#include "core/protocol/TerminalMessages.h"
#include "core/protocol/TextPieces.h"

#include <gtest/gtest.h>

using namespace TerminalMessages;

namespace {

// Takes received message texts apart and checks each layer, from single pieces up to whole
// messages. Padding, splitting and number reading come first, as the smallest units. A trade
// information message goes through parseTradeInfo, which gives the fields or an error, and then
// through tradeInfoProblems, which names the bad fields that matter for the ticked boxes. An order
// message is divided into sections, a section into lines, and a line into words whose first one
// gives the row key.
struct PadCase
{
    const char *text;
    int width;
    const char *expected;
};

TEST(TextPiecesTest, PadWithZeros)
{
    // The width is a minimum: "1234" at width 3 is neither cut nor changed, and width 0 adds
    // nothing.
    const PadCase cases[] = {
        { "7", 3, "007" },
        { "42", 3, "042" },
        { "123", 3, "123" },
        { "1234", 3, "1234" },
        { "", 3, "000" },
        { "5", 0, "5" },
    };
    for (const PadCase &c : cases)
        EXPECT_EQ(TextPieces::padWithZeros(QString::fromLatin1(c.text), c.width), QLatin1String(c.expected)) << c.text;
}

struct PieceCase
{
    const char *text;
    const char *separator;
    int n;
    const char *expected;
};

TEST(TextPiecesTest, Piece)
{
    // Pieces count from 1. Piece 0 and pieces past the end are empty, just like a real empty
    // piece, so the result alone does not tell them apart. Two separators in a row enclose an
    // empty piece, which makes "c" the third one in its case.
    const PieceCase cases[] = {
        { "a\n---\nb", "\n---\n", 1, "a" },
        { "a\n---\nb", "\n---\n", 2, "b" },
        { "a\n---\nb", "\n---\n", 3, "" },
        { "only", "\n---\n", 1, "only" },
        { "only", "\n---\n", 2, "" },
        { "\n---\nb", "\n---\n", 1, "" },
        { "a\n---\n\n---\nc", "\n---\n", 3, "c" },
        { "a,b", ",", 0, "" },
        { "", ",", 1, "" },
    };
    for (const PieceCase &c : cases) {
        EXPECT_EQ(TextPieces::piece(QString::fromLatin1(c.text), QString::fromLatin1(c.separator), c.n),
            QLatin1String(c.expected))
            << c.text << " #" << c.n;
    }
}

struct SplitCase
{
    const char *text;
    QStringList expected;
};

TEST(TerminalMessagesTest, SplitFields)
{
    // One empty field at the end is dropped, but only one: "a,b," has two fields and "a,b,," has
    // three. Empty fields elsewhere keep their place, and spaces are not trimmed.
    const SplitCase cases[] = {
        { "", {} },
        { "a", { "a" } },
        { "a,b", { "a", "b" } },
        { "a,,b", { "a", "", "b" } },
        { "a,b,", { "a", "b" } },
        { "a,b,,", { "a", "b", "" } },
        { ",a", { "", "a" } },
        { " a , b", { " a ", " b" } },
    };
    for (const SplitCase &c : cases)
        EXPECT_EQ(splitFields(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(TerminalMessagesTest, SplitLines)
{
    // "\r\n" is one break, and a lone "\r" or "\n" is one too. A break ends a line rather than
    // opening the next, so "a\n" is one line and "\n" is one empty line.
    const SplitCase cases[] = {
        { "a", { "a" } },
        { "a\nb", { "a", "b" } },
        { "a\r\nb", { "a", "b" } },
        { "a\rb", { "a", "b" } },
        { "a\n", { "a" } },
        { "a\n\nb", { "a", "", "b" } },
        { "a\n\r\nb", { "a", "", "b" } },
        { "\n", { "" } },
        { "a\r\n\r\n", { "a", "" } },
    };
    for (const SplitCase &c : cases)
        EXPECT_EQ(splitLines(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(TerminalMessagesTest, LineWordsAndKey)
{
    // Unlike splitFields, lineWords drops every empty word, so ",,42,,sell," gives "42" and
    // "sell". The key is the first word padded to three digits, and a line without words gets
    // "000".
    const struct
    {
        const char *line;
        QStringList words;
        const char *key;
    } cases[] = {
        { "7,buy,1.1", { "7", "buy", "1.1" }, "007" },
        { ",,42,,sell,", { "42", "sell" }, "042" },
        { "1234", { "1234" }, "1234" },
        { "", {}, "000" },
        { ",,,", {}, "000" },
    };
    for (const auto &c : cases) {
        const QString line = QString::fromLatin1(c.line);
        const QStringList words = lineWords(line);
        EXPECT_EQ(words, c.words) << c.line;
        EXPECT_EQ(rowKey(words), QLatin1String(c.key)) << c.line;
        // The overload that takes the raw line must agree with the one that takes its words;
        // otherwise the same row would have two keys.
        EXPECT_EQ(rowKey(QStringView(line)), QLatin1String(c.key)) << c.line;
    }
    // Words count from 1, so index 2 is the second one; 0 and indexes past the end give an empty
    // text.
    EXPECT_EQ(word({ "a", "b" }, 2), "b");
    EXPECT_EQ(word({ "a", "b" }, 3), "");
    EXPECT_EQ(word({ "a", "b" }, 0), "");
}

TEST(TerminalMessagesTest, Numbers)
{
    // An unreadable text yields nullopt, not 0, so a caller can tell a bad field from a real zero.
    // Exponents and surrounding spaces are refused as well. Comparing doubles exactly works here
    // because the parsed text and the literal both give the nearest double.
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
        EXPECT_EQ(parseDecimal(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_FALSE(parseDecimal(QString(400, QLatin1Char('9')))); // beyond the range of a double

    // Only digits are accepted, so even "+1" is refused. "007" is decimal 7, and a number too
    // large for an int is refused instead of wrapping.
    const struct
    {
        const char *text;
        std::optional<int> value;
    } digits[] = {
        { "5", 5 },
        { "007", 7 },
        { "10", 10 },
        { "", std::nullopt },
        { "-1", std::nullopt },
        { "+1", std::nullopt },
        { "3.0", std::nullopt },
        { "99999999999", std::nullopt },
    };
    for (const auto &c : digits)
        EXPECT_EQ(parseDigits(QString::fromLatin1(c.text)), c.value) << c.text;
}

// A well-formed trade information message with the given fields replaced.
QString tradeInfo(std::initializer_list<std::pair<int, const char *>> replaced = {})
{
    // Sixteen fields, numbered 0 to 15. Field 9 holds "x" and still raises no problem in the tests
    // below, which shows that it is not read as a number.
    QStringList fields = { "1.10000", "10000", "9990", "100", "9890", "9990.00", "-10", "25", "5", "x", "1.09990",
        "1.10010", "1.10500", "1.09500", "1.10200", "2026.01.02 10:00" };
    // An index must lie within 0 to 15, since it writes straight into the list.
    for (const auto &[index, text] : replaced)
        fields[index] = QString::fromLatin1(text);
    return fields.join(QLatin1Char(','));
}

TEST(TerminalMessagesTest, ParseTradeInfoReadsEveryField)
{
    const TradeInfoResult result = parseTradeInfo(tradeInfo());
    // An ASSERT, because the next line dereferences the optional; going on without a value would
    // be undefined behaviour.
    ASSERT_TRUE(result.info) << result.error.toStdString();
    const TradeInfo &info = *result.info;
    EXPECT_EQ(info.currentPrice, 1.1);
    // These are fields 1 to 7, kept as the text that was received: "9990.00" keeps its zeros. The
    // last of them is also the realizedPL checked next.
    EXPECT_EQ(info.values, QStringList({ "10000", "9990", "100", "9890", "9990.00", "-10", "25" }));
    EXPECT_EQ(info.realizedPL, "25");
    EXPECT_EQ(info.digits, 5);
    EXPECT_EQ(info.bid, "1.09990");
    EXPECT_EQ(info.ask, "1.10010");
    EXPECT_EQ(info.tpLine, 1.105);
    EXPECT_EQ(info.slLine, 1.095);
    EXPECT_EQ(info.pdLine, 1.102);
    EXPECT_EQ(info.hookTimeField, "2026.01.02 10:00");
    // With the three boxes ticked, the line prices count too, so an empty list means the whole
    // base message is good.
    EXPECT_TRUE(tradeInfoProblems(info, { true, true, true }).isEmpty());
}

TEST(TerminalMessagesTest, ParseTradeInfoRejectsOnlyTooShortMessages)
{
    const QString tooShort[] = {
        QStringLiteral("1.1,2,3"),
        tradeInfo().section(QLatin1Char(','), 0, 13), // 14 fields
        QString(),
    };
    for (const QString &text : tooShort) {
        const TradeInfoResult result = parseTradeInfo(text);
        EXPECT_FALSE(result.info) << text.toStdString();
        EXPECT_FALSE(result.error.isEmpty());
    }
    // A further field after the sixteenth does no harm.
    EXPECT_TRUE(parseTradeInfo(tradeInfo() + QStringLiteral(",extra")).info);
}

// One bad field is reported on its own; the rest of the message still reads.
TEST(TerminalMessagesTest, BadFieldsCostOnlyThemselves)
{
    const struct
    {
        QString text;
        // The flags stand in the order TP, SL, PD; empty braces leave the three unticked.
        LineBoxes ticked;
        const char *problem; // nullptr: nothing to report
    } cases[] = {
        { tradeInfo({ { 0, "abc" } }), {}, "field 0 (current price) is not a decimal number" },
        { tradeInfo({ { 0, "" } }), {}, "field 0 (current price) is not a decimal number" },
        { tradeInfo({ { 8, "11" } }), {}, "field 8 (digits) is not a whole number from 0 to 10" },
        { tradeInfo({ { 8, "5.0" } }), {}, "field 8 (digits) is not a whole number from 0 to 10" },
        { tradeInfo({ { 8, "-1" } }), {}, "field 8 (digits) is not a whole number from 0 to 10" },
        { tradeInfo({ { 12, "high" } }), { true, false, false }, "field 12 (TP line price) is not a decimal number" },
        { tradeInfo({ { 13, "" } }), { false, true, false }, "field 13 (SL line price) is not a decimal number" },
        { tradeInfo({ { 14, "1.2.3" } }), { false, false, true }, "field 14 (PD line price) is not a decimal number" },
        { tradeInfo().section(QLatin1Char(','), 0, 14), {}, "it has no field 15 (hook time)" }, // trailing comma
        // Unticked line prices are not needed, so they may hold anything.
        { tradeInfo({ { 12, "x" }, { 13, "" }, { 14, "-" } }), {}, nullptr },
        { tradeInfo({ { 8, "0" } }), {}, nullptr },
        { tradeInfo({ { 8, "10" } }), {}, nullptr },
    };
    for (const auto &c : cases) {
        const TradeInfoResult result = parseTradeInfo(c.text);
        // A bad field must not cost the whole message: the result is still there, and the fault
        // shows up only in the list of problems.
        ASSERT_TRUE(result.info) << c.text.toStdString();
        const QStringList problems = tradeInfoProblems(*result.info, c.ticked);
        // Compares the whole list, so a second, unexpected problem fails the case as well.
        EXPECT_EQ(problems, c.problem ? QStringList { QString::fromLatin1(c.problem) } : QStringList())
            << c.text.toStdString();
        // A field after most of the replaced ones must still read correctly, which shows that
        // nothing has shifted.
        EXPECT_EQ(result.info->bid, QStringLiteral("1.09990")) << c.text.toStdString();
    }
}

TEST(TerminalMessagesTest, OrderSections)
{
    using Kind = OrderSection::Kind;
    // Sections count from 1. Exactly "none" gives Kind::None, while a blank or absent section
    // gives Kind::Empty, so a stated "none" differs from having no text. "none " with a space is
    // an ordinary line. The break after "3,c" adds no empty line.
    const struct
    {
        const char *message;
        int n;
        Kind kind;
        QStringList lines;
    } cases[] = {
        { "none\n---\nnone", 1, Kind::None, {} },
        { "none\n---\nnone", 2, Kind::None, {} },
        { "1,a\n2,b\n---\n3,c", 1, Kind::Lines, { "1,a", "2,b" } },
        { "1,a\n2,b\n---\n3,c\r\n", 2, Kind::Lines, { "3,c" } },
        { "1,a", 1, Kind::Lines, { "1,a" } },
        { "1,a", 2, Kind::Empty, {} },
        { "\n---\nnone", 1, Kind::Empty, {} },
        { "none \n---\n", 1, Kind::Lines, { "none " } },
        { "", 1, Kind::Empty, {} },
    };
    for (const auto &c : cases) {
        const OrderSection section = orderSection(QString::fromLatin1(c.message), c.n);
        EXPECT_EQ(section.kind, c.kind) << c.message << " #" << c.n;
        // Checked for each kind, so None and Empty must also come with an empty list.
        EXPECT_EQ(section.lines, c.lines) << c.message << " #" << c.n;
    }
    // The whole text has to match; even a newline at the end makes it something else.
    EXPECT_TRUE(isOnInit(QStringLiteral("MT4_Status,OnInit")));
    EXPECT_FALSE(isOnInit(QStringLiteral("MT4_Status,OnInit\n")));
    EXPECT_FALSE(isOnInit(QStringLiteral("MT4_Status,OnDeinit")));
}

} // namespace
