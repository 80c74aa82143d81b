// SPDX-License-Identifier: MIT
#pragma once

// Finding and reaching an endpoint by its ID over either transport.

#include "LocalSocket.h"
#include "Net.h"
#include "Rendezvous.h"
#include "Transport.h"

#include <cstdint>
#include <string>

namespace korvel::link {

struct Connection
{
    ConnectState state = ConnectState::Absent;
    net::UniqueSocket socket; // non-blocking; valid only when Connected
    bool tcp = false;
    bool connecting = false; // TCP connect still under way: wait until writable
    Rendezvous rendezvous; // TCP: the secrets to prove and expect
};

// Connects to endpoint id's socket file; Absent where the system has none.
Connection connectUnix(const std::string &folder, std::int32_t id);
// Starts a connection to the listener named in endpoint id's rendezvous file.
Connection connectTcp(const std::string &folder, std::int32_t id);
// Connects over the given transports, the Unix socket first.
Connection connectEndpoint(std::int32_t id, unsigned transports);

// Connects to the listener of a rendezvous file and runs the whole handshake, waiting
// at most timeoutMs: whether a live endpoint holds that file.
bool listenerProves(const Rendezvous &rendezvous, int timeoutMs);

} // namespace korvel::link
