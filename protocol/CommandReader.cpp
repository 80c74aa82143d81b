// SPDX-License-Identifier: MIT
#include "protocol/CommandReader.h"

#include "protocol/MessageFields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace protocol {
namespace {

using Fields = std::vector<std::string_view>;

// readOrder() casts an index in this array straight to PendingKind, so the words must stay in that
// enum's order.
constexpr std::array<std::string_view, 4> PendingWords = { "OP_BuyStop", "OP_BuyLimit", "OP_SellLimit", "OP_SellStop" };
// The positions here become Line values and those in ActionWords become LineAction values, so both
// arrays follow their enums.
constexpr std::array<std::string_view, 3> LineWords = { "SetTP_Line", "SetSL_Line", "SetPD_Line" };
constexpr std::array<std::string_view, 3> ActionWords = { "Show", "Hide", "Reset" };
// Entry i is the only token allowed at place i + 1 of a group command, besides "none";
// PendingTokens below works the same way.
constexpr std::array<std::string_view, 4> MarketTokens = { "AllBuy", "AllSell", "AllProfit", "AllLoss" };
constexpr std::array<std::string_view, 4> PendingTokens = { "AllBS", "AllBL", "AllSS", "AllSL" };

CommandRead refusal(std::string error)
{
    return { std::nullopt, std::move(error) };
}

template <std::size_t N>
std::optional<std::size_t> indexOf(const std::array<std::string_view, N> &words, std::string_view word)
{
    const auto found = std::find(words.begin(), words.end(), word);
    return found == words.end() ? std::nullopt : std::optional<std::size_t>(std::size_t(found - words.begin()));
}

// Counts the characters after the first point: "1.2345" gives 4 and "12" gives 0. It does not
// check that they are digits, so callers run readNumbers() over the same fields first.
int decimalsOf(std::string_view text)
{
    const std::size_t point = text.find('.');
    return point == std::string_view::npos ? 0 : int(text.size() - point - 1);
}

// Numbers at the given places; false when one does not read.
bool readNumbers(const Fields &fields, std::initializer_list<std::size_t> places, double *out)
{
    // The caller must have checked that each place exists in fields and that out has room for one
    // value per place. On a false return the values before the bad field are already written.
    for (const std::size_t place : places) {
        const auto value = plainNumber(fields[place]);
        if (!value)
            return false;
        *out++ = *value;
    }
    return true;
}

// The most decimals any of the price fields is written with.
int priceDigits(const Fields &fields, std::initializer_list<std::size_t> places)
{
    int digits = 0;
    for (const std::size_t place : places)
        digits = std::max(digits, decimalsOf(fields[place]));
    return digits;
}

CommandRead readOrder(std::string_view word, const Fields &f)
{
    if (word == "OP_Buy" || word == "OP_Sell") {
        if (f.size() != 4)
            return refusal("expected lots, TP and SL");
        double n[3];
        if (!readNumbers(f, { 1, 2, 3 }, n))
            return refusal("malformed number");
        // The digits come from TP and SL only, so "OP_Buy,0.125,1.25,1.2" gives 2 although the
        // lots have three decimals.
        return { MarketOrder { word == "OP_Buy" ? Side::Buy : Side::Sell, n[0], n[1], n[2], priceDigits(f, { 2, 3 }) },
            {} };
    }
    const auto kind = indexOf(PendingWords, word);
    if (!kind)
        return refusal("unknown command");
    if (f.size() != 5)
        return refusal("expected pending price, lots, TP and SL");
    double n[4];
    if (!readNumbers(f, { 1, 2, 3, 4 }, n))
        return refusal("malformed number");
    // The text's order (price, lots, TP, SL) is also the member order of PendingOrder, so n passes
    // straight through. Place 2, the lots, is left out of the digits.
    return { PendingOrder { PendingKind(*kind), n[0], n[1], n[2], n[3], priceDigits(f, { 1, 3, 4 }) }, {} };
}

CommandRead readModify(std::string_view word, const Fields &f)
{
    ModifyOrder modify;
    if (word == "Modify_Both_TP_SL")
        modify.levels = ModifyOrder::Levels::Both;
    else if (word == "Modify_TP")
        modify.levels = ModifyOrder::Levels::TP;
    else if (word == "Modify_SL")
        modify.levels = ModifyOrder::Levels::SL;
    else
        return refusal("unknown command");
    const bool both = modify.levels == ModifyOrder::Levels::Both;
    if (f.size() != (both ? 4u : 3u))
        return refusal(both ? "expected an order ID, TP and SL" : "expected an order ID and a price");
    // Zeroed because a one-price command fills only n[0], while the last branch below still copies
    // n[1] into sl; Modify_TP thus ends with sl 0.
    double n[2] = {};
    if (!(both ? readNumbers(f, { 2, 3 }, n) : readNumbers(f, { 2 }, n)))
        return refusal("malformed number");
    modify.ticket = f[1];
    modify.digits = both ? priceDigits(f, { 2, 3 }) : priceDigits(f, { 2 });
    if (modify.levels == ModifyOrder::Levels::SL)
        modify.sl = n[0];
    else {
        modify.tp = n[0];
        modify.sl = n[1];
    }
    return { modify, {} };
}

// The four places of a group close: each holds its own token or "none".
std::optional<std::array<bool, 4>> readTokens(
    const Fields &f, const std::array<std::string_view, 4> &tokens, std::string &error)
{
    if (f.size() != 5) {
        error = "expected four group tokens";
        return std::nullopt;
    }
    std::array<bool, 4> ticked {};
    for (std::size_t i = 0; i < 4; ++i) {
        // Tokens are positional: "AllSell" at place 1 is refused even though it is valid at place
        // 2. Four times "none" reads as a group with nothing ticked.
        ticked[i] = f[1 + i] == tokens[i];
        if (!ticked[i] && f[1 + i] != "none") {
            error = "token " + std::to_string(i + 1) + " must be " + std::string(tokens[i]) + " or none";
            return std::nullopt;
        }
    }
    return ticked;
}

CommandRead readSpeed(std::string_view word, const Fields &f)
{
    // A wrong field count becomes an empty text, which fails the digit test, so both faults end in
    // the same refusal.
    const std::string_view digits = f.size() == 2 ? f[1] : std::string_view();
    int speed = 0;
    // std::from_chars would accept a leading minus, so this test turns "-5" away; from_chars in
    // turn catches a number too large for an int. "45" reads as 45, since no upper limit is
    // applied here.
    const bool plain
        = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), speed);
    if (!plain || result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        return refusal("speed must be a whole number from 0 to 30");
    if (word == "Speed")
        return { SetSpeed { speed }, {} };
    return { ResetTradePanel { speed }, {} };
}

} // namespace

CommandRead readCommand(std::string_view text)
{
    const Fields f = fieldsOf(text);
    // Dispatch goes by the first field, so this relies on fieldsOf() yielding at least one.
    const std::string_view word = f[0];
    if (word == "Fetch_MT4_Data" && f.size() == 2 && f[1] == "TradeInfo")
        return { FetchTradeInfo {}, {} };
    if (word == "Fetch_MT4_Data" && f.size() == 2 && f[1] == "OrderList")
        return { FetchOrderList {}, {} };
    if (word.starts_with("OP_"))
        return readOrder(word, f);
    if (word.starts_with("Modify_"))
        return readModify(word, f);
    if (word == "Close_Order") {
        if (f.size() != 2)
            return refusal("expected an order ID");
        return { CloseOrder { std::string(f[1]) }, {} };
    }
    if (word == "Group_Order" || word == "Group_Pending_Order") {
        const bool market = word == "Group_Order";
        std::string error;
        const auto t = readTokens(f, market ? MarketTokens : PendingTokens, error);
        if (!t)
            return refusal(error);
        // The flags are handed over by place, so the member order of both group structs must match
        // the order of the token arrays.
        if (market)
            return { GroupClose { (*t)[0], (*t)[1], (*t)[2], (*t)[3] }, {} };
        return { GroupPendingClose { (*t)[0], (*t)[1], (*t)[2], (*t)[3] }, {} };
    }
    if (const auto line = indexOf(LineWords, word)) {
        const auto action = f.size() == 2 ? indexOf(ActionWords, f[1]) : std::nullopt;
        if (!action)
            return refusal("expected Show, Hide or Reset");
        return { LineCommand { Line(*line), LineAction(*action) }, {} };
    }
    if (word == "Speed" || word == "ResetTradePanel")
        return readSpeed(word, f);
    return refusal("unknown command");
}

} // namespace protocol
