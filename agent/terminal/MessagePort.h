// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace terminal {

// A message taken from the agent's endpoint, with how long it waited there since it arrived.
struct Received
{
    std::string text;
    std::chrono::steady_clock::duration waited {};
};

// Where the agent's messages come from and go: the link in the terminal, a queue in tests.
class MessagePort
{
public:
    virtual ~MessagePort() = default;
    // Whether the agent's own endpoint listens (false when its ID is taken).
    virtual bool listening() const = 0;
    // The oldest waiting message of a slot of the agent's endpoint, taken out.
    virtual std::optional<Received> take(int slot) = 0;
    // A message to a slot of the panel; dropped when the panel is not running.
    virtual void send(int slot, std::string_view text) = 0;
};

} // namespace terminal
