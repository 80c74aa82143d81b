// SPDX-License-Identifier: MIT
// The sending side of the link over Unix stream sockets (Linux): one sender thread that
// writes queued frames to their endpoints without ever making a caller wait.
#include "Frame.h"
#include "Transport.h"
#include "UnixSocket.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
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
// Connections kept open to endpoints with nothing queued.
constexpr std::size_t kMaxIdleTargets = 8;

struct Outgoing
{
    std::string frame;
    Clock::time_point deadline;
    SendDone done;
    std::uint64_t sequence = 0; // order of posting, over all targets
    bool hadBrokenConnection = false;
};

// What the sender thread keeps per endpoint ID.
struct Target
{
    std::deque<Outgoing> queue;
    UniqueFd fd;
    std::size_t written = 0; // bytes of the front frame already written to fd
    bool waitingToWrite = false;
    bool busy = false; // the last connect found the backlog full
    // A run of drops is reported once; it ends when a frame posted after its last drop
    // is delivered.
    bool dropping = false;
    std::uint64_t lastDropped = 0;
    Clock::time_point lastUsed;
};

class UnixClientTransport final : public ClientTransport
{
public:
    UnixClientTransport()
        : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        m_thread = std::thread([this] { run(); });
    }

    ~UnixClientTransport() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        wake();
        m_thread.join();
    }

    bool isRunning(std::int32_t id) override { return connectToEndpoint(id).state != ConnectState::Absent; }

    void post(std::int32_t id, std::int32_t slot, std::string_view text, SendDone done) override
    {
        {
            const std::lock_guard lock(m_mutex);
            // A text the server would refuse is not sent at all.
            const std::size_t cost = kFrameHeaderSize + text.size() + kEntryOverhead;
            if (text.size() > kMaxFrameText || m_queuedBytes + cost > kMaxQueuedBytes) {
                // Reported by the sender thread.
                auto &dropped = m_droppedOnPost[id];
                ++dropped.count;
                dropped.lastSequence = m_nextSequence++;
            } else {
                m_queuedBytes += cost;
                m_incoming.emplace_back(id,
                    Outgoing { encodeFrame(slot, text), Clock::now() + kSendBound, std::move(done), m_nextSequence++ });
                done = nullptr;
            }
        }
        if (done)
            done(false);
        wake();
    }

private:
    void wake()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(m_wake.get(), &one, sizeof one);
    }

    void run()
    {
        for (;;) {
            const bool stopping = takeIncoming();
            const auto now = Clock::now();
            for (auto &[id, target] : m_targets)
                serve(id, target, now);
            pruneIdleTargets();
            if (stopping && allQueuesEmpty())
                break;
            waitForWork();
        }
    }

    // Moves newly posted frames to their targets' queues; true once asked to stop.
    bool takeIncoming()
    {
        std::uint64_t counter = 0;
        [[maybe_unused]] const ssize_t ignored = ::read(m_wake.get(), &counter, sizeof counter);
        std::deque<std::pair<std::int32_t, Outgoing>> incoming;
        std::map<std::int32_t, DroppedOnPost> droppedOnPost;
        bool stopping = false;
        {
            const std::lock_guard lock(m_mutex);
            incoming.swap(m_incoming);
            droppedOnPost.swap(m_droppedOnPost);
            stopping = m_stopping;
        }
        for (auto &[id, outgoing] : incoming)
            m_targets[id].queue.push_back(std::move(outgoing));
        for (const auto &[id, dropped] : droppedOnPost)
            reportDropped(id, m_targets[id], dropped.count, dropped.lastSequence,
                "longer than 16 MiB or no room in the send queue");
        return stopping;
    }

    void serve(std::int32_t id, Target &target, Clock::time_point now)
    {
        target.waitingToWrite = false;
        target.busy = false;
        dropExpired(id, target, now);
        while (!target.queue.empty()) {
            if (!target.fd.valid() && !connect(id, target))
                return;
            if (!writeFront(target))
                return;
        }
    }

    // Drops frames whose time is up, from the front, and reports the start of a run.
    void dropExpired(std::int32_t id, Target &target, Clock::time_point now)
    {
        const auto alive = std::find_if(
            target.queue.begin(), target.queue.end(), [&](const Outgoing &o) { return o.deadline > now; });
        const auto dropped = std::size_t(alive - target.queue.begin());
        if (dropped == 0)
            return;
        // Reported before anyone waiting on these frames hears of it.
        reportDropped(id, target, dropped, target.queue[dropped - 1].sequence, "not taken within one second");
        if (target.written > 0) {
            // A partly written frame leaves the stream unusable.
            target.fd.reset();
            target.written = 0;
        }
        for (std::size_t i = 0; i < dropped; ++i)
            finishFront(target, false);
    }

    void reportDropped(
        std::int32_t id, Target &target, std::size_t dropped, std::uint64_t lastSequence, const char *why)
    {
        if (dropped == 0)
            return;
        target.lastDropped = std::max(target.lastDropped, lastSequence);
        if (target.dropping)
            return;
        target.dropping = true;
        // One line per run: further drops stay quiet until the endpoint takes a frame.
        std::cout << "Link: dropped " << dropped << (dropped == 1 ? " message" : " messages") << " to endpoint " << id
                  << ": " << why << std::endl;
    }

    // False when nothing can be written now.
    bool connect(std::int32_t id, Target &target)
    {
        Connection connection = connectToEndpoint(id);
        switch (connection.state) {
        case ConnectState::Connected:
            target.fd = std::move(connection.fd);
            target.written = 0;
            return true;
        case ConnectState::Busy: target.busy = true; return false;
        case ConnectState::Absent:
            // Not running: what waits for it is dropped without notice, as a send to an
            // endpoint that is not running always is.
            while (!target.queue.empty())
                finishFront(target, false);
            return false;
        }
        return false;
    }

    // Writes as much of the front frame as the socket takes; false when it takes no more.
    bool writeFront(Target &target)
    {
        Outgoing &front = target.queue.front();
        const ssize_t n = ::send(target.fd.get(), front.frame.data() + target.written,
            front.frame.size() - target.written, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            target.written += std::size_t(n);
            if (target.written == front.frame.size()) {
                target.written = 0;
                if (front.sequence > target.lastDropped)
                    target.dropping = false;
                finishFront(target, true);
            }
            return true;
        }
        if (n < 0 && errno == EINTR)
            return true;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            target.waitingToWrite = true;
            return false;
        }
        // The endpoint closed the kept connection (it stopped, moved or restarted): one
        // fresh connection is tried for the frame, and the whole frame is sent again.
        target.fd.reset();
        target.written = 0;
        if (front.hadBrokenConnection)
            finishFront(target, false);
        else
            front.hadBrokenConnection = true;
        return true;
    }

    void finishFront(Target &target, bool delivered)
    {
        Outgoing outgoing = std::move(target.queue.front());
        target.queue.pop_front();
        target.lastUsed = Clock::now();
        {
            const std::lock_guard lock(m_mutex);
            m_queuedBytes -= outgoing.frame.size() + kEntryOverhead;
        }
        if (outgoing.done)
            outgoing.done(delivered);
    }

    bool allQueuesEmpty() const
    {
        return std::all_of(m_targets.begin(), m_targets.end(), [](const auto &t) { return t.second.queue.empty(); });
    }

    // Keeps a few idle connections for the next frames; closes the least recently used.
    void pruneIdleTargets()
    {
        while (m_targets.size() > kMaxIdleTargets) {
            auto oldest = m_targets.end();
            for (auto it = m_targets.begin(); it != m_targets.end(); ++it)
                if (it->second.queue.empty()
                    && (oldest == m_targets.end() || it->second.lastUsed < oldest->second.lastUsed))
                    oldest = it;
            if (oldest == m_targets.end())
                return;
            m_targets.erase(oldest);
        }
    }

    // Sleeps until a frame is posted, a socket takes more, a busy endpoint may have room,
    // or the first deadline passes.
    void waitForWork()
    {
        std::vector<pollfd> fds { { m_wake.get(), POLLIN, 0 } };
        auto until = Clock::time_point::max();
        for (const auto &[id, target] : m_targets) {
            if (target.queue.empty())
                continue;
            until = std::min(until, target.queue.front().deadline);
            if (target.busy)
                until = std::min(until, Clock::now() + kBusyRetry);
            if (target.waitingToWrite)
                fds.push_back({ target.fd.get(), POLLOUT, 0 });
        }
        int timeout = -1;
        if (until != Clock::time_point::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
            timeout = int(std::max<decltype(left)>(left, 0));
        }
        ::poll(fds.data(), fds.size(), timeout);
    }

    UniqueFd m_wake;
    std::thread m_thread;

    std::mutex m_mutex;
    std::deque<std::pair<std::int32_t, Outgoing>> m_incoming;
    struct DroppedOnPost
    {
        std::size_t count = 0;
        std::uint64_t lastSequence = 0;
    };
    std::map<std::int32_t, DroppedOnPost> m_droppedOnPost;
    std::uint64_t m_nextSequence = 1;
    std::size_t m_queuedBytes = 0;
    bool m_stopping = false;

    // Owned by the sender thread.
    std::map<std::int32_t, Target> m_targets;
};

} // namespace

std::unique_ptr<ClientTransport> makeClientTransport()
{
    return std::make_unique<UnixClientTransport>();
}

} // namespace korvel::link
