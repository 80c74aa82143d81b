// SPDX-License-Identifier: MIT
#pragma once

#include "TesterEngine.h"

#include "agent/TerminalAgent.h"
#include "protocol/Commands.h"

#include <optional>
#include <string>
#include <string_view>

using Reply = agent::Reply;

struct MessageResult
{
    bool accepted = false;
    std::optional<Reply> reply; // set for the fetch requests
};

// The tester as a host of the terminal agent, as the terminal's Expert Advisor is the other:
// the panel's texts are read once here into typed commands for the engine, and the answers
// to the fetch requests are the terminal agent's, composed from the engine's state, so both
// hosts write the same bytes for the same account, prices, orders and lines.
namespace AgentHost {

// One message from the panel, or typed at the console. A text that does not read as a
// command is refused with a journal line quoting it, like a command the engine refuses.
MessageResult handleMessage(TesterEngine &engine, std::string_view message);

// One typed command; `asSent` is its text as it came, for the journal.
MessageResult execute(TesterEngine &engine, const protocol::Command &command, std::string_view asSent = {});

// The engine's hosted terminal agent, told the engine's market, account, open orders, chart
// lines and the trades closed since it was last told. The trade information reads no order
// texts: `withTimes` false leaves the open orders' times empty.
agent::TerminalAgent &toldAgent(const TesterEngine &engine, bool withTimes = true);

std::string tradeInformation(const TesterEngine &engine);
std::string orderList(const TesterEngine &engine);
std::string startStatus(); // "MT4_Status,OnInit"

} // namespace AgentHost
