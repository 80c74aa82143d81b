// SPDX-License-Identifier: MIT
#include "protocol/TerminalMessages.h"

#include "protocol/MessageFields.h"
#include "protocol/Numbers.h"

#include <algorithm>

namespace protocol {
namespace {

// Converts trade information, order list and status messages to typed values and back. Writing and
// strict reading of order lines share one table of member pointers per line type, so both
// directions follow the same word order, and a strict decoder rejects the whole text on a
// mismatch. The lenient readers cut with splitFields, piece and splitLines instead and keep what
// they can read: readTradeInfo leaves unreadable numbers empty, and tradeInfoProblems then reports
// the ones that matter. Nothing is remembered between calls, so a host that grows a history
// section owns that string itself.
constexpr std::string_view NoOrders = "none";

// Every comma separates, so an empty last field stays a field.
std::vector<std::string_view> cutAt(std::string_view text, std::string_view separator)
{
    // The parts are views into the text and last only as long as its characters do. There is
    // always at least one part: an empty text gives one empty part, and "a," gives "a" and "".
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

// The index in the table is the word's place in the line, so reordering entries changes the
// message. N must match the number of entries: a shorter list still compiles and leaves null
// member pointers at the end.
template <typename Line, std::size_t N> using Words = std::array<std::string Line::*, N>;

constexpr Words<OpenOrderLine, 11> OpenWords = { &OpenOrderLine::ticket, &OpenOrderLine::type,
    &OpenOrderLine::openPrice, &OpenOrderLine::tp, &OpenOrderLine::sl, &OpenOrderLine::openTime, &OpenOrderLine::lots,
    &OpenOrderLine::profit, &OpenOrderLine::symbol, &OpenOrderLine::currentPrice, &OpenOrderLine::totalProfit };
// Parts from the open order's sequence at word 6, where closePrice comes before openTime.
constexpr Words<HistoryOrderLine, 10> HistoryWords = { &HistoryOrderLine::ticket, &HistoryOrderLine::type,
    &HistoryOrderLine::openPrice, &HistoryOrderLine::tp, &HistoryOrderLine::sl, &HistoryOrderLine::closePrice,
    &HistoryOrderLine::openTime, &HistoryOrderLine::closeTime, &HistoryOrderLine::lots, &HistoryOrderLine::profit };

template <typename Line, std::size_t N>
std::string encodeSection(const std::vector<Line> &lines, const Words<Line, N> &words)
{
    if (lines.empty())
        return std::string(NoOrders);
    std::string text;
    for (const Line &line : lines) {
        // Empty text marks the first line. This holds even for a line of empty words, since it has
        // already added its N - 1 commas.
        if (!text.empty())
            text += '\n';
        for (std::size_t i = 0; i < N; ++i) {
            if (i > 0)
                text += ',';
            // Copied unchecked: each word must satisfy isWord for decodeSection to take the line
            // back.
            text += line.*words[i];
        }
    }
    return text;
}

template <typename Line, std::size_t N>
std::optional<std::vector<Line>> decodeSection(std::string_view text, const Words<Line, N> &words)
{
    std::vector<Line> lines;
    // Only the exact word means no orders. An empty text becomes one line with one empty part and
    // fails the count below, as does the empty line after a trailing break.
    if (text == NoOrders)
        return lines;
    for (const std::string_view lineText : cutAt(text, "\n")) {
        const auto parts = cutAt(lineText, ",");
        if (parts.size() != N)
            return std::nullopt;
        Line line;
        for (std::size_t i = 0; i < N; ++i) {
            // Also refuses CR LF breaks, because the CR stays on the last word of the line.
            if (!isWord(parts[i]))
                return std::nullopt;
            line.*words[i] = parts[i];
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace

bool isTextField(std::string_view text)
{
    // The explicit length keeps the NUL in the search set; a view made from the literal alone
    // would end before it.
    return text.find_first_of(std::string_view(",\0", 2)) == std::string_view::npos;
}

bool isWord(std::string_view text)
{
    return !text.empty() && text.find_first_of(std::string_view(",\r\n\0", 4)) == std::string_view::npos;
}

std::string encode(const TradeInfo &info)
{
    const std::string fields[TradeInfoFieldCount] = { priceText(info.currentPrice, info.digits), info.balance,
        info.equity, info.margin, info.freeMargin, info.marginLevel, info.unrealizedPL, info.realizedPL,
        std::to_string(info.digits), info.symbol, info.bid, info.ask, priceText(info.tpLine, info.digits),
        priceText(info.slLine, info.digits), priceText(info.pdLine, info.digits), info.terminalTime };
    std::string text;
    for (const std::string &field : fields) {
        if (&field != fields)
            text += ',';
        text += field;
    }
    return text;
}

std::optional<TradeInfo> decodeTradeInfo(std::string_view text)
{
    const auto f = cutAt(text, ",");
    if (f.size() != std::size_t(TradeInfoFieldCount))
        return std::nullopt;
    TradeInfo info;
    // Read before the prices, which must have exactly this many decimals: with 5 digits "1.23450"
    // passes and "1.2345" is refused.
    const auto digits = parseCount(f[8]);
    if (!digits || *digits > MaxPriceDigits)
        return std::nullopt;
    info.digits = *digits;
    double *const prices[] = { &info.currentPrice, &info.tpLine, &info.slLine, &info.pdLine };
    const std::string_view priceFields[] = { f[0], f[12], f[13], f[14] };
    for (std::size_t i = 0; i < 4; ++i) {
        const auto number = parseFixed(priceFields[i]);
        if (!number || number->decimals != info.digits)
            return std::nullopt;
        *prices[i] = number->value;
    }
    std::string *const texts[] = { &info.balance, &info.equity, &info.margin, &info.freeMargin, &info.marginLevel,
        &info.unrealizedPL, &info.realizedPL };
    for (std::size_t i = 0; i < 7; ++i)
        *texts[i] = f[i + 1];
    // The commas went in the cut, so what this can still refuse is a NUL, in any of the 16 fields.
    if (!std::all_of(f.begin(), f.end(), isTextField))
        return std::nullopt;
    info.symbol = f[9];
    info.bid = f[10];
    info.ask = f[11];
    info.terminalTime = f[15];
    return info;
}

std::string encode(const OrderList &list)
{
    return encodeSection(list.opened, OpenWords) + std::string(SectionSeparator)
        + encodeSection(list.history, HistoryWords);
}

std::string encodeHistoryLine(const HistoryOrderLine &line)
{
    return encodeSection(std::vector<HistoryOrderLine> { line }, HistoryWords);
}

void appendHistoryLine(std::string &section, std::string_view encodedLine)
{
    // Start the section as an empty string, not as "none": encodeOrderList supplies that word, and
    // decodeSection would refuse it as a one-word line ahead of real ones.
    if (!section.empty())
        section += '\n';
    section += encodedLine;
}

std::string encodeOrderList(const std::vector<OpenOrderLine> &opened, std::string_view historySection)
{
    const std::string_view history = historySection.empty() ? NoOrders : historySection;
    std::string text = encodeSection(opened, OpenWords);
    text.reserve(text.size() + SectionSeparator.size() + history.size());
    text += SectionSeparator;
    text += history; // the one copy of a long history
    return text;
}

std::optional<OrderList> decodeOrderList(std::string_view text)
{
    // "none\n---\nnone" gives two sections and decodes to two empty lists; a missing or second
    // separator refuses the message.
    const auto sections = cutAt(text, SectionSeparator);
    if (sections.size() != 2)
        return std::nullopt;
    auto opened = decodeSection(sections[0], OpenWords);
    auto history = decodeSection(sections[1], HistoryWords);
    if (!opened || !history)
        return std::nullopt;
    return OrderList { std::move(*opened), std::move(*history) };
}

std::string encode(TerminalStatus)
{
    return std::string(OnInitStatus);
}

std::optional<TerminalStatus> decodeStatus(std::string_view text)
{
    if (isOnInit(text))
        return TerminalStatus::OnInit;
    return std::nullopt;
}

TradeInfoRead readTradeInfo(std::string_view text)
{
    const std::vector<std::string> fields = splitFields(text);
    // Fifteen fields are enough, as index 14 is the last one read unconditionally. splitFields
    // drops an empty field after a final comma, so such a message has no terminalTimeField.
    if (fields.size() < std::size_t(TradeInfoFieldCount) - 1)
        return { std::nullopt, "it has fewer than 15 fields" };

    TradeInfoFields info;
    info.currentPrice = parseDecimal(fields[0]);
    std::copy_n(fields.begin() + 1, TradeInfoValueRows, info.values.begin());
    info.realizedPL = fields[7];
    // More tolerant than the strict decoder: "05" reads as 5. A count of 11 is left empty, not
    // clamped.
    const auto digits = parseDigits(fields[8]);
    if (digits && *digits <= MaxPriceDigits)
        info.digits = *digits;
    info.bid = fields[10];
    info.ask = fields[11];
    info.tpLine = parseDecimal(fields[12]);
    info.slLine = parseDecimal(fields[13]);
    info.pdLine = parseDecimal(fields[14]);
    if (fields.size() >= std::size_t(TradeInfoFieldCount))
        info.terminalTimeField = fields[15];
    return { std::move(info), {} };
}

std::vector<std::string> tradeInfoProblems(const TradeInfoFields &info, LineBoxes ticked)
{
    std::vector<std::string> problems;
    if (!info.currentPrice)
        problems.emplace_back("field 0 (current price) is not a decimal number");
    if (!info.digits)
        problems.emplace_back("field 8 (digits) is not a whole number from 0 to 10");
    // The price members refer into info, so this table is for use within the call only.
    const struct
    {
        bool ticked;
        const std::optional<double> &price;
        const char *text;
    } lines[] = {
        { ticked.tp, info.tpLine, "field 12 (TP line price) is not a decimal number" },
        { ticked.sl, info.slLine, "field 13 (SL line price) is not a decimal number" },
        { ticked.pd, info.pdLine, "field 14 (PD line price) is not a decimal number" },
    };
    for (const auto &line : lines) {
        if (line.ticked && !line.price)
            problems.emplace_back(line.text);
    }
    if (!info.terminalTimeField)
        problems.emplace_back("it has no field 15 (hook time)");
    return problems;
}

OrderSection orderSection(std::string_view message, int n)
{
    // An absent section and an empty one both come back as "", so a message without the separator
    // gives Empty for section 2.
    const std::string section = piece(message, SectionSeparator, n);
    if (section.empty())
        return {};
    if (section == NoOrders)
        return { OrderSection::Kind::None, {} };
    return { OrderSection::Kind::Lines, splitLines(section) };
}

} // namespace protocol
