// SPDX-License-Identifier: MIT
// The lenient reader of command texts, for a terminal agent that takes what a trader types
// as well as what the panel sends: numbers with any count of decimals, tickets as any text
// (the agent looks them up), and a one-line reason for a text it cannot read. The strict
// decoder (decodeCommand) takes only what the panel's encoder writes.
#pragma once

#include "protocol/Commands.h"

#include <optional>
#include <string>
#include <string_view>

namespace protocol {

struct CommandRead
{
    std::optional<Command> command;
    std::string error; // why there is no command: "unknown command", "malformed number" ...
};

// Reads a command text. Prices may differ in their decimals (a command's `digits` is then
// the most any of them has); the lot size is a number of any decimals; a speed is plain
// digits that fit an int. Ranges (lot steps, speeds above 30) are the agent's to check.
CommandRead readCommand(std::string_view text);

} // namespace protocol
