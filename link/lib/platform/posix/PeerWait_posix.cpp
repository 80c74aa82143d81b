// SPDX-License-Identifier: MIT
// The POSIX part of PeerWait.h: two epoll sets per reader, one holding its peer (readable,
// level), the other the peer and every SentSocket of the process (writable, edge: one wake
// per frame taken).
#include "PeerWait.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <sys/epoll.h>
#include <unistd.h>
#include <vector>

namespace korvel::link {

namespace {

// The process's SentSockets and the readers' epoll sets, so each socket is in every set.
// Changed only when a connection is made or closed, or a reader's transport starts or
// stops; never on a frame's way.
class Registry
{
public:
    // Never destroyed: a client or server held by a static object may still give up its
    // sockets after the other statics are gone, at the program's exit.
    static Registry &instance()
    {
        static Registry *const registry = new Registry;
        return *registry;
    }

    void addSocket(int socket)
    {
        const std::lock_guard lock(m_mutex);
        m_sockets.push_back(socket);
        for (const int set : m_sets)
            watchSent(set, socket);
    }

    // Before the socket closes, so no set keeps a descriptor that may be reused.
    void removeSocket(int socket)
    {
        const std::lock_guard lock(m_mutex);
        m_sockets.erase(std::remove(m_sockets.begin(), m_sockets.end(), socket), m_sockets.end());
        for (const int set : m_sets)
            ::epoll_ctl(set, EPOLL_CTL_DEL, socket, nullptr);
    }

    void addSet(int set)
    {
        const std::lock_guard lock(m_mutex);
        m_sets.push_back(set);
        for (const int socket : m_sockets)
            watchSent(set, socket);
    }

    void removeSet(int set)
    {
        const std::lock_guard lock(m_mutex);
        m_sets.erase(std::remove(m_sets.begin(), m_sets.end(), set), m_sets.end());
    }

private:
    static void watchSent(int set, int socket)
    {
        epoll_event event {};
        event.events = EPOLLOUT | EPOLLET;
        event.data.fd = socket;
        ::epoll_ctl(set, EPOLL_CTL_ADD, socket, &event);
    }

    std::mutex m_mutex;
    std::vector<int> m_sockets;
    std::vector<int> m_sets;
};

} // namespace

void SentSocket::reset(net::UniqueSocket s)
{
    if (m_socket.valid())
        Registry::instance().removeSocket(m_socket.get());
    m_socket = std::move(s);
    if (m_socket.valid())
        Registry::instance().addSocket(m_socket.get());
}

PeerWait::PeerWait()
    : m_peerOnly(::epoll_create1(EPOLL_CLOEXEC))
    , m_withSent(::epoll_create1(EPOLL_CLOEXEC))
{
    if (m_withSent >= 0)
        Registry::instance().addSet(m_withSent);
}

PeerWait::~PeerWait()
{
    if (m_withSent >= 0) {
        Registry::instance().removeSet(m_withSent);
        ::close(m_withSent);
    }
    if (m_peerOnly >= 0)
        ::close(m_peerOnly);
}

bool PeerWait::valid() const
{
    return m_peerOnly >= 0 && m_withSent >= 0;
}

bool PeerWait::watch(net::Socket peer)
{
    if (!valid())
        return false;
    // A peer watched before leaves the sets as it closes (nothing else holds its socket);
    // one watched again is in them already.
    for (const int set : { m_peerOnly, m_withSent }) {
        epoll_event event {};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.fd = peer;
        if (::epoll_ctl(set, EPOLL_CTL_ADD, peer, &event) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool PeerWait::wait(int timeoutMs, bool hearTaken)
{
    epoll_event events[8];
    return ::epoll_wait(hearTaken ? m_withSent : m_peerOnly, events, 8, timeoutMs) > 0;
}

} // namespace korvel::link
