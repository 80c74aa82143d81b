// SPDX-License-Identifier: MIT
#pragma once

// A reader's wait for its one streaming peer, which also wakes when a peer takes a frame
// that one of this process's clients sent.
//
// Why: a frame this process sends is usually answered within microseconds of the peer
// taking it. A reader that sleeps until the answer arrives pays the whole wake-up then (on
// a virtual machine, several microseconds of an idle processor coming back); one woken as
// the peer takes the frame is already waking when the answer comes, as a reader of a
// single two-way socket is. The system says when a frame was taken: the socket it went out
// on becomes writable again, once per take (an edge).
//
// Each system's part lives in platform/{posix,win}/PeerWait_*.cpp. Where the system has no
// such wait (Windows), valid() is false and readers poll all their sockets instead.

#include "Net.h"

namespace korvel::link {

// A client's connection: while it is held, a frame its peer takes from it wakes every
// PeerWait of the process. Given up (and closed) when reset or destroyed.
class SentSocket
{
public:
    SentSocket() = default;
    ~SentSocket() { reset(); }
    SentSocket(SentSocket &&other) noexcept
        : m_socket(std::move(other.m_socket))
    { }
    SentSocket &operator=(SentSocket &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_socket = std::move(other.m_socket);
        }
        return *this;
    }
    SentSocket(const SentSocket &) = delete;
    SentSocket &operator=(const SentSocket &) = delete;

    // Holds s (a connected stream socket), giving up what was held before.
    void reset(net::UniqueSocket s = {});
    net::Socket get() const { return m_socket.get(); }
    bool valid() const { return m_socket.valid(); }

private:
    net::UniqueSocket m_socket;
};

// One reader's wait: for the peer it watches to have bytes (or to end), and, when asked,
// for any SentSocket of the process to have had a frame taken.
class PeerWait
{
public:
    PeerWait();
    ~PeerWait();
    PeerWait(const PeerWait &) = delete;
    PeerWait &operator=(const PeerWait &) = delete;

    bool valid() const;
    // Watches peer too (a non-blocking connected stream socket that nothing else holds,
    // so it leaves the set when it closes); false when it cannot.
    bool watch(net::Socket peer);
    // Waits at most timeoutMs; true when the peer may have bytes or (with hearTaken) a
    // frame was taken, false when the time passed (or the wait failed). The peer is then
    // read without blocking: an answer may not have come yet.
    bool wait(int timeoutMs, bool hearTaken);

private:
    int m_peerOnly = -1; // the peer
    int m_withSent = -1; // the peer and the SentSockets
};

} // namespace korvel::link
