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

// Bytes of frames waiting in all queues together; a frame beyond it is dropped at once.
constexpr std::size_t kMaxQueuedBytes = 64u * 1024u * 1024u;
// How often a connect is tried again while the target's backlog is full.
constexpr std::chrono::milliseconds kBusyRetry { 2 };
// Connections kept open to endpoints with nothing queued.
constexpr std::size_t kMaxIdleTargets = 8;

struct Outgoing
{
    std::string frame;
    Clock::time_point deadline;
    SendDone done;
    bool refused = false; // too large, or no room in the queue: dropped when its turn comes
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
    bool dropping = false; // in a run of dropped frames, already reported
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
        Outgoing outgoing;
        outgoing.deadline = Clock::now() + kSendBound;
        outgoing.done = std::move(done);
        {
            const std::lock_guard lock(m_mutex);
            // A text the server would refuse would also cost every frame after it on the
            // connection, so it never leaves.
            outgoing.refused = text.size() > kMaxFrameText || m_queuedBytes + text.size() > kMaxQueuedBytes;
            if (!outgoing.refused) {
                outgoing.frame = encodeFrame(slot, text);
                m_queuedBytes += outgoing.frame.size();
            }
            m_incoming.emplace_back(id, std::move(outgoing));
        }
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
        const std::lock_guard lock(m_mutex);
        incoming.swap(m_incoming);
        for (auto &[id, outgoing] : incoming)
            m_targets[id].queue.push_back(std::move(outgoing));
        return m_stopping;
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
        std::size_t dropped = 0;
        while (!target.queue.empty() && (target.queue.front().refused || target.queue.front().deadline <= now)) {
            if (target.written > 0) {
                // A partly written frame leaves the stream unusable.
                target.fd.reset();
                target.written = 0;
            }
            finishFront(target, false);
            ++dropped;
        }
        if (dropped == 0 || target.dropping)
            return;
        target.dropping = true;
        // One line per run: further drops stay quiet until the endpoint takes a frame.
        std::cout << "Link: endpoint " << id << " is not taking messages; dropped " << dropped
                  << (dropped == 1 ? " message" : " messages") << " not delivered within " << kSendBound.count()
                  << " ms" << std::endl;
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
            m_queuedBytes -= outgoing.frame.size();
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
