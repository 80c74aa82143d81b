// SPDX-License-Identifier: MIT
// The receiving side of the link: accepts and serves every peer of an endpoint, over its
// socket file (where the system has them) and its loopback TCP listener.
//
// The sockets are served by whoever holds the serving role: the endpoint's own thread, or a
// reader that waits for a message, which then reads the sockets itself, so a message reaches
// it with one wake-up, as over a raw socket. A reader that comes back within a short grace
// keeps the role without any hand-over; only after the grace does the endpoint's thread take
// it back, and a reader that wants it from that thread asks once by its waker.
#include "AnswerSpin.h"
#include "Burst.h"
#include "Connect.h"
#include "Frame.h"
#include "FrameIntake.h"
#include "LocalSocket.h"
#include "Net.h"
#include "PeerWait.h"
#include "Process.h"
#include "Rendezvous.h"
#include "Transport.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace korvel::link {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kListenBacklog = 128;
constexpr std::size_t kReadChunk = 64 * 1024;
// Bytes read from one peer per loop turn, so one busy peer cannot starve the others.
constexpr std::size_t kReadBudgetPerTurn = 1024 * 1024;
// Peers served at once; beyond it, the oldest peer that never sent a whole frame makes
// room, or the newcomer is turned away.
constexpr std::size_t kMaxPeers = 512;
constexpr int kAcceptsPerTurn = 64;
// A TCP peer proves the secret within this time of being accepted.
constexpr std::chrono::milliseconds kHandshakeTime { 2000 };
// A peer that sends no whole frame within this time of connecting, or stalls this long
// in the middle of one, is closed.
constexpr std::chrono::milliseconds kIdleTime { 5000 };
// How long accepting pauses when the process or the system is out of file descriptors.
constexpr std::chrono::milliseconds kAcceptPause { 100 };
// Sync replies a peer leaves unread before it is dropped.
constexpr std::size_t kMaxUnsentReplies = 64 * 1024;
// How long the sockets may go unserved after a reader gave the role back, before the
// endpoint's thread serves them again: a reader that waits again within it needs no
// hand-over, and a sync reply or an accept waits at most this long.
constexpr std::chrono::microseconds kReaderGrace { 2000 };
// A reader whose only peer streams messages waits for that peer alone (and for a frame of
// this process's clients being taken, as its answer usually follows), for at most this long
// at a time. A call that changes the listeners or the peers waits at most this long for
// such a reader to let go.
constexpr int kStreamWaitMs = 1;
// While a reader receives straight from its peer, the listeners and the waker are looked
// at with a poll at least this often.
constexpr std::chrono::microseconds kLookAround { 1000 };

// Who serves the sockets.
enum class Holder
{
    None,
    Loop, // the endpoint's thread
    Reader, // a thread that waits for a message
    Task, // a call that changes the listeners or the peers
};

class SocketServerTransport final : public ServerTransport
{
public:
    SocketServerTransport(ServerHooks hooks, Logger log, unsigned transports)
        : m_hooks(std::move(hooks))
        , m_log(log)
        , m_transports(transports)
    {
        net::raiseFileLimit();
        // Started in the body, not the initializer list: m_thread is declared before the mutex,
        // the task queue and the loop's state, which the thread uses at once.
        m_thread = std::thread([this] { run(); });
    }

    ~SocketServerTransport() override
    {
        runOnLoop([this] { closeAll(); });
        {
            const std::lock_guard lock(m_roleMutex);
            m_stopping = true;
        }
        m_roleChanged.notify_all();
        m_waker.wake();
        m_thread.join();
    }

    bool serveHere(Clock::time_point until, const std::function<bool()> &ready) override
    {
        for (;;) {
            if (!acquire(Holder::Reader))
                return false; // another reader serves: the caller waits for what it stores
            while (!ready() && !m_yield && !m_stopping && Clock::now() < until)
                readerTurn(until);
            const bool again = m_yield && !ready() && Clock::now() < until;
            release(Holder::Reader);
            if (!again)
                return true;
        }
    }

    bool listen(std::int32_t id, std::string &error, bool &nameTaken) override
    {
        nameTaken = false;
        Names names;
        names.folder = runtimeFolder(error);
        if (names.folder.empty()) {
            runOnLoop([this] { drainAndCloseAll(); });
            return false;
        }
        net::UniqueSocket unix;
        if ((m_transports & kUnixTransport) && local::available()) {
            unix = bindUnix(names.folder, id, error, nameTaken);
            if (!unix.valid()) {
                runOnLoop([this] { drainAndCloseAll(); });
                return false;
            }
            names.socketPath = local::socketPath(names.folder, id);
        }
        net::UniqueSocket tcp;
        if (m_transports & kTcpTransport) {
            names.rendezvousPath = rendezvousPath(names.folder, id);
            std::string tcpError;
            tcp = listenTcp(names, tcpError, nameTaken);
            if (!tcp.valid() && (nameTaken || !unix.valid())) {
                error = tcpError;
                removeNames(names);
                runOnLoop([this] { drainAndCloseAll(); });
                return false;
            }
            if (!tcp.valid()) {
                // The socket file alone still serves every local peer but a Windows one;
                // said once, as the cause (no loopback) rarely goes away by itself.
                if (!m_saidUnixOnly)
                    m_log("Link: endpoint " + std::to_string(id) + " listens on its socket file only: " + tcpError);
                m_saidUnixOnly = true;
                names.rendezvousPath.clear();
            }
        }
        removeStaleNames(names.folder, id);
        runOnLoop([&] {
            drainAndCloseAll();
            m_unixListener = std::move(unix);
            m_tcpListener = std::move(tcp);
            m_names = names;
        });
        return true;
    }

    void close() override
    {
        runOnLoop([this] { drainAndCloseAll(); });
    }

    // Callable from any thread. Each value is read on its own, so together they need not describe
    // one single moment.
    ServerCounters counters() const override
    {
        ServerCounters c;
        c.failedHandshakes = m_failedHandshakes.load();
        c.refusedConnections = m_refusedConnections.load();
        c.closedIdle = m_closedIdle.load();
        c.connections = m_connectionCount.load();
        return c;
    }

private:
    // What an endpoint has put in the runtime folder. An empty path means that file is not there
    // to remove; the rendezvous holds the secrets that TCP peers are checked against.
    struct Names
    {
        std::string folder;
        std::string socketPath;
        std::string rendezvousPath;
        Rendezvous rendezvous;
    };

    struct Peer
    {
        explicit Peer(const ServerHooks &hooks)
            : intake(hooks)
        { }
        net::UniqueSocket socket;
        bool tcp = false;
        bool proven = false;
        std::string hello;
        FrameIntake intake; // frames, sync replies (also the handshake's answer) and charges
        Clock::time_point accepted;
        Clock::time_point since; // when the current frame (or the wait for the first) began
        bool waitPrepared = false; // the reader's PeerWait was asked to watch it
        bool waitable = false; // it watches it
    };

    net::UniqueSocket bindUnix(const std::string &folder, std::int32_t id, std::string &error, bool &nameTaken)
    {
        const std::string path = local::socketPath(folder, id);
        for (int attempt = 0; attempt < 2; ++attempt) {
            bool inUse = false;
            net::UniqueSocket s = local::listenAt(path, kListenBacklog, error, inUse);
            if (s.valid() || !inUse)
                return s;
            // A file left by an endpoint that is gone is replaced; a live one keeps it.
            if (connectUnix(folder, id).state != ConnectState::Absent)
                break;
            local::removeFile(path);
        }
        nameTaken = true;
        error = "the name is already taken by another process";
        return {};
    }

    net::UniqueSocket listenTcp(Names &names, std::string &error, bool &nameTaken)
    {
        if (const auto existing = readRendezvous(names.rendezvousPath)) {
            // A file whose listener still proves the secret belongs to a live endpoint;
            // one left by a dead endpoint is replaced.
            if (listenerProves(*existing, 500)) {
                nameTaken = true;
                error = "the name is already taken by another process";
                return {};
            }
        }
        net::UniqueSocket listener = net::tcpListen(names.rendezvous.port, error);
        if (!listener.valid()) {
            error = "no loopback TCP listener: " + error;
            return {};
        }
        names.rendezvous.pid = process::currentId();
        if (!makeSecrets(names.rendezvous)) {
            error = "no random secret from the operating system";
            return {};
        }
        if (!writeRendezvous(names.rendezvousPath, names.rendezvous, error))
            return {};
        return listener;
    }

    // The file of a transport this server does not listen on, left by an endpoint that is
    // gone, is removed, so nothing of a dead endpoint stays under this ID.
    void removeStaleNames(const std::string &folder, std::int32_t id) const
    {
        if (local::available() && !(m_transports & kUnixTransport)
            && connectUnix(folder, id).state == ConnectState::Absent)
            local::removeFile(local::socketPath(folder, id));
        if (!(m_transports & kTcpTransport)) {
            const std::string path = rendezvousPath(folder, id);
            if (const auto existing = readRendezvous(path); existing && !listenerProves(*existing, 500))
                removeRendezvous(path, *existing);
        }
    }

    static void removeNames(const Names &names)
    {
        if (!names.socketPath.empty())
            local::removeFile(names.socketPath);
        if (!names.rendezvousPath.empty())
            removeRendezvous(names.rendezvousPath, names.rendezvous);
    }

    // Runs task on the calling thread while it holds the serving role, so the sockets are
    // only ever touched by one thread at a time.
    void runOnLoop(const std::function<void()> &task)
    {
        acquire(Holder::Task);
        task();
        release(Holder::Task);
    }

    // Takes the serving role, asking a holder that polls to give it up. A reader does not
    // wait for another reader: false then.
    bool acquire(Holder who)
    {
        std::unique_lock lock(m_roleMutex);
        for (;;) {
            if (m_holder == Holder::None) {
                m_holder = who;
                if (who == Holder::Reader)
                    ++m_readerTurns;
                return true;
            }
            if (who == Holder::Reader && m_holder == Holder::Reader)
                return false;
            if (m_holder != Holder::Task && !m_yield) {
                m_yield = true;
                m_waker.wake();
            }
            ++m_roleWaiters;
            m_roleChanged.wait(lock);
            --m_roleWaiters;
        }
    }

    // Gives the role back. Nobody is woken unless someone waits for it: the endpoint's
    // thread takes it back by itself once a reader's grace is over.
    void release(Holder who)
    {
        bool notify = false;
        {
            const std::lock_guard lock(m_roleMutex);
            m_holder = Holder::None;
            m_yield = false;
            if (who == Holder::Reader)
                m_readerLeft = Clock::now();
            notify = m_roleWaiters > 0 || m_loopWaits;
            m_loopWaits = false;
        }
        if (notify)
            m_roleChanged.notify_all();
    }

    // The endpoint's thread: waits until the role is free and no reader came back for it
    // within the grace; false when the transport stops. While readers come and go it looks
    // once per grace; one that holds the role for long wakes it once, when it lets go.
    bool acquireForLoop()
    {
        std::unique_lock lock(m_roleMutex);
        std::uint64_t seenTurns = m_readerTurns - 1;
        for (;;) {
            if (m_stopping)
                return false;
            if (m_holder == Holder::None && m_roleWaiters == 0) {
                const auto graceEnds = m_readerLeft + kReaderGrace;
                if (Clock::now() >= graceEnds) {
                    m_holder = Holder::Loop;
                    return true;
                }
                m_roleChanged.wait_until(lock, graceEnds);
            } else if (m_holder == Holder::Reader && m_readerTurns != seenTurns) {
                seenTurns = m_readerTurns;
                m_roleChanged.wait_until(lock, Clock::now() + kReaderGrace);
            } else {
                // The holder, or the caller that waits for the role, wakes this thread when
                // it gives the role back.
                m_loopWaits = true;
                m_roleChanged.wait(lock);
            }
        }
    }

    // Frames that reached the socket buffers while the name was held were sent while this
    // endpoint was running: take them in before closing, so a sender's success holds.
    void drainAndCloseAll()
    {
        // Takes the whole backlog, not just one turn's share. The results of serve below are
        // ignored because every peer is closed right after.
        acceptPeers(Clock::now(), true);
        for (Peer &peer : m_peers)
            serve(peer, Clock::now());
        closeAll();
    }

    // Runs on the receiving thread only. Emptying m_names keeps a later close from removing files
    // a second time, and the partial-frame total goes back to zero together with the peers it was
    // counted for.
    void closeAll()
    {
        m_unixListener.reset();
        m_tcpListener.reset();
        removeNames(m_names);
        m_names = Names {};
        m_peers.clear();
        m_partialTotal = 0;
        m_connectionCount = 0;
    }

    void run()
    {
        while (acquireForLoop()) {
            while (!m_yield && !m_stopping)
                turn(Clock::time_point::max());
            release(Holder::Loop);
        }
    }

    // A reader's turn: straight from its only peer while that streams, else a poll of all.
    void readerTurn(Clock::time_point until)
    {
        if (Peer *peer = streamingPeer(until))
            receiveFrom(*peer);
        else
            turn(until);
    }

    // The one peer a reader may wait on alone: it sent the last thing that came, the other
    // sockets were looked at lately, and the reader's wait lasts longer than one such wait.
    Peer *streamingPeer(Clock::time_point until)
    {
        if (!m_streaming || m_peers.size() != 1)
            return nullptr;
        const auto now = Clock::now();
        if (now - m_lastPoll >= kLookAround || until - now < std::chrono::milliseconds(kStreamWaitMs))
            return nullptr;
        Peer &peer = m_peers.front();
        if (!peer.proven || !peer.intake.replies().empty())
            return nullptr;
        // Asked once: a socket that cannot be watched so is polled from then on.
        if (!peer.waitPrepared) {
            peer.waitPrepared = true;
            peer.waitable = m_peerWait.watch(peer.socket.get());
        }
        return peer.waitable ? &peer : nullptr;
    }

    // Waits for the peer and takes what came. A wake with nothing from the peer means a frame
    // of ours was taken: its answer is looked for briefly (AnswerSpin), else waited for in
    // the next turn. When the time passed, or the stream ended or failed, the next turn
    // polls all sockets, which also sees the end.
    void receiveFrom(Peer &peer)
    {
        if (!m_peerWait.wait(kStreamWaitMs, m_answerSpin.looking(Clock::now()))) {
            m_streaming = false;
            return;
        }
        char buffer[kReadChunk];
        long got = net::receiveSome(peer.socket.get(), buffer, sizeof buffer);
        if (got < 0 && net::wouldBlock(net::lastError())) {
            const std::optional<long> answer = lookForAnswer(peer, buffer, sizeof buffer);
            if (!answer)
                return;
            got = *answer;
        }
        if (got <= 0) {
            m_streaming = false;
            return;
        }
        const auto now = Clock::now();
        // A full buffer may leave more behind: the rest is read as a poll's turn reads it.
        if (!take(peer, buffer, std::size_t(got), now) || (std::size_t(got) == sizeof buffer && !serve(peer, now)))
            drop(peer);
    }

    // Reads the peer again for as long as the spin rule allows: what a read gave, or
    // nothing while it would still block.
    std::optional<long> lookForAnswer(Peer &peer, char *buffer, std::size_t size)
    {
        auto now = Clock::now();
        if (!m_answerSpin.looking(now))
            return std::nullopt;
        for (const auto end = now + AnswerSpin::kLook; now < end; now = Clock::now()) {
            const long got = net::receiveSome(peer.socket.get(), buffer, size);
            if (got >= 0 || !net::wouldBlock(net::lastError())) {
                m_answerSpin.caught();
                return got;
            }
        }
        m_answerSpin.missed(now);
        return std::nullopt;
    }

    // One wait for the sockets, at most until `until`, and what they bring. Only the holder
    // of the serving role calls it.
    void turn(Clock::time_point until)
    {
        const auto now = Clock::now();
        m_lastPoll = now;
        until = std::min(until, sweep(now));
        const bool accepting = now >= m_acceptPausedUntil;
        m_fds.clear();
        m_polled.clear();
        addPoll(m_fds, m_waker.pollHandle(), POLLIN);
        const net::Socket listeners[] = { m_unixListener.get(), m_tcpListener.get() };
        std::size_t listenerCount = 0;
        for (const net::Socket listener : listeners)
            if (listener != net::kInvalidSocket && accepting) {
                addPoll(m_fds, listener, POLLIN);
                ++listenerCount;
            }
        for (Peer &peer : m_peers) {
            addPoll(m_fds, peer.socket.get(), short(POLLIN | (peer.intake.replies().empty() ? 0 : POLLOUT)));
            m_polled.push_back(&peer);
        }
        if (!accepting)
            until = std::min(until, m_acceptPausedUntil);
        int timeout = -1;
        if (until != Clock::time_point::max())
            timeout = int(std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(until - now).count()));
        if (net::pollSockets(m_fds.data(), m_fds.size(), timeout) <= 0)
            return;

        if (m_fds[0].revents != 0)
            m_waker.drain(); // someone asks for the role, or the transport stops
        bool incoming = false;
        for (std::size_t i = 1; i <= listenerCount; ++i)
            incoming = incoming || m_fds[i].revents != 0;
        std::vector<Peer *> done;
        m_streaming = false;
        for (std::size_t i = 0; i < m_polled.size(); ++i) {
            const short events = m_fds[1 + listenerCount + i].revents;
            if (events == 0)
                continue;
            m_streaming = true;
            Peer &peer = *m_polled[i];
            if (!serve(peer, Clock::now()) || ((events & POLLOUT) && !flush(peer)))
                done.push_back(&peer);
        }
        for (Peer *peer : done)
            drop(*peer);
        if (incoming)
            acceptPeers(Clock::now(), false);
    }

    static void addPoll(std::vector<net::PollFd> &fds, net::Socket s, short events)
    {
        net::PollFd fd {};
        fd.fd = s;
        fd.events = events;
        fds.push_back(fd);
    }

    // Finds the peer by address and destroys it, so the reference passed in is dead afterwards.
    // Its unfinished bytes leave the shared total first, as at every place that erases a single
    // peer.
    void drop(Peer &peer)
    {
        for (auto it = m_peers.begin(); it != m_peers.end(); ++it)
            if (&*it == &peer) {
                m_partialTotal -= peer.intake.partial();
                m_peers.erase(it);
                m_connectionCount = m_peers.size();
                return;
            }
    }

    // Closes peers whose time is up; gives the next time one will be.
    Clock::time_point sweep(Clock::time_point now)
    {
        // An unproven peer is due kHandshakeTime after it was accepted, whatever it has sent. A
        // proven one is due kIdleTime after since, but only before its first whole frame or in the
        // middle of one; between frames it has no deadline and may stay quiet for as long as it
        // likes.
        auto next = Clock::time_point::max();
        for (auto it = m_peers.begin(); it != m_peers.end();) {
            Peer &peer = *it;
            Clock::time_point deadline = Clock::time_point::max();
            bool handshake = false;
            if (!peer.proven) {
                deadline = peer.accepted + kHandshakeTime;
                handshake = true;
            } else if (!peer.intake.framed() || peer.intake.midFrame())
                deadline = peer.since + kIdleTime;
            if (deadline <= now) {
                if (handshake)
                    failedHandshake("it did not prove the secret in time");
                else
                    ++m_closedIdle;
                m_partialTotal -= peer.intake.partial();
                it = m_peers.erase(it);
                m_connectionCount = m_peers.size();
                continue;
            }
            next = std::min(next, deadline);
            ++it;
        }
        return next;
    }

    // Every failure is counted; the burst counter decides which ones are also logged.
    void failedHandshake(const char *why)
    {
        ++m_failedHandshakes;
        if (m_handshakeBurst.count())
            m_log("Link: closed a TCP connection to endpoint " + endpointLabel() + ": " + why + " ("
                + std::to_string(m_handshakeBurst.total()) + " so far)");
    }

    // Gives the last path component up to its first dot, so "folder/name.ext" yields "name". Both
    // slash kinds are recognised. Without an open endpoint the label is empty.
    std::string endpointLabel() const
    {
        const std::string &path = m_names.rendezvousPath.empty() ? m_names.socketPath : m_names.rendezvousPath;
        const std::size_t slash = path.find_last_of("/\\");
        std::string label = slash == std::string::npos ? path : path.substr(slash + 1);
        const std::size_t dot = label.find('.');
        return dot == std::string::npos ? label : label.substr(0, dot);
    }

    // Accepts from the Unix listener first, then the TCP one, until accept fails or the turn's
    // share is used. With all set there is no share, so a drain empties the backlog.
    void acceptPeers(Clock::time_point now, bool all)
    {
        const net::Socket listeners[] = { m_unixListener.get(), m_tcpListener.get() };
        for (int kind = 0; kind < 2; ++kind) {
            const net::Socket listener = listeners[kind];
            if (listener == net::kInvalidSocket)
                continue;
            for (int n = 0; all || n < kAcceptsPerTurn; ++n) {
                net::UniqueSocket s(net::acceptPeer(listener));
                if (!s.valid()) {
                    const int error = net::lastError();
                    if (net::tooManyFiles(error)) {
                        // Out of descriptors: the backlog waits, and polling it again at
                        // once would only spin.
                        m_acceptPausedUntil = now + kAcceptPause;
                        if (m_fdBurst.count())
                            m_log("Link: endpoint " + endpointLabel()
                                + " cannot take more connections for now: " + net::errorText(error));
                    }
                    // Any failed accept ends this listener's batch, including the ordinary case of
                    // an empty backlog; only running out of descriptors also pauses accepting.
                    break;
                }
                admit(std::move(s), kind == 1, now);
            }
        }
    }

    void admit(net::UniqueSocket s, bool tcp, Clock::time_point now)
    {
        if (!tcp && !local::peerIsSameUser(s.get())) {
            ++m_refusedConnections;
            return;
        }
        if (m_peers.size() >= kMaxPeers) {
            auto idle = m_peers.begin();
            while (idle != m_peers.end() && idle->intake.framed())
                ++idle;
            ++m_refusedConnections;
            if (m_capBurst.count())
                m_log("Link: endpoint " + endpointLabel() + " has " + std::to_string(kMaxPeers)
                    + " connections; closing the ones that sent nothing (" + std::to_string(m_capBurst.total())
                    + " so far)");
            if (idle == m_peers.end())
                return;
            m_partialTotal -= idle->intake.partial();
            m_peers.erase(idle);
        }
        Peer &peer = m_peers.emplace_back(m_hooks);
        peer.socket = std::move(s);
        peer.tcp = tcp;
        peer.proven = !tcp;
        peer.accepted = peer.since = now;
        m_connectionCount = m_peers.size();
        // What the peer sent with its connect is read at once, so a newcomer with a frame
        // is never taken for an idle one.
        if (!serve(peer, now))
            drop(peer);
    }

    // Reads what the peer sent; false when the peer is done or broke the protocol.
    bool serve(Peer &peer, Clock::time_point now)
    {
        char buffer[kReadChunk];
        std::size_t budget = kReadBudgetPerTurn;
        while (budget > 0) {
            const long got = net::receiveSome(peer.socket.get(), buffer, sizeof buffer);
            if (got > 0) {
                if (!take(peer, buffer, std::size_t(got), now))
                    return false;
                // A short read emptied the socket: asking again would only hear that it
                // would block. What comes later makes it readable again.
                if (std::size_t(got) < sizeof buffer)
                    return true;
                budget -= std::min(budget, std::size_t(got));
                continue;
            }
            if (got < 0 && net::interrupted(net::lastError()))
                continue;
            if (got == 0 && !peer.proven && !peer.hello.empty())
                failedHandshake("it closed in the middle of the handshake");
            return got < 0 && net::wouldBlock(net::lastError());
        }
        return true;
    }

    bool take(Peer &peer, const char *data, std::size_t size, Clock::time_point now)
    {
        if (!peer.proven) {
            const std::size_t want = std::min(size, kHandshakeSize - peer.hello.size());
            peer.hello.append(data, want);
            data += want;
            size -= want;
            if (peer.hello.size() < kHandshakeSize)
                return true;
            const std::string expected = handshakeBytes(m_names.rendezvous.clientProof);
            if (!net::constantTimeEqual(peer.hello.data(), expected.data(), kHandshakeSize)) {
                failedHandshake("it did not prove the secret");
                return false;
            }
            if (!local::tcpPeerIsSameUser(peer.socket.get())) {
                ++m_refusedConnections;
                m_log("Link: closed a TCP connection to endpoint " + endpointLabel() + " from another user");
                return false;
            }
            peer.proven = true;
            peer.since = now;
            peer.hello.clear();
            peer.intake.replies() += handshakeBytes(m_names.rendezvous.serverProof);
            if (!flush(peer))
                return false;
            if (size == 0)
                return true;
        }
        const bool wasMid = peer.intake.midFrame();
        bool completed = false;
        if (!peer.intake.take(data, size, m_partialTotal, completed))
            return false;
        if (completed || !wasMid)
            peer.since = now;
        return peer.intake.replies().empty() || flush(peer);
    }

    // Writes pending replies; false when the peer is gone or leaves too many unread.
    bool flush(Peer &peer)
    {
        std::string &out = peer.intake.replies();
        while (!out.empty()) {
            const long n = net::sendSome(peer.socket.get(), out.data(), out.size());
            if (n > 0) {
                out.erase(0, std::size_t(n));
                continue;
            }
            const int error = net::lastError();
            if (n < 0 && net::interrupted(error))
                continue;
            // A full send buffer is no failure while at most kMaxUnsentReplies bytes remain; run()
            // then asks for writability and calls again. Any other result drops the peer.
            return n < 0 && net::wouldBlock(error) && out.size() <= kMaxUnsentReplies;
        }
        return true;
    }

    ServerHooks m_hooks;
    Logger m_log;
    unsigned m_transports;
    bool m_saidUnixOnly = false;
    net::NetworkUse m_network;
    net::Waker m_waker;
    PeerWait m_peerWait;
    std::thread m_thread;

    // The serving role.
    std::mutex m_roleMutex;
    std::condition_variable m_roleChanged;
    Holder m_holder = Holder::None;
    int m_roleWaiters = 0;
    bool m_loopWaits = false; // the endpoint's thread waits for the holder to give it back
    Clock::time_point m_readerLeft {};
    std::uint64_t m_readerTurns = 0; // how often a reader took the role
    std::atomic<bool> m_yield { false }; // someone waits for the role: its holder lets go
    std::atomic<bool> m_stopping { false };

    // Atomic because the receiving thread changes them while counters() may read them from
    // another.
    std::atomic<std::uint64_t> m_failedHandshakes { 0 };
    std::atomic<std::uint64_t> m_refusedConnections { 0 };
    std::atomic<std::uint64_t> m_closedIdle { 0 };
    std::atomic<std::size_t> m_connectionCount { 0 };

    // Touched only by the holder of the serving role.
    std::vector<net::PollFd> m_fds;
    std::vector<Peer *> m_polled;
    net::UniqueSocket m_unixListener;
    net::UniqueSocket m_tcpListener;
    Names m_names;
    std::list<Peer> m_peers;
    std::size_t m_partialTotal = 0;
    Clock::time_point m_acceptPausedUntil {};
    Clock::time_point m_lastPoll {};
    bool m_streaming = false; // the last turn brought something from a peer
    AnswerSpin m_answerSpin;
    // One for each kind of message, so their counts stay apart.
    Burst m_handshakeBurst;
    Burst m_capBurst;
    Burst m_fdBurst;
};

} // namespace

// The receiving thread is already running when this returns, but no peer can connect until
// listen() succeeds.
std::unique_ptr<ServerTransport> makeServerTransport(ServerHooks hooks, Logger log, unsigned transports)
{
    return std::make_unique<SocketServerTransport>(std::move(hooks), log, transports);
}

} // namespace korvel::link
