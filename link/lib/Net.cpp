// SPDX-License-Identifier: MIT
// The parts of Net.h that both systems' socket calls share.
#include "Net.h"

namespace korvel::link::net {

UniqueSocket tcpListen(std::uint16_t &port, std::string &error)
{
    UniqueSocket s = tcpSocket();
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (!s.valid() || ::bind(s.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(s.get(), 128) != 0
        || ::getsockname(s.get(), reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        error = errorText(lastError());
        return {};
    }
    port = ntohs(address.sin_port);
    return s;
}

bool tcpConnectStart(Socket s, std::uint16_t port, bool &completed)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    for (;;) {
        if (::connect(s, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            completed = true;
            return true;
        }
        const int error = lastError();
        if (interrupted(error))
            continue;
        completed = false;
        return wouldBlock(error);
    }
}

int pendingConnectError(Socket s)
{
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&error), &length) != 0)
        return lastError();
    return error;
}

namespace {
std::uint16_t portOf(Socket s, bool peer)
{
    sockaddr_in address {};
    socklen_t length = sizeof address;
    const int rc = peer ? ::getpeername(s, reinterpret_cast<sockaddr *>(&address), &length)
                        : ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length);
    return rc == 0 && address.sin_family == AF_INET ? ntohs(address.sin_port) : 0;
}
} // namespace

std::uint16_t localPort(Socket s)
{
    return portOf(s, false);
}
std::uint16_t peerPort(Socket s)
{
    return portOf(s, true);
}

bool constantTimeEqual(const void *a, const void *b, std::size_t size)
{
    const auto *x = static_cast<const volatile unsigned char *>(a);
    const auto *y = static_cast<const volatile unsigned char *>(b);
    unsigned char difference = 0;
    for (std::size_t i = 0; i < size; ++i)
        difference |= x[i] ^ y[i];
    return difference == 0;
}

// The waker's handle is each system's own (Net_posix.cpp, Net_win.cpp); the rest is shared.
Waker::~Waker() = default;
bool Waker::valid() const
{
    return m_handle.valid();
}
Socket Waker::pollHandle() const
{
    return m_handle.get();
}

} // namespace korvel::link::net
