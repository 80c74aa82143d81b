// SPDX-License-Identifier: MIT
#pragma once

#include "agent/AgentTypes.h"
#include "agent/terminal/MessagePort.h"
#include "agent/terminal/korvel_terminal.h"

#include <functional>
#include <memory>

namespace terminal {

// Makes the port of AgentOpen(ownId, panelId). The terminal DLL sets the link's; tests set
// their own.
using PortFactory = std::function<std::unique_ptr<MessagePort>(int ownId, int panelId)>;
void setPortFactory(PortFactory factory);

class AgentSession;
// Runs f on the session of an agent handle under the agents' lock; a handle that is not open
// gives the session that reads and sends nothing.
void withSession(int handle, const std::function<void(AgentSession &)> &f);

// An order as the terminal's functions give it, with what every export of orders passes: its
// type is the terminal's number, checked by the caller.
agent::Order orderOf(std::int64_t ticket, int type, double lots, double openPrice, double stopLoss, double takeProfit,
    const korvel_utf16 *openTime);

} // namespace terminal
