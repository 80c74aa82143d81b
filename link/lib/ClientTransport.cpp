// SPDX-License-Identifier: MIT
// The sending side of the link: a caller's frame is written at once when its endpoint's
// connection takes it without blocking; everything else goes to one sender thread, which
// connects, proves the secret over TCP, writes what would block and hears sync replies.
#include "Burst.h"
#include "Connect.h"
#include "Frame.h"
#include "Net.h"
#include "PeerWait.h"
#include "Transport.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace korvel::link {

namespace {

using Clock = std::chrono::steady_clock;

// Bytes of frames waiting in all queues together, each charged a share for bookkeeping
// too; a frame beyond it is dropped at once.
constexpr std::size_t kMaxQueuedBytes = 64u * 1024u * 1024u;
constexpr std::size_t kEntryOverhead = 64;
// How often a connect is tried again while the target's backlog is full.
constexpr std::chrono::milliseconds kBusyRetry { 2 };
// How long a TCP listener may take to prove the secret: well within the send bound, so a
// listener that cannot prove is told apart from one that is slow to take frames.
constexpr std::chrono::milliseconds kHandshakeTime { 500 };
// How long isRunning waits for a loopback TCP listener to prove the secret.
constexpr int kProbeMs = 200;
// Connections kept open to endpoints with nothing queued.
constexpr std::size_t kMaxIdleTargets = 8;
// A caller that posts again within this time of its last post's return streams: its frames
// go to the sender thread, which writes all that queued up meanwhile in one call, instead
// of one call per frame. A lone frame, or one after a reply, is still written at once, so
// nothing ever waits for a timer.
constexpr std::chrono::nanoseconds kStreamGap { 2000 };

// Frame buffers the sender thread gave back once written, for the next frames to reuse: a
// stream of frames then costs no allocation per frame, and the caller and the sender thread
// do not contend for the allocator. Only small buffers are kept, and only a few, so what
// the pool holds stays under a megabyte.
class BufferPool
{
public:
    // Neither side waits for the other: a buffer is allocated, or let go, instead.
    std::string take()
    {
        const std::unique_lock lock(m_mutex, std::try_to_lock);
        if (!lock.owns_lock() || m_free.empty())
            return {};
        std::string buffer = std::move(m_free.back());
        m_free.pop_back();
        return buffer;
    }
    void give(std::string &&buffer)
    {
        if (buffer.capacity() > kMaxCapacity)
            return;
        buffer.clear();
        const std::unique_lock lock(m_mutex, std::try_to_lock);
        if (lock.owns_lock() && m_free.size() < kMaxBuffers)
            m_free.push_back(std::move(buffer));
    }

private:
    static constexpr std::size_t kMaxCapacity = 8 * 1024;
    static constexpr std::size_t kMaxBuffers = 128;
    std::mutex m_mutex;
    std::vector<std::string> m_free;
};

struct Outgoing
{
    std::string bytes; // the frame, then a sync request when confirmed
    std::size_t written = 0;
    Clock::time_point deadline;
    SendDone done;
    std::uint64_t sequence = 0; // order of posting, over all targets
    bool confirm = false;
    bool hadBrokenConnection = false;
};

struct Awaiting
{
    Clock::time_point deadline;
    SendDone done;
};

enum class Phase
{
    Idle, // no connection
    Connecting, // TCP connect under way
    Greeting, // writing our proof
    Proving, // reading the listener's proof
    Ready,
};

// What is kept per endpoint ID.
struct Target
{
    std::deque<Outgoing> queue;
    std::deque<Awaiting> awaiting;
    SentSocket socket; // a frame the endpoint takes from it wakes this process's readers
    Phase phase = Phase::Idle;
    Rendezvous rendezvous;
    std::string handshakeOut;
    std::string handshakeIn;
    std::string replies;
    Clock::time_point handshakeDeadline;
    bool busy = false; // the last connect found the backlog full
    bool waitingToWrite = false;
    // A run of drops is reported once; it ends when a frame posted after its last drop
    // is delivered.
    bool dropping = false;
    std::uint64_t lastDropped = 0;
    std::uint64_t lastUsed = 0; // when it last finished a frame, in the order of uses
};

class SocketClientTransport final : public ClientTransport
{
public:
    SocketClientTransport(Logger log, unsigned transports)
        : m_log(log)
        , m_transports(transports)
    {
        net::raiseFileLimit();
        m_thread = std::thread([this] { run(); });
    }

    ~SocketClientTransport() override
    {
        m_stopping = true;
        m_waker.wake();
        m_thread.join();
    }

    bool isRunning(std::int32_t id) override
    {
        std::string error;
        const std::string folder = runtimeFolder(error);
        if (folder.empty())
            return false;
        // Only this user can make a socket file in the private folder, and a connection is
        // taken only from a listener of this user's own; a file whose listener is gone
        // refuses the connect. A full backlog means a live listener.
        if ((m_transports & kUnixTransport) && connectUnix(folder, id).state != ConnectState::Absent)
            return true;
        // Over TCP anyone may hold the port a stale file names: running means that the
        // listener proves the secret.
        if (!(m_transports & kTcpTransport))
            return false;
        const auto rendezvous = readRendezvous(rendezvousPath(folder, id));
        return rendezvous && listenerProves(*rendezvous, kProbeMs);
    }

    std::uint64_t lost() const override { return m_lost.load(); }

    bool post(std::int32_t id, std::int32_t slot, std::string_view text, SendDone done, bool confirm) override
    {
        const auto now = Clock::now();
        const bool streaming = now.time_since_epoch().count() - m_lastPostEnd.load(std::memory_order_relaxed)
            < std::chrono::duration_cast<Clock::duration>(kStreamGap).count();
        const bool posted = postFrame(id, slot, text, std::move(done), confirm, streaming, now);
        m_lastPostEnd.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
        return posted;
    }

private:
    bool postFrame(std::int32_t id, std::int32_t slot, std::string_view text, SendDone done, bool confirm,
        bool streaming, Clock::time_point now)
    {
        const std::uint64_t sequence = m_nextSequence++;
        const std::size_t cost = kFrameHeaderSize + text.size() + kEntryOverhead + (confirm ? kFrameHeaderSize : 0);
        if (text.size() > kMaxFrameText || m_queuedBytes.fetch_add(cost) + cost > kMaxQueuedBytes) {
            if (text.size() <= kMaxFrameText)
                m_queuedBytes -= cost;
            {
                const std::lock_guard lock(m_incomingMutex);
                if (m_postDropBurst.count())
                    m_log("Link: dropped a message to endpoint " + std::to_string(id)
                        + ": longer than 16 MiB or no room in the send queue ("
                        + std::to_string(m_postDropBurst.total()) + " so far)");
            }
            ++m_lost;
            if (done)
                done(SendOutcome::Dropped);
            return false;
        }
        // While frames queue up, the next one is copied before the lock is taken, so the
        // sender thread that writes them never waits for the copy.
        std::optional<Outgoing> prepared;
        if (m_queueing.load(std::memory_order_relaxed))
            prepared.emplace(makeOutgoing(slot, text, std::move(done), sequence, confirm, now));
        const auto outgoing = [&] {
            return prepared ? std::move(*prepared) : makeOutgoing(slot, text, std::move(done), sequence, confirm, now);
        };
        // The caller never waits for the sender thread: when that holds the targets, the
        // frame is handed over through a short queue and written in its turn. A streaming
        // caller hands over every frame so, and never holds the targets while the sender
        // thread writes.
        std::unique_lock lock(m_mutex, std::defer_lock);
        if (streaming || !lock.try_lock()) {
            m_queueing.store(true, std::memory_order_relaxed);
            Outgoing handed = outgoing();
            bool first = false;
            {
                const std::lock_guard incoming(m_incomingMutex);
                first = m_incoming.empty();
                m_incoming.emplace_back(id, std::move(handed));
            }
            // The sender thread takes the hand-over queue after it drained its waker: a
            // queue that held frames already has its wake.
            if (first)
                m_waker.wake();
            return true;
        }
        std::vector<Settled> settled;
        takeIncoming();
        Target &target = m_targets[id];
        // The usual case, a kept connection with nothing ahead: header and text go out in
        // one call from where they lie, with nothing copied or kept.
        std::size_t written = 0;
        bool blocked = false;
        if (target.phase == Phase::Ready && target.queue.empty() && !confirm && !streaming) {
            const long n = writeDirect(target, slot, text);
            if (n == long(kFrameHeaderSize + text.size())) {
                if (sequence > target.lastDropped)
                    target.dropping = false;
                target.lastUsed = ++m_uses;
                m_queuedBytes -= cost;
                m_queueing.store(false, std::memory_order_relaxed);
                lock.unlock();
                SendDone finished = prepared ? std::move(prepared->done) : std::move(done);
                if (finished)
                    finished(SendOutcome::Delivered);
                return true;
            }
            written = n > 0 ? std::size_t(n) : 0;
            blocked = n >= 0 || net::wouldBlock(net::lastError());
        }
        const bool queueWasEmpty = target.queue.empty();
        const bool awaitingWasEmpty = target.awaiting.empty();
        m_queueing.store(true, std::memory_order_relaxed);
        target.queue.push_back(outgoing());
        target.queue.back().written = written;
        // Written at once when the connection is ready and nothing is ahead of it; what
        // would block waits for the sender thread, in order.
        if (!blocked && !streaming && target.phase == Phase::Ready && target.queue.size() == 1)
            writeQueue(target, settled);
        // The sender thread watches a target that held frames already; one that had none
        // is new to it.
        const bool wake = (queueWasEmpty && !target.queue.empty()) || (awaitingWasEmpty && !target.awaiting.empty());
        lock.unlock();
        settle(settled);
        if (wake)
            m_waker.wake();
        return true;
    }

    struct Settled
    {
        SendDone done;
        SendOutcome outcome;
    };

    // `now` is when the caller posted: the frame's time to be taken counts from then.
    Outgoing makeOutgoing(std::int32_t slot, std::string_view text, SendDone done, std::uint64_t sequence, bool confirm,
        Clock::time_point now)
    {
        char header[kFrameHeaderSize];
        encodeHeader(slot, std::uint32_t(text.size()), header);
        std::string bytes = m_buffers.take();
        bytes.reserve(kFrameHeaderSize + text.size() + (confirm ? kFrameHeaderSize : 0));
        bytes.append(header, kFrameHeaderSize);
        bytes.append(text);
        if (confirm)
            bytes += encodeSync();
        return { std::move(bytes), 0, now + kSendBound, std::move(done), sequence, confirm };
    }

    // Writes a whole frame in one call, without blocking: what the socket took.
    static long writeDirect(Target &target, std::int32_t slot, std::string_view text)
    {
        char header[kFrameHeaderSize];
        encodeHeader(slot, std::uint32_t(text.size()), header);
        const net::Piece pieces[] = { { header, sizeof header }, { text.data(), text.size() } };
        for (;;) {
            const long n = net::sendPieces(target.socket.get(), pieces, 2);
            if (n >= 0 || !net::interrupted(net::lastError()))
                return n;
        }
    }

    void settle(std::vector<Settled> &settled)
    {
        for (Settled &s : settled) {
            if (s.outcome == SendOutcome::Dropped || s.outcome == SendOutcome::NotRunning)
                ++m_lost;
            if (s.done)
                s.done(s.outcome);
        }
        settled.clear();
    }

    // Moves frames handed over while the targets were busy to their queues, in order.
    void takeIncoming()
    {
        std::unique_lock lock(m_incomingMutex);
        if (m_incoming.empty())
            return;
        // The two lists trade places, each keeping its room, so a stream of hand-overs
        // allocates nothing for them.
        m_takenIncoming.swap(m_incoming);
        lock.unlock();
        for (auto &[id, outgoing] : m_takenIncoming)
            m_targets[id].queue.push_back(std::move(outgoing));
        m_takenIncoming.clear();
    }

    void run()
    {
        std::vector<net::PollFd> fds;
        std::vector<Settled> settled;
        for (;;) {
            int timeout = -1;
            {
                const std::lock_guard lock(m_mutex);
                takeIncoming();
                const auto now = Clock::now();
                for (auto &[id, target] : m_targets)
                    serve(id, target, now, settled);
                pruneIdleTargets();
                if (m_stopping.load() && allSettled() && incomingEmpty())
                    break;
                timeout = pollSet(fds);
            }
            settle(settled);
            net::pollSockets(fds.data(), fds.size(), timeout);
            m_waker.drain();
        }
        settle(settled);
    }

    void serve(std::int32_t id, Target &target, Clock::time_point now, std::vector<Settled> &settled)
    {
        target.busy = false;
        target.waitingToWrite = false;
        dropExpired(id, target, now, settled);
        for (;;) {
            if (target.queue.empty() && target.awaiting.empty())
                return;
            switch (target.phase) {
            case Phase::Idle:
                if (target.queue.empty() || !connect(id, target, now, settled))
                    return;
                break;
            case Phase::Connecting:
            case Phase::Greeting:
            case Phase::Proving:
                if (!handshake(id, target, now, settled))
                    return;
                break;
            case Phase::Ready:
                readReplies(id, target, settled);
                if (target.phase != Phase::Ready)
                    break;
                if (!writeQueue(target, settled) || target.queue.empty())
                    return;
                break;
            }
        }
    }

    // Drops frames whose time is up, from the front, and reports the start of a run.
    void dropExpired(std::int32_t id, Target &target, Clock::time_point now, std::vector<Settled> &settled)
    {
        while (!target.awaiting.empty() && target.awaiting.front().deadline <= now) {
            settled.push_back({ std::move(target.awaiting.front().done), SendOutcome::Dropped });
            target.awaiting.pop_front();
        }
        const auto alive = std::find_if(
            target.queue.begin(), target.queue.end(), [&](const Outgoing &o) { return o.deadline > now; });
        const auto dropped = std::size_t(alive - target.queue.begin());
        if (dropped == 0)
            return;
        reportDropped(id, target, dropped, target.queue[dropped - 1].sequence, "not taken within one second");
        if (target.queue.front().written > 0)
            disconnect(target, settled); // a partly written frame leaves the stream unusable
        for (std::size_t i = 0; i < dropped; ++i)
            finishFront(target, SendOutcome::Dropped, settled);
    }

    void reportDropped(
        std::int32_t id, Target &target, std::size_t dropped, std::uint64_t lastSequence, const char *why)
    {
        target.lastDropped = std::max(target.lastDropped, lastSequence);
        if (target.dropping)
            return;
        target.dropping = true;
        // One line per run: further drops stay quiet until the endpoint takes a frame.
        m_log("Link: dropped " + std::to_string(dropped) + (dropped == 1 ? " message" : " messages") + " to endpoint "
            + std::to_string(id) + ": " + why);
    }

    void disconnect(Target &target, std::vector<Settled> &settled, std::int32_t id = 0)
    {
        target.socket.reset();
        target.phase = Phase::Idle;
        target.replies.clear();
        // Frames written on a connection that closed before their verdict came. A server
        // answers every sync request it read before it closes, so these were not taken;
        // when it is gone, that is because it stopped running.
        const bool gone
            = !target.awaiting.empty() && id != 0 && connectEndpoint(id, m_transports).state == ConnectState::Absent;
        for (Awaiting &a : target.awaiting)
            settled.push_back({ std::move(a.done), gone ? SendOutcome::NotRunning : SendOutcome::Dropped });
        target.awaiting.clear();
        if (!target.queue.empty())
            target.queue.front().written = 0;
    }

    void failAll(Target &target, SendOutcome outcome, std::vector<Settled> &settled)
    {
        disconnect(target, settled);
        while (!target.queue.empty())
            finishFront(target, outcome, settled);
    }

    // False when nothing can be written now.
    bool connect(std::int32_t id, Target &target, Clock::time_point now, std::vector<Settled> &settled)
    {
        Connection c = connectEndpoint(id, m_transports);
        switch (c.state) {
        case ConnectState::Connected:
            target.socket.reset(std::move(c.socket));
            if (!c.tcp) {
                target.phase = Phase::Ready;
                return true;
            }
            target.rendezvous = c.rendezvous;
            target.handshakeOut = handshakeBytes(c.rendezvous.clientProof);
            target.handshakeIn.clear();
            target.handshakeDeadline = now + kHandshakeTime;
            target.phase = c.connecting ? Phase::Connecting : Phase::Greeting;
            return true;
        case ConnectState::Busy: target.busy = true; return false;
        case ConnectState::Absent:
            // Not running: what waits for it is dropped, as a send to an endpoint that is
            // not running always is.
            failAll(target, SendOutcome::NotRunning, settled);
            return false;
        }
        return false;
    }

    // Advances the TCP handshake; false when it waits for the socket.
    bool handshake(std::int32_t id, Target &target, Clock::time_point now, std::vector<Settled> &settled)
    {
        if (now >= target.handshakeDeadline) {
            refuseListener(id, target, "it did not prove the secret in time", settled);
            return false;
        }
        const net::Socket s = target.socket.get();
        if (target.phase == Phase::Connecting) {
            net::PollFd fd {};
            fd.fd = s;
            fd.events = POLLOUT;
            if (net::pollSockets(&fd, 1, 0) <= 0)
                return false;
            if (net::pendingConnectError(s) != 0) {
                failAll(target, SendOutcome::NotRunning, settled);
                return false;
            }
            target.phase = Phase::Greeting;
        }
        if (target.phase == Phase::Greeting) {
            const long n = net::sendSome(s, target.handshakeOut.data(), target.handshakeOut.size());
            if (n < 0 && net::wouldBlock(net::lastError()))
                return false;
            if (n <= 0) {
                failAll(target, SendOutcome::NotRunning, settled);
                return false;
            }
            target.handshakeOut.erase(0, std::size_t(n));
            if (!target.handshakeOut.empty())
                return false;
            target.phase = Phase::Proving;
        }
        char buffer[kHandshakeSize];
        const long n = net::receiveSome(s, buffer, kHandshakeSize - target.handshakeIn.size());
        if (n < 0 && net::wouldBlock(net::lastError()))
            return false;
        if (n <= 0) {
            refuseListener(id, target, "it closed the connection during the handshake", settled);
            return false;
        }
        target.handshakeIn.append(buffer, std::size_t(n));
        if (target.handshakeIn.size() < kHandshakeSize)
            return false;
        const std::string expected = handshakeBytes(target.rendezvous.serverProof);
        if (!net::constantTimeEqual(target.handshakeIn.data(), expected.data(), kHandshakeSize)) {
            refuseListener(id, target, "it did not prove the secret", settled);
            return false;
        }
        target.phase = Phase::Ready;
        return true;
    }

    void refuseListener(std::int32_t id, Target &target, const char *why, std::vector<Settled> &settled)
    {
        ++m_failedProofs;
        if (m_proofBurst.count())
            m_log("Link: did not send to endpoint " + std::to_string(id) + " over TCP: " + why + " ("
                + std::to_string(m_proofBurst.total()) + " so far)");
        failAll(target, SendOutcome::NotRunning, settled);
    }

    // Writes queued frames while the socket takes them; false when it takes no more or
    // the connection broke.
    bool writeQueue(Target &target, std::vector<Settled> &settled)
    {
        net::Piece pieces[net::kMaxPieces];
        while (!target.queue.empty()) {
            // The frames waiting go out together, in one call.
            std::size_t count = 0;
            for (auto it = target.queue.begin(); it != target.queue.end() && count < net::kMaxPieces; ++it, ++count)
                pieces[count] = { it->bytes.data() + it->written, it->bytes.size() - it->written };
            long n = net::sendPieces(target.socket.get(), pieces, count);
            if (n > 0) {
                while (n > 0) {
                    Outgoing &front = target.queue.front();
                    const std::size_t took = std::min(std::size_t(n), front.bytes.size() - front.written);
                    front.written += took;
                    n -= long(took);
                    if (front.written < front.bytes.size())
                        break;
                    if (front.sequence > target.lastDropped)
                        target.dropping = false;
                    if (front.confirm)
                        target.awaiting.push_back({ front.deadline, std::move(front.done) });
                    finishFront(target, SendOutcome::Delivered, settled);
                }
                continue;
            }
            const int error = net::lastError();
            if (n < 0 && net::interrupted(error))
                continue;
            if (n < 0 && net::wouldBlock(error)) {
                target.waitingToWrite = true;
                return false;
            }
            // The endpoint closed the kept connection (it stopped, moved or restarted): one
            // fresh connection is tried for the frame, and the whole frame is sent again.
            Outgoing &front = target.queue.front();
            const bool second = front.hadBrokenConnection;
            front.hadBrokenConnection = true;
            disconnect(target, settled);
            if (second)
                finishFront(target, SendOutcome::Dropped, settled);
            return false;
        }
        return true;
    }

    void readReplies(std::int32_t id, Target &target, std::vector<Settled> &settled)
    {
        if (target.awaiting.empty())
            return;
        char buffer[4096];
        bool closed = false;
        for (;;) {
            const long n = net::receiveSome(target.socket.get(), buffer, sizeof buffer);
            if (n > 0) {
                target.replies.append(buffer, std::size_t(n));
                continue;
            }
            if (n < 0 && net::interrupted(net::lastError()))
                continue;
            closed = n == 0 || !net::wouldBlock(net::lastError());
            break;
        }
        // Replies that came before the end of the stream still count.
        std::size_t used = 0;
        while (target.replies.size() - used >= kSyncReplySize && !target.awaiting.empty()) {
            const std::uint32_t magic = readLittleEndian32(target.replies.data() + used);
            const std::uint32_t verdict = readLittleEndian32(target.replies.data() + used + 4);
            used += kSyncReplySize;
            if (magic != kSyncMagic) {
                closed = true; // not a peer of this protocol
                break;
            }
            Awaiting &a = target.awaiting.front();
            settled.push_back(
                { std::move(a.done), verdict == kSyncRefused ? SendOutcome::Refused : SendOutcome::Delivered });
            target.awaiting.pop_front();
        }
        if (closed) {
            disconnect(target, settled, id);
            return;
        }
        target.replies.erase(0, used);
    }

    // Done is moved out (or settled) by the caller before when it still matters.
    void finishFront(Target &target, SendOutcome outcome, std::vector<Settled> &settled)
    {
        Outgoing outgoing = std::move(target.queue.front());
        target.queue.pop_front();
        target.lastUsed = ++m_uses;
        m_queuedBytes -= outgoing.bytes.size() + kEntryOverhead;
        m_buffers.give(std::move(outgoing.bytes));
        // Pushed without a done too, so every frame given up on is counted.
        settled.push_back({ std::move(outgoing.done), outcome });
    }

    bool incomingEmpty()
    {
        const std::lock_guard lock(m_incomingMutex);
        return m_incoming.empty();
    }

    bool allSettled() const
    {
        return std::all_of(m_targets.begin(), m_targets.end(),
            [](const auto &t) { return t.second.queue.empty() && t.second.awaiting.empty(); });
    }

    // Keeps a few idle connections for the next frames; closes the least recently used.
    void pruneIdleTargets()
    {
        while (m_targets.size() > kMaxIdleTargets) {
            auto oldest = m_targets.end();
            for (auto it = m_targets.begin(); it != m_targets.end(); ++it)
                if (it->second.queue.empty() && it->second.awaiting.empty()
                    && (oldest == m_targets.end() || it->second.lastUsed < oldest->second.lastUsed))
                    oldest = it;
            if (oldest == m_targets.end())
                return;
            m_targets.erase(oldest);
        }
    }

    // What to wait for: a frame posted, a socket that takes more or has a reply, a busy
    // endpoint that may have room, or the first deadline.
    int pollSet(std::vector<net::PollFd> &fds)
    {
        fds.clear();
        net::PollFd wake {};
        wake.fd = m_waker.pollHandle();
        wake.events = POLLIN;
        fds.push_back(wake);
        auto until = Clock::time_point::max();
        for (const auto &[id, target] : m_targets) {
            if (!target.queue.empty())
                until = std::min(until, target.queue.front().deadline);
            if (!target.awaiting.empty())
                until = std::min(until, target.awaiting.front().deadline);
            if (target.busy)
                until = std::min(until, Clock::now() + kBusyRetry);
            short events = 0;
            switch (target.phase) {
            case Phase::Idle: break;
            case Phase::Connecting:
            case Phase::Greeting: events = POLLOUT; break;
            case Phase::Proving: events = POLLIN; break;
            case Phase::Ready:
                if (target.waitingToWrite)
                    events |= POLLOUT;
                if (!target.awaiting.empty())
                    events |= POLLIN;
                break;
            }
            if (target.phase != Phase::Idle && target.phase != Phase::Ready)
                until = std::min(until, target.handshakeDeadline);
            if (events != 0) {
                net::PollFd fd {};
                fd.fd = target.socket.get();
                fd.events = events;
                fds.push_back(fd);
            }
        }
        if (until == Clock::time_point::max())
            return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        return int(std::max<long long>(left, 0));
    }

    Logger m_log;
    unsigned m_transports;
    net::NetworkUse m_network;
    net::Waker m_waker;
    std::thread m_thread;

    std::atomic<std::uint64_t> m_nextSequence { 1 };
    std::atomic<std::size_t> m_queuedBytes { 0 };
    std::atomic<bool> m_stopping { false };
    std::atomic<std::uint64_t> m_lost { 0 };
    std::atomic<bool> m_queueing { false }; // the last frame posted was queued
    // When the last post returned, in ticks of the steady clock.
    std::atomic<Clock::rep> m_lastPostEnd { 0 };

    BufferPool m_buffers;
    std::mutex m_incomingMutex;
    std::vector<std::pair<std::int32_t, Outgoing>> m_incoming;
    Burst m_postDropBurst;

    std::mutex m_mutex; // the targets: held by the sender thread or a caller writing at once
    std::map<std::int32_t, Target> m_targets;
    std::vector<std::pair<std::int32_t, Outgoing>> m_takenIncoming; // empty between hand-overs
    std::uint64_t m_uses = 0;
    std::uint64_t m_failedProofs = 0;
    Burst m_proofBurst;
};

} // namespace

std::unique_ptr<ClientTransport> makeClientTransport(Logger log, unsigned transports)
{
    return std::make_unique<SocketClientTransport>(log, transports);
}

} // namespace korvel::link
