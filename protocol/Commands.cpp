// SPDX-License-Identifier: MIT
#include "protocol/Commands.h"

#include "protocol/MessageFields.h"
#include "protocol/Numbers.h"

#include <array>
#include <vector>

namespace protocol {
namespace {

// The encoder indexes this array with a PendingKind and decodeOrder() casts the found index back,
// so words and enum must keep the same order. LineWords and ActionWords are tied to Line and
// LineAction in the same way.
constexpr std::array<std::string_view, 4> PendingWords = { "OP_BuyStop", "OP_BuyLimit", "OP_SellLimit", "OP_SellStop" };
constexpr std::array<std::string_view, 3> LineWords = { "SetTP_Line", "SetSL_Line", "SetPD_Line" };
constexpr std::array<std::string_view, 3> ActionWords = { "Show", "Hide", "Reset" };
constexpr std::array<std::string_view, 4> MarketTokens = { "AllBuy", "AllSell", "AllProfit", "AllLoss" };
constexpr std::array<std::string_view, 4> PendingTokens = { "AllBS", "AllBL", "AllSS", "AllSL" };
constexpr std::string_view NoToken = "none";

// Builds a command text as a word followed by comma-separated fields. Fields are joined as they
// are, so none may hold a comma; isTicket() states that rule for tickets. take() moves the text
// out, so it comes last in a chain.
class Writer
{
public:
    explicit Writer(std::string_view word)
        : m_text(word)
    { }
    Writer &add(std::string_view field)
    {
        m_text += ',';
        m_text += field;
        return *this;
    }
    std::string take() { return std::move(m_text); }

private:
    std::string m_text;
};

// Writes all four places, since the decoder goes by position: with the second and fourth ticked,
// Group_Order becomes "Group_Order,none,AllSell,none,AllLoss".
std::string groupText(
    std::string_view word, const std::array<std::string_view, 4> &tokens, const std::array<bool, 4> &ticked)
{
    Writer writer(word);
    for (std::size_t i = 0; i < tokens.size(); ++i)
        writer.add(ticked[i] ? tokens[i] : NoToken);
    return writer.take();
}

// One overload for each alternative of Command, picked by std::visit in encode(). An alternative
// added without an overload here does not compile.
struct Encoder
{
    std::string operator()(const MarketOrder &c) const
    {
        return Writer(c.side == Side::Buy ? "OP_Buy" : "OP_Sell")
            .add(lotText(c.lots))
            .add(priceText(c.tp, c.digits))
            .add(priceText(c.sl, c.digits))
            .take();
    }
    std::string operator()(const PendingOrder &c) const
    {
        // The open price stands before the lots here, so decodeOrder() takes f[1] as a price and
        // f[2] as the lots.
        return Writer(PendingWords[std::size_t(c.kind)])
            .add(priceText(c.price, c.digits))
            .add(lotText(c.lots))
            .add(priceText(c.tp, c.digits))
            .add(priceText(c.sl, c.digits))
            .take();
    }
    std::string operator()(const LineCommand &c) const
    {
        return Writer(LineWords[std::size_t(c.line)]).add(ActionWords[std::size_t(c.action)]).take();
    }
    std::string operator()(const ResetTradePanel &c) const
    {
        return Writer("ResetTradePanel").add(std::to_string(c.speed)).take();
    }
    std::string operator()(const SetSpeed &c) const { return Writer("Speed").add(std::to_string(c.speed)).take(); }
    std::string operator()(const FetchTradeInfo &) const { return "Fetch_MT4_Data,TradeInfo"; }
    std::string operator()(const FetchOrderList &) const { return "Fetch_MT4_Data,OrderList"; }
    std::string operator()(const CloseOrder &c) const { return Writer("Close_Order").add(c.ticket).take(); }
    std::string operator()(const ModifyOrder &c) const
    {
        switch (c.levels) {
        case ModifyOrder::Levels::TP: return Writer("Modify_TP").add(c.ticket).add(priceText(c.tp, c.digits)).take();
        case ModifyOrder::Levels::SL: return Writer("Modify_SL").add(c.ticket).add(priceText(c.sl, c.digits)).take();
        case ModifyOrder::Levels::Both: break;
        }
        return Writer("Modify_Both_TP_SL")
            .add(c.ticket)
            .add(priceText(c.tp, c.digits))
            .add(priceText(c.sl, c.digits))
            .take();
    }
    std::string operator()(const GroupClose &c) const
    {
        return groupText("Group_Order", MarketTokens, { c.buys, c.sells, c.profitable, c.losing });
    }
    std::string operator()(const GroupPendingClose &c) const
    {
        return groupText("Group_Pending_Order", PendingTokens, { c.buyStops, c.buyLimits, c.sellLimits, c.sellStops });
    }
};

template <std::size_t N>
std::optional<std::size_t> indexOf(const std::array<std::string_view, N> &words, std::string_view word)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (words[i] == word)
            return i;
    }
    return std::nullopt;
}

// Prices of one command share one count of decimals.
struct Prices
{
    std::vector<double> values;
    int digits = 0;
};
std::optional<Prices> readPrices(std::initializer_list<std::string_view> texts)
{
    Prices prices;
    bool first = true;
    for (const std::string_view text : texts) {
        const auto number = parseFixed(text);
        // Without the first flag, a leading price with five decimals would be compared with the
        // initial digits of 0 and refused. After the first, "1.215" next to "1.2345" fails,
        // because 3 differs from 4.
        if (!number || (!first && number->decimals != prices.digits))
            return std::nullopt;
        prices.digits = number->decimals;
        prices.values.push_back(number->value);
        first = false;
    }
    return prices;
}

std::optional<double> readLots(std::string_view text)
{
    const auto number = parseFixed(text);
    // Lots must have exactly two decimals, so "0.1" is refused. They are read apart from the
    // prices because their decimals are independent of the command's digits.
    if (!number || number->decimals != 2)
        return std::nullopt;
    return number->value;
}

std::optional<std::array<bool, 4>> readTokens(
    const std::vector<std::string_view> &fields, const std::array<std::string_view, 4> &tokens)
{
    if (fields.size() != 5)
        return std::nullopt;
    std::array<bool, 4> ticked {};
    for (std::size_t i = 0; i < 4; ++i) {
        // A token counts only at its own place, so "AllSell" at place 1 fails the whole command.
        // "none" in every place is valid and gives four false flags.
        ticked[i] = fields[i + 1] == tokens[i];
        if (!ticked[i] && fields[i + 1] != NoToken)
            return std::nullopt;
    }
    return ticked;
}

std::optional<Command> decodeOrder(std::string_view word, const std::vector<std::string_view> &f)
{
    if (word == "OP_Buy" || word == "OP_Sell") {
        if (f.size() != 4)
            return std::nullopt;
        const auto lots = readLots(f[1]);
        const auto prices = readPrices({ f[2], f[3] });
        if (!lots || !prices)
            return std::nullopt;
        return MarketOrder { word == "OP_Buy" ? Side::Buy : Side::Sell, *lots, prices->values[0], prices->values[1],
            prices->digits };
    }
    const auto kind = indexOf(PendingWords, word);
    if (!kind || f.size() != 5)
        return std::nullopt;
    const auto lots = readLots(f[2]);
    // The prices are collected from both sides of the lots, so values holds the open price, TP and
    // SL in that order. A set result has one value per text, which makes the indexes below valid.
    const auto prices = readPrices({ f[1], f[3], f[4] });
    if (!lots || !prices)
        return std::nullopt;
    return PendingOrder { PendingKind(*kind), prices->values[0], *lots, prices->values[1], prices->values[2],
        prices->digits };
}

std::optional<Command> decodeModify(std::string_view word, const std::vector<std::string_view> &f)
{
    ModifyOrder modify;
    std::optional<Prices> prices;
    if (word == "Modify_Both_TP_SL" && f.size() == 4) {
        modify.levels = ModifyOrder::Levels::Both;
        prices = readPrices({ f[2], f[3] });
    } else if ((word == "Modify_TP" || word == "Modify_SL") && f.size() == 3) {
        modify.levels = word == "Modify_TP" ? ModifyOrder::Levels::TP : ModifyOrder::Levels::SL;
        prices = readPrices({ f[2] });
    }
    // prices is still empty when the word and the field count match no form, so this one test also
    // covers those cases. It has to come before f[1], which does not exist for a lone "Modify_TP".
    if (!prices || !isTicket(f[1]))
        return std::nullopt;
    modify.ticket = f[1];
    modify.digits = prices->digits;
    if (modify.levels == ModifyOrder::Levels::SL) {
        modify.sl = prices->values[0];
    } else {
        modify.tp = prices->values[0];
        if (modify.levels == ModifyOrder::Levels::Both)
            modify.sl = prices->values[1];
    }
    return modify;
}

} // namespace

bool ModifyOrder::operator==(const ModifyOrder &other) const
{
    // Only the levels a command writes are part of it.
    const bool tpCounts = levels != Levels::SL;
    // A decoded Modify_TP has sl 0 whatever the encoded value held, so comparing sl would make a
    // command differ from its own round trip. The same goes for tp in Modify_SL.
    const bool slCounts = levels != Levels::TP;
    return levels == other.levels && ticket == other.ticket && digits == other.digits && (!tpCounts || tp == other.tp)
        && (!slCounts || sl == other.sl);
}

bool isTicket(std::string_view text)
{
    // The explicit length of 4 keeps the NUL in the set; a view made from the literal alone would
    // stop before it.
    return !text.empty() && text.find_first_of(std::string_view(",\r\n\0", 4)) == std::string_view::npos;
}

std::string encode(const Command &command)
{
    return std::visit(Encoder {}, command);
}

int slotOf(const Command &command)
{
    // The command's type alone decides, so a further fetch request has to be added to this test or
    // it goes to the command slot.
    const bool fetch
        = std::holds_alternative<FetchTradeInfo>(command) || std::holds_alternative<FetchOrderList>(command);
    return fetch ? FetchSlot : CommandSlot;
}

std::optional<Command> decodeCommand(std::string_view text)
{
    const std::vector<std::string_view> f = fieldsOf(text);
    const std::string_view word = f[0];
    // The two prefixes settle the outcome here: an unknown "OP_" word ends as nullopt in
    // decodeOrder() and is not tried further down.
    if (word.starts_with("OP_"))
        return decodeOrder(word, f);
    if (word.starts_with("Modify_"))
        return decodeModify(word, f);
    if (const auto line = indexOf(LineWords, word)) {
        const auto action = f.size() == 2 ? indexOf(ActionWords, f[1]) : std::nullopt;
        if (!action)
            return std::nullopt;
        return LineCommand { Line(*line), LineAction(*action) };
    }
    if (word == "ResetTradePanel" || word == "Speed") {
        const auto speed = f.size() == 2 ? parseCount(f[1]) : std::nullopt;
        if (!speed)
            return std::nullopt;
        if (word == "Speed")
            return SetSpeed { *speed };
        return ResetTradePanel { *speed };
    }
    // Compared as a whole text, so a further field or another second word matches neither fetch
    // request and ends at the final nullopt.
    if (text == "Fetch_MT4_Data,TradeInfo")
        return FetchTradeInfo {};
    if (text == "Fetch_MT4_Data,OrderList")
        return FetchOrderList {};
    if (word == "Close_Order") {
        if (f.size() != 2 || !isTicket(f[1]))
            return std::nullopt;
        return CloseOrder { std::string(f[1]) };
    }
    if (word == "Group_Order") {
        const auto t = readTokens(f, MarketTokens);
        if (!t)
            return std::nullopt;
        return GroupClose { (*t)[0], (*t)[1], (*t)[2], (*t)[3] };
    }
    if (word == "Group_Pending_Order") {
        const auto t = readTokens(f, PendingTokens);
        if (!t)
            return std::nullopt;
        // Index 2 is the place of "AllSS" and fills sellLimits, index 3 is the place of "AllSL"
        // and fills sellStops; matching by the token's letters would swap the two.
        return GroupPendingClose { (*t)[0], (*t)[1], (*t)[2], (*t)[3] };
    }
    return std::nullopt;
}

} // namespace protocol
