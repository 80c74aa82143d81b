// SPDX-License-Identifier: MIT
// The strict encoders and decoders of the message library, two ways round:
// - the input as text: whatever a strict decoder accepts, encoding it again gives the very same
//   bytes, so the decoders accept nothing the encoders cannot write;
// - the input as the recipe of a typed value (a command, a trade information message, an order
//   list): decode(encode(x)) == x. Prices and lots are first brought to what their text can hold
//   (the value the text of their decimals reads as), as every value the panel sends is.
#include "protocol/Commands.h"
#include "protocol/Numbers.h"
#include "protocol/TerminalMessages.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

using namespace protocol;

void check(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "protocol round trip: %s\n", what);
    std::abort();
}

template <typename Value, typename Decode> void checkText(std::string_view text, Decode decode)
{
    const std::optional<Value> value = decode(text);
    if (!value)
        return;
    const std::string again = encode(*value);
    check(again == text, "a decoder accepts a text its encoder does not write");
    const std::optional<Value> twice = decode(again);
    check(twice && *twice == *value, "a decoded value does not decode the same again");
}

// A number as a text with `decimals` decimals reads: what a sent price can be.
double held(double value, int decimals)
{
    return parseDecimal(fixedText(value, decimals)).value_or(0);
}

double price(FuzzedDataProvider &in, int digits)
{
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return 0; // a level that is not set
    case 1: return held(double(in.ConsumeIntegralInRange<std::int64_t>(0, 1'000'000'000)) / 1e5, digits);
    case 2: return held(in.ConsumeFloatingPointInRange(-1e6, 1e6), digits);
    default: return held(in.ConsumeFloatingPoint<double>(), digits);
    }
}

// Text of a word or a text field: no comma, no NUL, and for a word no line break and not empty.
std::string textOf(FuzzedDataProvider &in, bool word)
{
    std::string text = in.ConsumeRandomLengthString(24);
    std::erase_if(text, [word](char c) { return c == ',' || c == '\0' || (word && (c == '\r' || c == '\n')); });
    if (word && text.empty())
        text = "1";
    return text;
}

Command command(FuzzedDataProvider &in)
{
    const int digits = in.ConsumeIntegralInRange(0, 12);
    const auto lots = [&] { return held(in.ConsumeFloatingPointInRange(0.0, 200.0), 2); };
    const auto flag = [&] { return in.ConsumeBool(); };
    switch (in.ConsumeIntegralInRange(0, 10)) {
    case 0: {
        const Side side = flag() ? Side::Buy : Side::Sell;
        const double l = lots();
        const double tp = price(in, digits);
        return MarketOrder { side, l, tp, price(in, digits), digits };
    }
    case 1: {
        const auto kind = PendingKind(in.ConsumeIntegralInRange(0, 3));
        const double open = price(in, digits);
        const double l = lots();
        const double tp = price(in, digits);
        return PendingOrder { kind, open, l, tp, price(in, digits), digits };
    }
    case 2: return LineCommand { Line(in.ConsumeIntegralInRange(0, 2)), LineAction(in.ConsumeIntegralInRange(0, 2)) };
    case 3: return ResetTradePanel { in.ConsumeIntegralInRange(0, INT32_MAX) };
    case 4: return SetSpeed { in.ConsumeIntegralInRange(0, 30) };
    case 5: return FetchTradeInfo {};
    case 6: return FetchOrderList {};
    case 7: return CloseOrder { textOf(in, true) };
    case 8: {
        const auto levels = ModifyOrder::Levels(in.ConsumeIntegralInRange(0, 2));
        std::string ticket = textOf(in, true);
        const double tp = price(in, digits);
        return ModifyOrder { levels, std::move(ticket), tp, price(in, digits), digits };
    }
    case 9: {
        const bool a = flag(), b = flag(), c = flag();
        return GroupClose { a, b, c, flag() };
    }
    default: {
        const bool a = flag(), b = flag(), c = flag();
        return GroupPendingClose { a, b, c, flag() };
    }
    }
}

TradeInfo tradeInfo(FuzzedDataProvider &in)
{
    TradeInfo info;
    info.digits = in.ConsumeIntegralInRange(0, MaxPriceDigits);
    info.currentPrice = price(in, info.digits);
    for (std::string *text : { &info.balance, &info.equity, &info.margin, &info.freeMargin, &info.marginLevel,
             &info.unrealizedPL, &info.realizedPL, &info.symbol, &info.bid, &info.ask, &info.terminalTime })
        *text = textOf(in, false);
    info.tpLine = price(in, info.digits);
    info.slLine = price(in, info.digits);
    info.pdLine = price(in, info.digits);
    return info;
}

OrderList orderList(FuzzedDataProvider &in)
{
    OrderList list;
    const int opened = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < opened; ++i) {
        OpenOrderLine line;
        for (std::string *w : { &line.ticket, &line.type, &line.openPrice, &line.tp, &line.sl, &line.openTime,
                 &line.lots, &line.profit, &line.symbol, &line.currentPrice, &line.totalProfit })
            *w = textOf(in, true);
        list.opened.push_back(std::move(line));
    }
    const int closed = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < closed; ++i) {
        HistoryOrderLine line;
        for (std::string *w : { &line.ticket, &line.type, &line.openPrice, &line.tp, &line.sl, &line.closePrice,
                 &line.openTime, &line.closeTime, &line.lots, &line.profit })
            *w = textOf(in, true);
        list.history.push_back(std::move(line));
    }
    return list;
}

template <typename Value, typename Decode> void checkValue(const Value &value, Decode decode)
{
    const std::string text = encode(value);
    const std::optional<Value> decoded = decode(text);
    check(decoded.has_value(), "an encoded value does not decode");
    check(*decoded == value, "decode(encode(x)) differs from x");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    checkText<Command>(text, decodeCommand);
    checkText<TradeInfo>(text, decodeTradeInfo);
    checkText<OrderList>(text, decodeOrderList);
    checkText<TerminalStatus>(text, decodeStatus);

    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: {
        const Command c = command(in);
        checkValue(c, decodeCommand);
        check(slotOf(c) == (std::holds_alternative<FetchTradeInfo>(c) || std::holds_alternative<FetchOrderList>(c)),
            "a command travels on the wrong slot");
        break;
    }
    case 1: checkValue(tradeInfo(in), decodeTradeInfo); break;
    default: checkValue(orderList(in), decodeOrderList); break;
    }
    return 0;
}
