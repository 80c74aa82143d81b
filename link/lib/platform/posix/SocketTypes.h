// SPDX-License-Identifier: MIT
#pragma once

// The socket handle and poll entry of POSIX, for Net.h.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace korvel::link::net {

using Socket = int;
using PollFd = pollfd;
inline constexpr Socket kInvalidSocket = -1;

} // namespace korvel::link::net
