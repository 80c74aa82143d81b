// SPDX-License-Identifier: MIT
#pragma once

#include "agent/terminal/MessagePort.h"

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

} // namespace terminal
