// SPDX-License-Identifier: MIT
#pragma once

#include "engine/TesterEngine.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace korvel::tester {

// One input to the engine and the tick at which it took effect: `tick` ticks had been
// played when it was applied. Panel commands keep their message text as it came over the
// link, so the log reads the same whoever decodes the messages; a chart line moved by
// hand is kept as "TP,1.10250" (line and price).
struct LoggedCommand
{
    enum class Source
    {
        Panel, // a command message, applied with AgentHost::handleMessage
        Line, // a chart line moved by the trader, applied with TesterEngine::moveLine
    };

    std::size_t tick = 0;
    Source source = Source::Panel;
    std::string text;

    bool operator==(const LoggedCommand &) const = default;
};

// Everything the trader did to a replay, in order. With the data and the options it is
// the whole session: the engine is deterministic, so replaying the log reaches the same
// state, journal and statistics.
class CommandLog
{
public:
    void append(LoggedCommand command) { m_commands.push_back(std::move(command)); }
    const std::vector<LoggedCommand> &commands() const { return m_commands; }
    std::size_t size() const { return m_commands.size(); }
    void clear() { m_commands.clear(); }

    // Keeps the commands taken before `tick` (and, with `atTick`, those taken at it).
    void truncate(std::size_t tick, bool atTick);

    // Applies one logged command to an engine.
    static void apply(TesterEngine &engine, const LoggedCommand &command);

    // "TP,1.10250" for a line move, and back.
    static std::string lineText(LineKind line, double price, int digits);
    static std::optional<std::pair<LineKind, double>> parseLine(const std::string &text);

private:
    std::vector<LoggedCommand> m_commands;
};

} // namespace korvel::tester
