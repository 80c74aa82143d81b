// SPDX-License-Identifier: MIT
#include "engine/PlainWords.h"

#include "data/TextFormat.h"

#include <utility>

namespace korvel::tester {

namespace PlainWords {

// Turns amounts and rejected commands into short display texts. The two functions are independent
// and hold no state: one inserts commas into an amount already written with two decimals, so
// grouping never touches the rounding, and the other puts a readable action name before the reason
// it is given.
std::string money(double value)
{
    const std::string plain = TextFormat::fixed(value, 2);
    const bool negative = !plain.empty() && plain.front() == '-';
    const std::string digits = plain.substr(negative ? 1 : 0);
    const std::size_t point = digits.find('.');
    const std::string whole = digits.substr(0, point);
    std::string grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in when the number of digits left is a multiple of three: 108000 gets one
        // at i = 3, with three left. Without i > 0, 512 would begin with a comma.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += ',';
        grouped += whole[i];
    }
    return (negative ? "-" : "") + grouped + (point == std::string::npos ? "" : digits.substr(point));
}

std::string refusal(std::string_view command, std::string_view reason)
{
    static constexpr std::pair<std::string_view, std::string_view> actions[] = {
        { "OP_Buy", "Buy" },
        { "OP_Sell", "Sell" },
        { "OP_BuyStop", "Buy Stop" },
        { "OP_BuyLimit", "Buy Limit" },
        { "OP_SellLimit", "Sell Limit" },
        { "OP_SellStop", "Sell Stop" },
        { "Close_Order", "Close" },
        { "Modify_TP", "TP change" },
        { "Modify_SL", "SL change" },
        { "Modify_Both_TP_SL", "TP and SL change" },
        { "Group_Order", "Group close" },
        { "Group_Pending_Order", "Pending group close" },
        { "SetTP_Line", "TP line" },
        { "SetSL_Line", "SL line" },
        { "SetPD_Line", "PD line" },
        { "Speed", "Speed change" },
        { "ResetTradePanel", "Panel reset" },
    };
    // Without a comma find gives npos, so the whole command is the word looked up.
    const std::string_view literal = command.substr(0, command.find(','));
    std::string_view action = "Command";
    for (const auto &[word, name] : actions)
        if (literal == word)
            action = name;
    return std::string(action) + " refused: " + std::string(reason);
}

} // namespace PlainWords

} // namespace korvel::tester
