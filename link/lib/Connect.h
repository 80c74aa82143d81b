// SPDX-License-Identifier: MIT
#pragma once

// Finding and reaching an endpoint by its ID over either transport.

#include "Net.h"
#include "Rendezvous.h"
#include "Transport.h"

#include <cstdint>
#include <string>

namespace korvel::link {

enum class ConnectState
{
    Connected, // a connection (TCP: possibly still being made; the handshake is to come)
    Busy, // the listener runs but does not accept for now
    Absent // nobody of this user listens under the name
};

struct Connection
{
    ConnectState state = ConnectState::Absent;
    net::UniqueSocket socket; // non-blocking; valid only when Connected
    bool tcp = false;
    bool connecting = false; // TCP connect still under way: wait until writable
    Rendezvous rendezvous; // TCP: the secrets to prove and expect
};

#if !defined(_WIN32)
// The peer of a Unix stream socket is this user.
bool peerIsSameUser(int fd);
// The peer of an accepted loopback TCP connection is a process of this user.
bool tcpPeerIsSameUser(net::Socket s);
Connection connectUnix(const std::string &folder, std::int32_t id);
#endif
// Starts a connection to the listener named in endpoint id's rendezvous file.
Connection connectTcp(const std::string &folder, std::int32_t id);
// Connects over the given transports, the Unix socket first.
Connection connectEndpoint(std::int32_t id, unsigned transports);

// Connects to the listener of a rendezvous file and runs the whole handshake, waiting
// at most timeoutMs: whether a live endpoint holds that file.
bool listenerProves(const Rendezvous &rendezvous, int timeoutMs);

} // namespace korvel::link
