// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace korvel::link {

// Name of endpoint id in the abstract socket namespace (without the leading NUL):
// "korvel-link/<real uid>/<id>".
std::string endpointName(std::int32_t id);

struct EndpointAddress
{
    sockaddr_un address {};
    socklen_t length = 0; // the leading NUL plus the name, no trailing NUL
};

EndpointAddress endpointAddress(std::int32_t id);

// Owns one file descriptor.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd)
        : m_fd(fd)
    { }
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd &&other) noexcept
        : m_fd(other.release())
    { }
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// Anyone can take a name in the abstract namespace, so both sides check who the peer is.
bool peerIsSameUser(int fd);

enum class ConnectState
{
    Connected, // a connection to a listener of this user (possibly not yet accepted)
    Busy, // the listener's backlog is full: it runs but does not accept for now
    Absent // nobody listens under the name, or the listener belongs to another user
};

struct Connection
{
    ConnectState state = ConnectState::Absent;
    UniqueFd fd; // non-blocking; valid only when Connected
};

// One non-blocking connect to endpoint id; never waits.
Connection connectToEndpoint(std::int32_t id);

} // namespace korvel::link
