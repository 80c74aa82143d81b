// SPDX-License-Identifier: MIT
// The Winsock part of Net.h.
#include "Net.h"

#include <bcrypt.h>
#include <windows.h>

#include <string>

namespace korvel::link::net {

// Wraps Winsock for the link's transport. A NetworkUse must live as long as the other calls are in
// use, since it starts and stops Winsock. tcpSocket and acceptPeer set their sockets to
// non-blocking, so a send or receive may move less than asked or return -1; lastError, read on the
// same thread before another Winsock call, then gives the code that wouldBlock, interrupted and
// tooManyFiles sort. Waker is a UDP socket connected to itself: a byte sent to it makes it
// readable.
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
    // System messages end in a full stop and a line break: "Access is denied.\r\n" becomes "Access
    // is denied".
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
    // A socket that cannot be made non-blocking is given up, so the caller gets a non-blocking one
    // or an invalid one.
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
    // accept takes no flag against inheritance, so it is cleared afterwards; otherwise a child
    // process could hold the connection open.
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
    // send takes an int length, so a larger size is cut to 1 GiB: of 3 GiB, one call sends at most
    // the first, and the caller goes on from the returned count.
    const int chunk = size > 0x40000000u ? 0x40000000 : int(size);
    return ::send(s, data, chunk, 0);
}
long sendPieces(Socket s, const Piece *pieces, std::size_t count)
{
    // Frames are at most 16 MiB: each piece fits a WSABUF's length.
    WSABUF buffers[kMaxPieces];
    // Pieces past kMaxPieces are not sent, and the returned count leaves them out.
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
    // Binding to port 0 lets the system pick a free port; getsockname reads it back so the socket
    // can connect to itself.
    if (!s.valid() || ::bind(s.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(s.get(), reinterpret_cast<sockaddr *>(&address), &length) != 0
        || ::connect(s.get(), reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || !setNonBlocking(s.get()))
        return;
    m_handle = std::move(s);
}
void Waker::wake()
{
    const char one = 1;
    ::send(m_handle.get(), &one, 1, 0);
}
void Waker::drain()
{
    char buffer[64];
    // Takes out every queued byte, so several wakes count as one. The loop ends because the socket
    // is non-blocking.
    while (::recv(m_handle.get(), buffer, sizeof buffer, 0) > 0) { }
}

} // namespace korvel::link::net
