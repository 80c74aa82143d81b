// SPDX-License-Identifier: MIT
#include "replay/CommandLog.h"

#include "data/TextFormat.h"
#include "engine/AgentHost.h"

#include <algorithm>

namespace korvel::tester {

namespace {

// Feeds logged trader input back into an engine and turns chart line moves into text and back.
// Panel messages go to the agent host as they stand; line moves pass through parseLine, which
// reads what lineText writes. Both use this table by LineKind's numeric value, so its order must
// match the enum.
constexpr const char *lineNames[] = { "TP", "SL", "PD" };

} // namespace

// Cuts from the first command that fails the test, which relies on the log being in tick order.
// With ticks 3, 5, 5, 8, truncate(5, true) keeps three commands and truncate(5, false) one.
void CommandLog::truncate(std::size_t tick, bool atTick)
{
    const auto keep = [&](const LoggedCommand &c) { return c.tick < tick || (atTick && c.tick == tick); };
    m_commands.erase(std::find_if_not(m_commands.begin(), m_commands.end(), keep), m_commands.end());
}

void CommandLog::apply(TesterEngine &engine, const LoggedCommand &command)
{
    if (command.source == LoggedCommand::Source::Panel) {
        AgentHost::handleMessage(engine, command.text);
        return;
    }
    // Text that does not parse leaves the engine untouched.
    if (const auto line = parseLine(command.text))
        engine.moveLine(line->first, line->second);
}

std::string CommandLog::lineText(LineKind line, double price, int digits)
{
    return std::string(lineNames[static_cast<int>(line)]) + "," + TextFormat::fixed(price, digits);
}

std::optional<std::pair<LineKind, double>> CommandLog::parseLine(const std::string &text)
{
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos)
        return std::nullopt;
    const std::string name = text.substr(0, comma);
    const auto found = std::find(std::begin(lineNames), std::end(lineNames), name);
    const auto price = TextFormat::parseDecimal(std::string_view(text).substr(comma + 1));
    if (found == std::end(lineNames) || !price)
        return std::nullopt;
    return std::make_pair(static_cast<LineKind>(found - std::begin(lineNames)), *price);
}

} // namespace korvel::tester
