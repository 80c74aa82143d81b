// SPDX-License-Identifier: MIT
#pragma once

// The link's socket files (Unix stream sockets in the private runtime folder) and what the
// system says of a peer's owner: one interface, with POSIX's part in
// platform/posix/LocalSocket_posix.cpp. Windows has no socket files for the link; there
// available() is false and only the loopback TCP transport runs.

#include "Net.h"

#include <cstdint>
#include <string>

namespace korvel::link {

// What a connect to an endpoint found.
enum class ConnectState
{
    Connected, // a connection (TCP: possibly still being made; the handshake is to come)
    Busy, // the listener runs but does not accept for now
    Absent // nobody of this user listens under the name
};

namespace local {

// Whether this system serves the link over socket files at all.
bool available();
std::string socketPath(const std::string &folder, std::int32_t id);
// Binds and listens on the socket file, non-blocking; inUse when a file is already there.
net::UniqueSocket listenAt(const std::string &path, int backlog, std::string &error, bool &inUse);
// Connects to the socket file without waiting: Connected with the socket, Busy when the
// listener's backlog is full, Absent when nobody listens there.
ConnectState connectTo(const std::string &path, net::UniqueSocket &socket);
void removeFile(const std::string &path);
// The peer of a socket-file connection is this user.
bool peerIsSameUser(net::Socket s);
// The peer of an accepted loopback TCP connection is a process of this user, where the
// system can tell; true where it cannot, as the handshake's secret is then the check.
bool tcpPeerIsSameUser(net::Socket s);

} // namespace local
} // namespace korvel::link
