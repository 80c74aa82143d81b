// SPDX-License-Identifier: MIT
#pragma once

#include "engine/TesterEngine.h"

#include "agent/TerminalAgent.h"
#include "protocol/Commands.h"

#include <optional>
#include <string>
#include <string_view>

namespace korvel::tester {

using Reply = agent::Reply;

struct MessageResult
{
    bool accepted = false;
    std::optional<Reply> reply; // set for the fetch requests
};

// The tester as a host of the terminal agent, as the terminal's Expert Advisor is the other.
// The panel's texts (and what a trader types) are read here; the agent kept with the engine
// is told the engine's state and decides: it answers the fetch requests, refuses in its own
// words, or asks for trades, which the engine's terminal operations carry out as the
// terminal's functions do for the Expert Advisor, failing with the terminal's error codes.
// So both hosts write the same bytes and the same journal words for the same state.
namespace AgentHost {

// One message from the panel, or typed at the console. A text that does not read as a
// command is refused with a journal line quoting it, like a command the agent refuses. A
// refusal or a failed trade is also a notice for the trader. `accepted`: nothing was refused
// and every trade was done.
MessageResult handleMessage(TesterEngine &engine, std::string_view message);

// One typed command; `asSent` is its text as it came, for the journal.
MessageResult execute(TesterEngine &engine, const protocol::Command &command, std::string_view asSent = {});

// The engine's hosted terminal agent, told the engine's market, account, open orders, chart
// lines and the trades closed since it was last told. The trade information reads no order
// texts: `withTimes` false leaves the open orders' times empty. Every time told is moved by
// `timeShift` seconds (a blind session's made-up dates); none given keeps the last one.
agent::TerminalAgent &toldAgent(
    const TesterEngine &engine, bool withTimes = true, std::optional<std::int64_t> timeShift = std::nullopt);

std::string tradeInformation(const TesterEngine &engine, std::int64_t timeShift = 0);
std::string orderList(const TesterEngine &engine, std::int64_t timeShift = 0);
std::string startStatus(); // "MT4_Status,OnInit"

} // namespace AgentHost

} // namespace korvel::tester
