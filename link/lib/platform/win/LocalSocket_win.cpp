// SPDX-License-Identifier: MIT
// The Windows part of LocalSocket.h: the link has no socket files here, so every call
// finds nothing and only the loopback TCP transport runs.
#include "LocalSocket.h"

namespace korvel::link::local {

bool available()
{
    return false;
}

std::string socketPath(const std::string &, std::int32_t)
{
    return {};
}

net::UniqueSocket listenAt(const std::string &, int, std::string &error, bool &inUse)
{
    inUse = false;
    error = "this system has no socket files for the link";
    return {};
}

ConnectState connectTo(const std::string &, net::UniqueSocket &)
{
    return ConnectState::Absent;
}

void removeFile(const std::string &) { }

bool peerIsSameUser(net::Socket)
{
    return false;
}

// Windows names no owner of a loopback connection's far end: the handshake's secret,
// readable only from this user's private folder, is the check.
bool tcpPeerIsSameUser(net::Socket)
{
    return true;
}

} // namespace korvel::link::local
