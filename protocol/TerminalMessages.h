// SPDX-License-Identifier: MIT
// The three messages the terminal agent leaves in the panel server's slots: trade
// information (slot 0), order list (slot 1) and status (slot 2).
//
// Each has a typed value with an encoder and a strict decoder (exactly the texts the
// encoder writes), which the terminal agent and the tests use. The panel reads with the
// lenient readers at the end, which take whatever a terminal agent sends and apply what
// they can, field by field.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace protocol {

inline constexpr int TradeInfoSlot = 0;
inline constexpr int OrderListSlot = 1;
inline constexpr int StatusSlot = 2;

inline constexpr int TradeInfoFieldCount = 16;
inline constexpr int TradeInfoValueRows = 7; // Balance .. Realized P/L
inline constexpr int MaxPriceDigits = 10; // the most price digits the panel takes

// A text field of a message: no comma and no NUL. A word of an order line, like a ticket,
// is also not empty and has no line break.
bool isTextField(std::string_view text);
bool isWord(std::string_view text);

// Trade information: 16 comma-separated fields. The account figures, bid and ask are shown
// by the panel as they are, so they stay texts here; the current price and the line prices
// are numbers written with `digits` decimals.
struct TradeInfo
{
    double currentPrice = 0; // 0
    std::string balance; // 1
    std::string equity; // 2
    std::string margin; // 3
    std::string freeMargin; // 4
    std::string marginLevel; // 5
    std::string unrealizedPL; // 6
    std::string realizedPL; // 7
    int digits = 5; // 8, 0 to MaxPriceDigits
    std::string symbol; // 9, not read by the panel
    std::string bid; // 10
    std::string ask; // 11
    double tpLine = 0; // 12, 0 while the line is not drawn
    double slLine = 0; // 13
    double pdLine = 0; // 14
    std::string terminalTime; // 15, the terminal's time, relayed by the panel to the hook-time endpoint
    bool operator==(const TradeInfo &) const = default;
};
std::string encode(const TradeInfo &info);
std::optional<TradeInfo> decodeTradeInfo(std::string_view text);

// One opened order: 11 words; word 11 is the total P/L of all opened orders.
struct OpenOrderLine
{
    std::string ticket, type, openPrice, tp, sl, openTime, lots, profit, symbol, currentPrice, totalProfit;
    bool operator==(const OpenOrderLine &) const = default;
};
// One closed order: 10 words.
struct HistoryOrderLine
{
    std::string ticket, type, openPrice, tp, sl, closePrice, openTime, closeTime, lots, profit;
    bool operator==(const HistoryOrderLine &) const = default;
};
// Two sections cut by "\n---\n": the opened orders, then the history; "none" when empty.
struct OrderList
{
    std::vector<OpenOrderLine> opened;
    std::vector<HistoryOrderLine> history;
    bool operator==(const OrderList &) const = default;
};
std::string encode(const OrderList &list);
// The same message for a host that keeps a long history: its section is kept encoded, one
// encodeHistoryLine per closed order joined by appendHistoryLine, and only appended to.
std::string encodeHistoryLine(const HistoryOrderLine &line);
void appendHistoryLine(std::string &section, std::string_view encodedLine);
std::string encodeOrderList(const std::vector<OpenOrderLine> &opened, std::string_view historySection);
std::optional<OrderList> decodeOrderList(std::string_view text);

// The status message: the terminal agent has (re)started.
enum class TerminalStatus
{
    OnInit
};
inline constexpr std::string_view OnInitStatus = "MT4_Status,OnInit";
std::string encode(TerminalStatus status);
std::optional<TerminalStatus> decodeStatus(std::string_view text);
inline bool isOnInit(std::string_view status)
{
    return status == OnInitStatus;
}

// --- The panel's lenient readers ---

// The fields of a trade information message as far as they read. Each field is read on its
// own, so one bad field costs only what depends on it: a field that is not a number is empty.
struct TradeInfoFields
{
    std::optional<double> currentPrice; // field 0
    std::array<std::string, TradeInfoValueRows> values; // fields 1..7, the Trade-Info value cells
    std::string realizedPL; // field 7
    std::optional<int> digits; // field 8, plain digits within 0..MaxPriceDigits
    std::string bid; // field 10
    std::string ask; // field 11
    std::optional<double> tpLine; // field 12
    std::optional<double> slLine; // field 13
    std::optional<double> pdLine; // field 14
    std::optional<std::string> terminalTimeField; // field 15, the terminal's time; absent in a 15-field message
};

// A read trade information message, or the one-line reason why nothing of it applies:
// only a message with fewer than 15 fields gives no fields.
struct TradeInfoRead
{
    std::optional<TradeInfoFields> fields;
    std::string error;
};
TradeInfoRead readTradeInfo(std::string_view text);

// Which auto-line boxes are ticked: only their line prices must be numbers.
struct LineBoxes
{
    bool tp = false;
    bool sl = false;
    bool pd = false;
};
// The reasons, one per field, why parts of a read message cannot be applied; empty when all can.
std::vector<std::string> tradeInfoProblems(const TradeInfoFields &info, LineBoxes ticked);

inline constexpr std::string_view SectionSeparator = "\n---\n";

// One section of an order list message (1 = opened orders, 2 = history).
struct OrderSection
{
    enum class Kind
    {
        Empty, // nothing to apply: the table keeps its rows
        None, // the word "none": the table is emptied
        Lines
    };
    Kind kind = Kind::Empty;
    std::vector<std::string> lines;
};
OrderSection orderSection(std::string_view message, int n);

} // namespace protocol
