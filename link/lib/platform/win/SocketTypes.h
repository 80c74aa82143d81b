// SPDX-License-Identifier: MIT
#pragma once

// The socket handle and poll entry of Winsock, for Net.h.

#include <winsock2.h>
#include <ws2tcpip.h>

namespace korvel::link::net {

using Socket = SOCKET;
using PollFd = WSAPOLLFD;
inline const Socket kInvalidSocket = INVALID_SOCKET;

} // namespace korvel::link::net
