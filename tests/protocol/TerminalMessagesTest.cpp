// SPDX-License-Identifier: MIT
#include "protocol/TerminalMessages.h"

#include <gtest/gtest.h>

using namespace protocol;
using Strings = std::vector<std::string>;

namespace {

// Checks the messages that come from the terminal: trade information, order lists and the status
// text. Sample values and their exact texts stand side by side, so encoder and strict decoder are
// each held to the same literal. The strict decoders refuse a text with the slightest deviation.
// The lenient readers refuse trade information just when it is too short, and leave single bad
// fields to a separate list of problems that depends on which line boxes are ticked. Order lists
// are read section by section, telling "none" from an empty section.
TradeInfo sampleInfo()
{
    TradeInfo info;
    info.currentPrice = 1.1;
    info.balance = "10000.00";
    info.equity = "9990.00";
    info.margin = "100.00";
    info.freeMargin = "9890.00";
    info.marginLevel = "9990.00";
    info.unrealizedPL = "-10.00";
    info.realizedPL = "25.00";
    info.digits = 5;
    info.symbol = "EURUSD";
    info.bid = "1.09990";
    info.ask = "1.10010";
    info.tpLine = 1.105;
    info.slLine = 1.095;
    info.pdLine = 0;
    info.terminalTime = "2026.01.02 10:00";
    return info;
}

// Has to match sampleInfo() field by field. The current price and the three line prices are
// numbers, written with as many decimals as the digits field says, so 1.1 becomes "1.10000". The
// others, bid and ask included, are text and appear as they stand.
const char *const SampleInfoText = "1.10000,10000.00,9990.00,100.00,9890.00,9990.00,-10.00,25.00,5,EURUSD,1.09990,"
                                   "1.10010,1.10500,1.09500,0.00000,2026.01.02 10:00";

// A row of the opened list has 11 words and a history row 10. The two opened rows have tickets of
// different lengths and types, and neither list is empty, so both sections hold real rows.
OrderList sampleList()
{
    OrderList list;
    list.opened.push_back({ "7", "buy", "1.10010", "1.10500", "0.00000", "2026.01.02 10:00", "0.10", "-2.00", "EURUSD",
        "1.09990", "-5.00" });
    list.opened.push_back({ "1234", "sell stop", "1.09000", "0.00000", "0.00000", "2026.01.02 10:01", "1.00", "0.00",
        "EURUSD", "1.09990", "-5.00" });
    list.history.push_back({ "3", "sell", "1.10000", "0.00000", "1.10200", "1.10100", "2026.01.02 09:00",
        "2026.01.02 09:30", "0.50", "-50.00" });
    return list;
}

// Rows end in a single line feed, the line "---" stands between the two sections, and no break
// follows the last row.
const char *const SampleListText
    = "7,buy,1.10010,1.10500,0.00000,2026.01.02 10:00,0.10,-2.00,EURUSD,1.09990,-5.00\n"
      "1234,sell stop,1.09000,0.00000,0.00000,2026.01.02 10:01,1.00,0.00,EURUSD,1.09990,-5.00\n---\n"
      "3,sell,1.10000,0.00000,1.10200,1.10100,2026.01.02 09:00,2026.01.02 09:30,0.50,-50.00";

TEST(TerminalMessagesTest, EveryMessageRoundTrips)
{
    EXPECT_EQ(encode(sampleInfo()), SampleInfoText);
    EXPECT_EQ(decodeTradeInfo(SampleInfoText), sampleInfo());

    // With 0 digits the prices must be whole numbers to survive the round trip: 1.1 would be
    // written as "1" and read back as 1.
    TradeInfo whole = sampleInfo();
    whole.digits = 0;
    whole.currentPrice = 145;
    whole.tpLine = 150;
    whole.slLine = 140;
    EXPECT_EQ(decodeTradeInfo(encode(whole)), whole);

    EXPECT_EQ(encode(sampleList()), SampleListText);
    EXPECT_EQ(decodeOrderList(SampleListText), sampleList());
    EXPECT_EQ(encode(OrderList {}), "none\n---\nnone");
    EXPECT_EQ(decodeOrderList("none\n---\nnone"), OrderList {});
    // Mixes the two forms: the opened section is written as "none" while the history keeps its
    // row.
    OrderList onlyHistory = sampleList();
    onlyHistory.opened.clear();
    EXPECT_EQ(decodeOrderList(encode(onlyHistory)), onlyHistory);

    EXPECT_EQ(encode(TerminalStatus::OnInit), "MT4_Status,OnInit");
    EXPECT_EQ(decodeStatus("MT4_Status,OnInit"), TerminalStatus::OnInit);
}

TEST(TerminalMessagesTest, StrictDecodersRefuseOtherTexts)
{
    const std::string info = SampleInfoText;
    // Each entry changes the valid text in one place. substr(7) skips the seven characters of
    // "1.10000", so a price with four decimals takes its place. The search for ",5," hits the
    // digits field, the first place where that text occurs, and "1.10500" first occurs as the TP
    // line price.
    const std::string refusedInfo[] = {
        info + ",", // 17 fields
        info.substr(0, info.rfind(',')), // 15 fields
        "1.1000" + info.substr(7), // current price with 4 decimals while digits is 5
        std::string(info).replace(info.find(",5,"), 3, ",11,"), // more digits than a price field takes
        std::string(info).replace(info.find(",5,"), 3, ",05,"),
        std::string(info).replace(info.find("1.10500"), 7, "1.105"),
        "",
    };
    for (const std::string &text : refusedInfo)
        EXPECT_FALSE(decodeTradeInfo(text)) << text;

    const std::string list = SampleListText;
    // Derived from the valid list in the same way. Removing the first character takes away the
    // ticket 7 and leaves a row that starts with an empty word. The strict decoder takes LF alone
    // as a line break, so CR LF is refused, and an empty list has to be spelled "none".
    const std::string refusedLists[] = {
        "none", // one section
        "none\n---\nnone\n---\nnone",
        "none\n---\n", // an empty section
        "none\n---\nnone\n", std::string(list).replace(0, 1, ""), // an empty word
        std::string(list).replace(list.find(",buy,"), 5, ",,buy,"),
        std::string(list).replace(list.find("\n1234"), 1, "\r\n"),
        list + "\n", // a line break at the end
        "3,sell\n---\nnone", // too few words
    };
    for (const std::string &text : refusedLists)
        EXPECT_FALSE(decodeOrderList(text)) << text;

    // The status must match as a whole; even a line break at the end makes it another text.
    EXPECT_FALSE(decodeStatus("MT4_Status,OnInit\n"));
    EXPECT_FALSE(decodeStatus("MT4_Status,OnDeinit"));
    EXPECT_TRUE(isOnInit("MT4_Status,OnInit"));
}

// A well-formed trade information message with the given fields replaced.
std::string tradeInfoText(std::initializer_list<std::pair<int, const char *>> replaced = {})
{
    // No two fields hold the same text, so a reader that mixed up two positions would be noticed.
    // Indexes count from 0, as in the problem texts below, and must stay within 0 to 15, because
    // the vector's [] does not check them.
    Strings fields = { "1.10000", "10000", "9990", "100", "9890", "9990.00", "-10", "25", "5", "x", "1.09990",
        "1.10010", "1.10500", "1.09500", "1.10200", "2026.01.02 10:00" };
    for (const auto &[index, text] : replaced)
        fields[std::size_t(index)] = text;
    std::string text;
    // The comma goes before each field but the first, so the text does not end in one.
    for (std::size_t i = 0; i < fields.size(); ++i)
        text += (i == 0 ? "" : ",") + fields[i];
    return text;
}

TEST(TradeInfoReaderTest, ReadsEveryField)
{
    const TradeInfoRead read = readTradeInfo(tradeInfoText());
    // Stops here with the reader's own reason, because the next line takes a reference into the
    // optional.
    ASSERT_TRUE(read.fields) << read.error;
    const TradeInfoFields &info = *read.fields;
    EXPECT_EQ(info.currentPrice, 1.1);
    // The values array holds fields 1 to 7 in message order, as the text that was received:
    // "9990.00" keeps its decimals and "10000" gains none.
    EXPECT_EQ(Strings(info.values.begin(), info.values.end()),
        Strings({ "10000", "9990", "100", "9890", "9990.00", "-10", "25" }));
    EXPECT_EQ(info.realizedPL, "25");
    EXPECT_EQ(info.digits, 5);
    EXPECT_EQ(info.bid, "1.09990");
    EXPECT_EQ(info.ask, "1.10010");
    EXPECT_EQ(info.tpLine, 1.105);
    EXPECT_EQ(info.slLine, 1.095);
    EXPECT_EQ(info.pdLine, 1.102);
    EXPECT_EQ(info.terminalTimeField, "2026.01.02 10:00");
    // Even with all three boxes ticked, when the line prices matter too, a well-formed message has
    // no problems.
    EXPECT_TRUE(tradeInfoProblems(info, { true, true, true }).empty());
    // What the strict encoder writes, the lenient reader reads the same way.
    const TradeInfoRead strict = readTradeInfo(SampleInfoText);
    ASSERT_TRUE(strict.fields);
    EXPECT_EQ(strict.fields->currentPrice, sampleInfo().currentPrice);
    EXPECT_EQ(strict.fields->terminalTimeField, sampleInfo().terminalTime);
}

TEST(TradeInfoReaderTest, RefusesOnlyTooShortMessages)
{
    const std::string full = tradeInfoText();
    // The second text is cut before the SL line price, so it ends with field 12.
    for (const std::string &text : { std::string("1.1,2,3"), full.substr(0, full.find(",1.09500")), std::string() }) {
        const TradeInfoRead read = readTradeInfo(text);
        EXPECT_FALSE(read.fields) << text;
        EXPECT_FALSE(read.error.empty());
    }
    // A field beyond the sixteen does not make the message unreadable.
    EXPECT_TRUE(readTradeInfo(full + ",extra").fields);
}

// One bad field is reported on its own; the rest of the message still reads.
TEST(TradeInfoReaderTest, BadFieldsCostOnlyThemselves)
{
    const std::string full = tradeInfoText();
    const struct
    {
        std::string text;
        // The flags stand for TP, SL and PD in that order. A line price is checked when its box is
        // ticked, so the same bad text can be a problem or not.
        LineBoxes ticked;
        const char *problem; // nullptr: nothing to report
    } cases[] = {
        { tradeInfoText({ { 0, "abc" } }), {}, "field 0 (current price) is not a decimal number" },
        { tradeInfoText({ { 0, "" } }), {}, "field 0 (current price) is not a decimal number" },
        { tradeInfoText({ { 8, "11" } }), {}, "field 8 (digits) is not a whole number from 0 to 10" },
        { tradeInfoText({ { 8, "5.0" } }), {}, "field 8 (digits) is not a whole number from 0 to 10" },
        { tradeInfoText({ { 8, "-1" } }), {}, "field 8 (digits) is not a whole number from 0 to 10" },
        { tradeInfoText({ { 12, "high" } }), { true, false, false },
            "field 12 (TP line price) is not a decimal number" },
        { tradeInfoText({ { 13, "" } }), { false, true, false }, "field 13 (SL line price) is not a decimal number" },
        { tradeInfoText({ { 14, "1.2.3" } }), { false, false, true },
            "field 14 (PD line price) is not a decimal number" },
        { full.substr(0, full.rfind(',') + 1), {}, "it has no field 15 (hook time)" }, // trailing comma
        // Unticked line prices are not needed, so they may hold anything.
        { tradeInfoText({ { 12, "x" }, { 13, "" }, { 14, "-" } }), {}, nullptr },
        { tradeInfoText({ { 8, "0" } }), {}, nullptr },
        { tradeInfoText({ { 8, "10" } }), {}, nullptr },
    };
    for (const auto &c : cases) {
        const TradeInfoRead read = readTradeInfo(c.text);
        ASSERT_TRUE(read.fields) << c.text;
        // Compares the whole list, so a second, unexpected problem fails the case as well.
        EXPECT_EQ(tradeInfoProblems(*read.fields, c.ticked), c.problem ? Strings { c.problem } : Strings()) << c.text;
        // The bid is intact in each of these messages and must come through whatever else is
        // wrong.
        EXPECT_EQ(read.fields->bid, "1.09990") << c.text;
    }
}

TEST(OrderSectionTest, SectionsAndLines)
{
    using Kind = OrderSection::Kind;
    // "none" has to match exactly: with a space after it, the section is an ordinary line. A
    // section that is absent and one without text are both Empty, so "1,a" has lines in section 1
    // and an Empty section 2. A break at the end of the message adds no empty line.
    const struct
    {
        const char *message;
        int n;
        Kind kind;
        Strings lines;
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
        const OrderSection section = orderSection(c.message, c.n);
        EXPECT_EQ(section.kind, c.kind) << c.message << " #" << c.n;
        // For None and Empty the lines must be empty too, so a caller that loops over them without
        // looking at the kind does nothing.
        EXPECT_EQ(section.lines, c.lines) << c.message << " #" << c.n;
    }
}

} // namespace
