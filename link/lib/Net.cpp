// SPDX-License-Identifier: MIT
#include "Net.h"

#include <cstring>
#include <mutex>

#if defined(_WIN32)
#include <bcrypt.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/eventfd.h>
#endif
#endif

namespace korvel::link::net {

#if defined(_WIN32)
NetworkUse::NetworkUse()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
}
NetworkUse::~NetworkUse()
{
    WSACleanup();
}
void closeSocket(Socket s)
{
    ::closesocket(s);
}
int lastError()
{
    return WSAGetLastError();
}
bool wouldBlock(int error)
{
    return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS;
}
bool interrupted(int error)
{
    return error == WSAEINTR;
}
bool tooManyFiles(int error)
{
    return error == WSAEMFILE || error == WSAENOBUFS;
}
std::string errorText(int error)
{
    char text[256] = {};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(error), 0,
        text, sizeof text, nullptr);
    std::string result(text, n);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == '.'))
        result.pop_back();
    return result.empty() ? "error " + std::to_string(error) : result;
}
bool setNonBlocking(Socket s)
{
    u_long on = 1;
    return ::ioctlsocket(s, FIONBIO, &on) == 0;
}
UniqueSocket tcpSocket()
{
    UniqueSocket s(::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT));
    if (s.valid() && !setNonBlocking(s.get()))
        s.reset();
    if (s.valid()) {
        BOOL on = TRUE;
        ::setsockopt(s.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&on), sizeof on);
    }
    return s;
}
Socket acceptPeer(Socket listener)
{
    Socket s = ::accept(listener, nullptr, nullptr);
    if (s != INVALID_SOCKET) {
        ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
        setNonBlocking(s);
        BOOL on = TRUE;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&on), sizeof on);
    }
    return s;
}
long sendSome(Socket s, const char *data, std::size_t size)
{
    const int chunk = size > 0x40000000u ? 0x40000000 : int(size);
    return ::send(s, data, chunk, 0);
}
long sendPieces(Socket s, const Piece *pieces, std::size_t count)
{
    // Frames are at most 16 MiB: each piece fits a WSABUF's length.
    WSABUF buffers[kMaxPieces];
    count = count > kMaxPieces ? kMaxPieces : count;
    for (std::size_t i = 0; i < count; ++i) {
        buffers[i].buf = const_cast<char *>(pieces[i].data);
        buffers[i].len = ULONG(pieces[i].size);
    }
    DWORD sent = 0;
    if (::WSASend(s, buffers, DWORD(count), &sent, 0, nullptr, nullptr) != 0)
        return -1;
    return long(sent);
}
long receiveSome(Socket s, char *data, std::size_t size)
{
    const int chunk = size > 0x40000000u ? 0x40000000 : int(size);
    return ::recv(s, data, chunk, 0);
}
int pollSockets(PollFd *fds, std::size_t count, int timeoutMs)
{
    return ::WSAPoll(fds, ULONG(count), timeoutMs);
}
bool randomBytes(void *buffer, std::size_t size)
{
    return BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer), ULONG(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}
void raiseFileLimit() { }

Waker::Waker()
{
    UniqueSocket s(::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (!s.valid() || ::bind(s.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(s.get(), reinterpret_cast<sockaddr *>(&address), &length) != 0
        || ::connect(s.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || !setNonBlocking(s.get()))
        return;
    m_socket = std::move(s);
}
Waker::~Waker() = default;
bool Waker::valid() const
{
    return m_socket.valid();
}
Socket Waker::pollHandle() const
{
    return m_socket.get();
}
void Waker::wake()
{
    const char one = 1;
    ::send(m_socket.get(), &one, 1, 0);
}
void Waker::drain()
{
    char buffer[64];
    while (::recv(m_socket.get(), buffer, sizeof buffer, 0) > 0) { }
}
#else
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
    : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{ }
Waker::~Waker()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
bool Waker::valid() const
{
    return m_fd >= 0;
}
Socket Waker::pollHandle() const
{
    return m_fd;
}
void Waker::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(m_fd, &one, sizeof one);
}
void Waker::drain()
{
    std::uint64_t counter = 0;
    [[maybe_unused]] const ssize_t ignored = ::read(m_fd, &counter, sizeof counter);
}
#endif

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

} // namespace korvel::link::net
