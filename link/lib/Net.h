// SPDX-License-Identifier: MIT
#pragma once

// Sockets, polling, randomness and process limits: one interface, with each system's
// part in platform/posix/Net_posix.cpp and platform/win/Net_win.cpp. The build puts the
// system's own platform folder on the include path, which gives SocketTypes.h (Socket,
// PollFd, kInvalidSocket and the system's socket headers).

#include "SocketTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvel::link::net {

// Starts the socket layer (Winsock) for as long as the returned count is held; a no-op
// on POSIX. Safe to call from any thread, many times.
class NetworkUse
{
public:
    NetworkUse();
    ~NetworkUse();
    NetworkUse(const NetworkUse &) = delete;
    NetworkUse &operator=(const NetworkUse &) = delete;
};

void closeSocket(Socket s);

// Owns one socket.
class UniqueSocket
{
public:
    UniqueSocket() = default;
    explicit UniqueSocket(Socket s)
        : m_socket(s)
    { }
    ~UniqueSocket() { reset(); }
    UniqueSocket(UniqueSocket &&other) noexcept
        : m_socket(other.release())
    { }
    UniqueSocket &operator=(UniqueSocket &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueSocket(const UniqueSocket &) = delete;
    UniqueSocket &operator=(const UniqueSocket &) = delete;

    Socket get() const { return m_socket; }
    bool valid() const { return m_socket != kInvalidSocket; }
    Socket release()
    {
        const Socket s = m_socket;
        m_socket = kInvalidSocket;
        return s;
    }
    void reset(Socket s = kInvalidSocket)
    {
        if (m_socket != kInvalidSocket)
            closeSocket(m_socket);
        m_socket = s;
    }

private:
    Socket m_socket = kInvalidSocket;
};

// The last socket error of this thread (errno or WSAGetLastError).
int lastError();
bool wouldBlock(int error);
bool interrupted(int error);
bool tooManyFiles(int error);
std::string errorText(int error);

bool setNonBlocking(Socket s);
// A stream socket on 127.0.0.1, non-blocking, not inherited by child processes.
UniqueSocket tcpSocket();
// Listens on 127.0.0.1 on a port the system picks; gives the port.
UniqueSocket tcpListen(std::uint16_t &port, std::string &error);
// Starts a non-blocking connect to 127.0.0.1:port. True when it completed or is under way.
bool tcpConnectStart(Socket s, std::uint16_t port, bool &completed);
// The result of a connect that was under way once the socket is writable.
int pendingConnectError(Socket s);
// Accepts one peer, non-blocking; kInvalidSocket with lastError() set when none.
Socket acceptPeer(Socket listener);
// The local or the peer's TCP port of a connected socket; 0 when unknown.
std::uint16_t localPort(Socket s);
std::uint16_t peerPort(Socket s);

// Writes or reads what the socket takes now; -1 with lastError() on failure, 0 from
// receiveSome at the end of the stream.
long sendSome(Socket s, const char *data, std::size_t size);
long receiveSome(Socket s, char *data, std::size_t size);
// Writes pieces as one, in one call, as much as the socket takes now.
struct Piece
{
    const char *data;
    std::size_t size;
};
inline constexpr std::size_t kMaxPieces = 64;
long sendPieces(Socket s, const Piece *pieces, std::size_t count);

int pollSockets(PollFd *fds, std::size_t count, int timeoutMs);

// Fills the buffer from the operating system's random source; false when it cannot.
bool randomBytes(void *buffer, std::size_t size);

// Compares in time that does not depend on where the bytes differ.
bool constantTimeEqual(const void *a, const void *b, std::size_t size);

// Raises this process's soft limit on open files to its hard limit (POSIX), once.
void raiseFileLimit();

// Wakes a thread that sleeps in pollSockets: its socket becomes readable after wake().
class Waker
{
public:
    Waker();
    ~Waker();
    Waker(const Waker &) = delete;
    Waker &operator=(const Waker &) = delete;

    bool valid() const;
    Socket pollHandle() const;
    void wake();
    void drain();

private:
    // POSIX: an eventfd; Windows: a loopback UDP socket connected to itself.
    UniqueSocket m_handle;
};

} // namespace korvel::link::net
