// SPDX-License-Identifier: MIT
#include "Connect.h"

#include <chrono>
#include <cstring>

namespace korvel::link {

Connection connectUnix(const std::string &folder, std::int32_t id)
{
    Connection result;
    if (!local::available())
        return result;
    net::UniqueSocket socket;
    const ConnectState state = local::connectTo(local::socketPath(folder, id), socket);
    if (state == ConnectState::Connected && !local::peerIsSameUser(socket.get()))
        return result;
    result.state = state;
    result.socket = std::move(socket);
    return result;
}

// Connected here means only that the connect was started. The caller still has to wait while
// connecting is set, then run the handshake with the returned rendezvous. Busy is never reported.
Connection connectTcp(const std::string &folder, std::int32_t id)
{
    Connection result;
    const auto rendezvous = readRendezvous(rendezvousPath(folder, id));
    if (!rendezvous)
        return result;
    net::UniqueSocket s = net::tcpSocket();
    bool completed = false;
    if (!s.valid() || !net::tcpConnectStart(s.get(), rendezvous->port, completed))
        return result;
    result.state = ConnectState::Connected;
    result.socket = std::move(s);
    result.tcp = true;
    result.connecting = !completed;
    result.rendezvous = *rendezvous;
    return result;
}

Connection connectEndpoint(std::int32_t id, unsigned transports)
{
    std::string error;
    const std::string folder = runtimeFolder(error);
    if (folder.empty())
        return {};
    if (transports & kUnixTransport) {
        Connection unix = connectUnix(folder, id);
        if (unix.state != ConnectState::Absent)
            return unix;
    }
    if (transports & kTcpTransport)
        return connectTcp(folder, id);
    return {};
}

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero because a negative poll timeout would wait forever. Part milliseconds are cut
// off, so 0.9 ms left becomes a poll that does not wait.
int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// An interrupted poll starts again with only the time still left. True can also mean an error or
// hang-up on the socket, so callers check the operation that follows.
bool waitFor(net::Socket s, short events, Clock::time_point deadline)
{
    net::PollFd fd {};
    fd.fd = s;
    fd.events = events;
    for (;;) {
        const int n = net::pollSockets(&fd, 1, remainingMs(deadline));
        if (n > 0)
            return true;
        if (n == 0 || !net::interrupted(net::lastError()))
            return false;
    }
}

} // namespace

bool listenerProves(const Rendezvous &rendezvous, int timeoutMs)
{
    // One deadline spans connecting, sending and receiving: of 500 ms, a connect that takes 200
    // leaves 300 for the rest.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    net::UniqueSocket s = net::tcpSocket();
    bool completed = false;
    if (!s.valid() || !net::tcpConnectStart(s.get(), rendezvous.port, completed))
        return false;
    // A failed connect also makes the socket writable, so the pending error decides whether it
    // succeeded.
    if (!completed && (!waitFor(s.get(), POLLOUT, deadline) || net::pendingConnectError(s.get()) != 0))
        return false;
    const std::string hello = handshakeBytes(rendezvous.clientProof);
    std::size_t sent = 0;
    while (sent < hello.size()) {
        const long n = net::sendSome(s.get(), hello.data() + sent, hello.size() - sent);
        if (n > 0)
            sent += std::size_t(n);
        else if (n < 0 && net::wouldBlock(net::lastError()) && waitFor(s.get(), POLLOUT, deadline))
            continue;
        else
            return false;
    }
    char answer[kHandshakeSize];
    std::size_t got = 0;
    // The answer may arrive in pieces. End of stream gives 0 and fails, so a listener that closes
    // early has proved nothing.
    while (got < sizeof answer) {
        const long n = net::receiveSome(s.get(), answer + got, sizeof answer - got);
        if (n > 0)
            got += std::size_t(n);
        else if (n < 0 && net::wouldBlock(net::lastError()) && waitFor(s.get(), POLLIN, deadline))
            continue;
        else
            return false;
    }
    const std::string expected = handshakeBytes(rendezvous.serverProof);
    // The comparison's duration does not reveal how many leading bytes of a wrong proof were
    // right.
    return net::constantTimeEqual(answer, expected.data(), kHandshakeSize);
}

} // namespace korvel::link
