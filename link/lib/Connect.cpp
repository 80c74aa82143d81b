// SPDX-License-Identifier: MIT
#include "Connect.h"

#include <chrono>
#include <cstring>

#if !defined(_WIN32)
#include <cerrno>
#include <cstdio>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace korvel::link {

#if !defined(_WIN32)

// Asks the kernel for the credentials it recorded for the other end, so the answer does not depend
// on anything the peer sends. A failed query counts as a different user.
bool peerIsSameUser(int fd)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

bool tcpPeerIsSameUser(net::Socket s)
{
#if defined(__linux__)
    // The peer's end of the connection is the line whose local port is the peer's and
    // whose remote port is ours; its uid column names the owner.
    const unsigned ours = net::localPort(s);
    const unsigned theirs = net::peerPort(s);
    std::FILE *table = std::fopen("/proc/net/tcp", "re");
    // Port 0 never belongs to a live connection, so without both ports there is no line to look
    // for and the peer is treated as foreign.
    if (!table || ours == 0 || theirs == 0) {
        if (table)
            std::fclose(table);
        return false;
    }
    char line[512];
    bool same = false;
    while (std::fgets(line, sizeof line, table)) {
        unsigned slot = 0, localAddress = 0, localPort = 0, remoteAddress = 0, remotePort = 0, state = 0;
        unsigned long txQueue = 0, rxQueue = 0, when = 0, retransmits = 0;
        unsigned timerActive = 0, uid = 0;
        // All twelve fields must parse, which also skips the table's heading line. Ports are
        // hexadecimal there: 1F90 is read as 8080.
        if (std::sscanf(line, " %u: %8X:%4X %8X:%4X %2X %lX:%lX %X:%lX %lX %u", &slot, &localAddress, &localPort,
                &remoteAddress, &remotePort, &state, &txQueue, &rxQueue, &timerActive, &when, &retransmits, &uid)
            != 12)
            continue;
        // With our port 8080 and the peer's 50000, this picks the line with local 50000 and remote
        // 8080. Our own end is listed the other way round and does not match.
        if (localPort == theirs && remotePort == ours) {
            same = uid == ::getuid();
            break;
        }
    }
    std::fclose(table);
    return same;
#else
    (void)s;
    return true;
#endif
}

// The result starts as Absent and stays so on every failure but a full backlog, which lets
// connectEndpoint go on to TCP.
Connection connectUnix(const std::string &folder, std::int32_t id)
{
    Connection result;
    const std::string path = socketPath(folder, id);
    sockaddr_un address {};
    // The terminating null must fit too: with Linux's 108-byte sun_path the longest usable path is
    // 107 characters.
    if (path.size() >= sizeof address.sun_path)
        return result;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    net::UniqueSocket fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid())
        return result;
    // A Unix stream connect never waits for the listener: it is queued at once, or
    // refused with EAGAIN when the listener's backlog is full.
    int rc = 0;
    do
        rc = ::connect(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (errno == EAGAIN)
            result.state = ConnectState::Busy;
        return result;
    }
    // Checked before the socket is handed out, so no frame is written to another user's listener;
    // such a listener looks Absent.
    if (!peerIsSameUser(fd.get()))
        return result;
    result.state = ConnectState::Connected;
    result.socket = std::move(fd);
    return result;
}

#endif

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
#if !defined(_WIN32)
    if (transports & kUnixTransport) {
        Connection unix = connectUnix(folder, id);
        // Busy returns here as well: the listener exists, so the caller should retry it rather
        // than switch to TCP.
        if (unix.state != ConnectState::Absent)
            return unix;
    }
#endif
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
