// SPDX-License-Identifier: MIT
#include "Connect.h"

#include <chrono>
#include <cstring>

#if !defined(_WIN32)
#include <cerrno>
#include <cstdio>
#include <optional>
#include <sys/un.h>
#include <unistd.h>
#endif
#if defined(__linux__)
#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#endif

namespace korvel::link {

#if !defined(_WIN32)

bool peerIsSameUser(int fd)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

#if defined(__linux__)
namespace {

// What the kernel said of a socket asked for by its addresses.
enum class Lookup
{
    Unavailable, // no socket diagnostics here: ask the table instead
    Found,
    Missing, // no such socket: the peer is gone
};

// The owner of the peer's end of a loopback connection, asked of the kernel by its exact
// addresses (sock_diag): one lookup, whatever the number of sockets on the system.
Lookup peerOwnerByDiag(const sockaddr_in &ours, const sockaddr_in &theirs, unsigned &owner)
{
    net::UniqueSocket netlink(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (!netlink.valid())
        return Lookup::Unavailable;
    struct
    {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message {};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u;
    // The peer's socket: its source is the peer's address, its destination ours.
    message.request.id.idiag_sport = theirs.sin_port;
    message.request.id.idiag_dport = ours.sin_port;
    message.request.id.idiag_src[0] = theirs.sin_addr.s_addr;
    message.request.id.idiag_dst[0] = ours.sin_addr.s_addr;
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(netlink.get(), &message, sizeof message, 0, reinterpret_cast<const sockaddr *>(&kernel), sizeof kernel)
        != ssize_t(sizeof message))
        return Lookup::Unavailable;
    // The answer is one message; the wait is bounded, though the kernel answers at once.
    pollfd ready { netlink.get(), POLLIN, 0 };
    if (::poll(&ready, 1, 1000) <= 0)
        return Lookup::Unavailable;
    alignas(nlmsghdr) char buffer[8192];
    const ssize_t got = ::recv(netlink.get(), buffer, sizeof buffer, 0);
    const auto *answer = reinterpret_cast<const nlmsghdr *>(buffer);
    if (got <= 0 || !NLMSG_OK(answer, std::size_t(got)))
        return Lookup::Unavailable;
    if (answer->nlmsg_type == NLMSG_ERROR && answer->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr))) {
        // Without the diagnostics module the request is not understood at all.
        const int error = -static_cast<const nlmsgerr *>(NLMSG_DATA(answer))->error;
        return error == ENOENT ? Lookup::Missing : Lookup::Unavailable;
    }
    if (answer->nlmsg_type != SOCK_DIAG_BY_FAMILY || answer->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
        return Lookup::Unavailable;
    owner = static_cast<const inet_diag_msg *>(NLMSG_DATA(answer))->idiag_uid;
    return Lookup::Found;
}

// The same from the kernel's table of TCP sockets: a slow walk over every socket.
std::optional<unsigned> peerOwnerByTable(unsigned ours, unsigned theirs)
{
    std::FILE *table = std::fopen("/proc/net/tcp", "re");
    if (!table)
        return std::nullopt;
    char line[512];
    std::optional<unsigned> owner;
    while (std::fgets(line, sizeof line, table)) {
        unsigned slot = 0, localAddress = 0, localPort = 0, remoteAddress = 0, remotePort = 0, state = 0;
        unsigned long txQueue = 0, rxQueue = 0, when = 0, retransmits = 0;
        unsigned timerActive = 0, uid = 0;
        if (std::sscanf(line, " %u: %8X:%4X %8X:%4X %2X %lX:%lX %X:%lX %lX %u", &slot, &localAddress, &localPort,
                &remoteAddress, &remotePort, &state, &txQueue, &rxQueue, &timerActive, &when, &retransmits, &uid)
            != 12)
            continue;
        if (localPort == theirs && remotePort == ours) {
            owner = uid;
            break;
        }
    }
    std::fclose(table);
    return owner;
}

} // namespace
#endif

bool tcpPeerIsSameUser(net::Socket s)
{
#if defined(__linux__)
    // The peer's end of the connection is the socket whose source is the peer's address
    // and whose destination is ours; the kernel names its owner.
    sockaddr_in ours {}, theirs {};
    socklen_t oursLength = sizeof ours, theirsLength = sizeof theirs;
    if (::getsockname(s, reinterpret_cast<sockaddr *>(&ours), &oursLength) != 0
        || ::getpeername(s, reinterpret_cast<sockaddr *>(&theirs), &theirsLength) != 0 || ours.sin_family != AF_INET
        || theirs.sin_family != AF_INET)
        return false;
    unsigned owner = 0;
    switch (peerOwnerByDiag(ours, theirs, owner)) {
    case Lookup::Found: return owner == ::getuid();
    case Lookup::Missing: return false;
    case Lookup::Unavailable: break;
    }
    const std::optional<unsigned> listed = peerOwnerByTable(ntohs(ours.sin_port), ntohs(theirs.sin_port));
    return listed && *listed == ::getuid();
#else
    (void)s;
    return true;
#endif
}

Connection connectUnix(const std::string &folder, std::int32_t id)
{
    Connection result;
    const std::string path = socketPath(folder, id);
    sockaddr_un address {};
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
    if (!peerIsSameUser(fd.get()))
        return result;
    result.state = ConnectState::Connected;
    result.socket = std::move(fd);
    return result;
}

#endif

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

int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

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
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    net::UniqueSocket s = net::tcpSocket();
    bool completed = false;
    if (!s.valid() || !net::tcpConnectStart(s.get(), rendezvous.port, completed))
        return false;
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
    return net::constantTimeEqual(answer, expected.data(), kHandshakeSize);
}

} // namespace korvel::link
