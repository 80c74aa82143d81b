// SPDX-License-Identifier: MIT
#include "UnixSocket.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <unistd.h>

namespace korvel::link {

std::string endpointName(std::int32_t id)
{
    return "korvel-link/" + std::to_string(::getuid()) + "/" + std::to_string(id);
}

EndpointAddress endpointAddress(std::int32_t id)
{
    EndpointAddress result;
    const std::string name = endpointName(id);
    result.address.sun_family = AF_UNIX;
    result.address.sun_path[0] = '\0';
    std::memcpy(result.address.sun_path + 1, name.data(), name.size());
    result.length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return result;
}

void UniqueFd::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

bool peerIsSameUser(int fd)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

Connection connectToEndpoint(std::int32_t id)
{
    Connection result;
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid())
        return result;
    const EndpointAddress target = endpointAddress(id);
    // A Unix stream connect never waits for the listener: it is queued at once, or
    // refused with EAGAIN when the listener's backlog is full.
    int rc = 0;
    do
        rc = ::connect(fd.get(), reinterpret_cast<const sockaddr *>(&target.address), target.length);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (errno == EAGAIN)
            result.state = ConnectState::Busy;
        return result;
    }
    // The listener's credentials are known as soon as the connection is queued.
    if (!peerIsSameUser(fd.get()))
        return result;
    result.state = ConnectState::Connected;
    result.fd = std::move(fd);
    return result;
}

} // namespace korvel::link
