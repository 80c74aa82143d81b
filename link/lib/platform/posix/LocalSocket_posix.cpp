// SPDX-License-Identifier: MIT
// The POSIX part of LocalSocket.h: socket files, and the kernel's word on a peer's owner.
#include "LocalSocket.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/un.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#endif

namespace korvel::link::local {

namespace {

bool addressOf(const std::string &path, sockaddr_un &address)
{
    if (path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

bool available()
{
    return true;
}

std::string socketPath(const std::string &folder, std::int32_t id)
{
    return folder + "/" + std::to_string(id) + ".sock";
}

net::UniqueSocket listenAt(const std::string &path, int backlog, std::string &error, bool &inUse)
{
    inUse = false;
    sockaddr_un address {};
    if (!addressOf(path, address)) {
        error = "the socket path " + path + " is too long";
        return {};
    }
    net::UniqueSocket fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid()) {
        error = std::strerror(errno);
        return {};
    }
    if (::bind(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        inUse = errno == EADDRINUSE;
        error = "cannot bind " + path + ": " + std::strerror(errno);
        return {};
    }
    if (::listen(fd.get(), backlog) != 0) {
        error = std::strerror(errno);
        ::unlink(path.c_str());
        return {};
    }
    return fd;
}

ConnectState connectTo(const std::string &path, net::UniqueSocket &socket)
{
    sockaddr_un address {};
    if (!addressOf(path, address))
        return ConnectState::Absent;
    net::UniqueSocket fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid())
        return ConnectState::Absent;
    // A Unix stream connect never waits for the listener: it is queued at once, or
    // refused with EAGAIN when the listener's backlog is full.
    int rc = 0;
    do
        rc = ::connect(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address);
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return errno == EAGAIN ? ConnectState::Busy : ConnectState::Absent;
    socket = std::move(fd);
    return ConnectState::Connected;
}

void removeFile(const std::string &path)
{
    ::unlink(path.c_str());
}

bool peerIsSameUser(net::Socket fd)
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

} // namespace korvel::link::local
