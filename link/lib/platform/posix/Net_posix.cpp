// SPDX-License-Identifier: MIT
// The POSIX part of Net.h.
#include "Net.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <unistd.h>

namespace korvel::link::net {

NetworkUse::NetworkUse() = default;
NetworkUse::~NetworkUse() = default;
void closeSocket(Socket s)
{
    ::close(s);
}
int lastError()
{
    return errno;
}
bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS;
}
bool interrupted(int error)
{
    return error == EINTR;
}
bool tooManyFiles(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}
std::string errorText(int error)
{
    return std::strerror(error);
}
bool setNonBlocking(Socket s)
{
    const int flags = ::fcntl(s, F_GETFL);
    return flags >= 0 && ::fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}
UniqueSocket tcpSocket()
{
    UniqueSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (s.valid()) {
        int on = 1;
        ::setsockopt(s.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return s;
}
Socket acceptPeer(Socket listener)
{
    for (;;) {
        const Socket s = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (s >= 0 || (errno != EINTR && errno != ECONNABORTED))
            return s;
    }
}
long sendSome(Socket s, const char *data, std::size_t size)
{
    return long(::send(s, data, size, MSG_NOSIGNAL | MSG_DONTWAIT));
}
long sendPieces(Socket s, const Piece *pieces, std::size_t count)
{
    iovec vectors[kMaxPieces];
    count = count > kMaxPieces ? kMaxPieces : count;
    for (std::size_t i = 0; i < count; ++i)
        vectors[i] = { const_cast<char *>(pieces[i].data), pieces[i].size };
    msghdr message {};
    message.msg_iov = vectors;
    message.msg_iovlen = count;
    return long(::sendmsg(s, &message, MSG_NOSIGNAL | MSG_DONTWAIT));
}
long receiveSome(Socket s, char *data, std::size_t size)
{
    return long(::recv(s, data, size, MSG_DONTWAIT));
}
int pollSockets(PollFd *fds, std::size_t count, int timeoutMs)
{
    return ::poll(fds, nfds_t(count), timeoutMs);
}
bool randomBytes(void *buffer, std::size_t size)
{
    auto *bytes = static_cast<unsigned char *>(buffer);
    while (size > 0) {
        const ssize_t got = ::getrandom(bytes, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += got;
        size -= std::size_t(got);
    }
    return true;
}
void raiseFileLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        rlimit limit {};
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
    });
}

Waker::Waker()
    : m_handle(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{ }
void Waker::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(m_handle.get(), &one, sizeof one);
}
void Waker::drain()
{
    std::uint64_t counter = 0;
    [[maybe_unused]] const ssize_t ignored = ::read(m_handle.get(), &counter, sizeof counter);
}

} // namespace korvel::link::net
