// SPDX-License-Identifier: MIT
// The receiving side of the link over Unix stream sockets in the abstract namespace (Linux).
#include "UnixSocket.h"

#include "Frame.h"
#include "Transport.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace korvel::link {

namespace {

constexpr int kListenBacklog = 64;
constexpr std::size_t kReadChunk = 64 * 1024;
// Bytes read from one peer per loop turn, so one busy peer cannot starve the others.
constexpr std::size_t kReadBudgetPerTurn = 1024 * 1024;

class UnixServerTransport final : public ServerTransport
{
public:
    explicit UnixServerTransport(FrameHandler handler)
        : m_handler(std::move(handler))
        , m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        m_thread = std::thread([this] { run(); });
    }

    ~UnixServerTransport() override
    {
        runOnLoop([this] {
            closeAll();
            m_stopping = true;
        });
        m_thread.join();
    }

    bool listen(std::int32_t id, std::string &error) override
    {
        UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        const EndpointAddress address = endpointAddress(id);
        if (!fd.valid() || ::bind(fd.get(), reinterpret_cast<const sockaddr *>(&address.address), address.length) != 0
            || ::listen(fd.get(), kListenBacklog) != 0) {
            const int code = errno;
            error = code == EADDRINUSE ? "the name is already taken by another process" : std::strerror(code);
            runOnLoop([this] { drainAndCloseAll(); });
            return false;
        }
        runOnLoop([this, &fd] {
            drainAndCloseAll();
            m_listener = std::move(fd);
        });
        return true;
    }

    void close() override
    {
        runOnLoop([this] { drainAndCloseAll(); });
    }

private:
    struct Peer
    {
        UniqueFd fd;
        FrameDecoder decoder;
    };

    // Runs task on the receiving thread and waits for it, so sockets are only ever
    // touched by that thread.
    void runOnLoop(std::function<void()> task)
    {
        std::unique_lock lock(m_mutex);
        const std::uint64_t ticket = ++m_tasksQueued;
        m_tasks.push_back(std::move(task));
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(m_wake.get(), &one, sizeof one);
        m_tasksDoneChanged.wait(lock, [&] { return m_tasksDone >= ticket; });
    }

    void runTasks()
    {
        std::uint64_t counter = 0;
        [[maybe_unused]] const ssize_t ignored = ::read(m_wake.get(), &counter, sizeof counter);
        std::deque<std::function<void()>> tasks;
        {
            const std::lock_guard lock(m_mutex);
            tasks.swap(m_tasks);
        }
        for (auto &task : tasks)
            task();
        {
            const std::lock_guard lock(m_mutex);
            m_tasksDone += tasks.size();
        }
        m_tasksDoneChanged.notify_all();
    }

    // Frames that reached the socket buffers while the name was held were sent while this
    // endpoint was running: take them in before closing, so a sender's success holds.
    void drainAndCloseAll()
    {
        if (m_listener.valid())
            acceptPeers();
        for (Peer &peer : m_peers)
            serve(peer);
        closeAll();
    }

    void closeAll()
    {
        m_listener.reset();
        m_peers.clear();
    }

    void run()
    {
        std::vector<pollfd> fds;
        while (!m_stopping) {
            fds.clear();
            fds.push_back({ m_wake.get(), POLLIN, 0 });
            if (m_listener.valid())
                fds.push_back({ m_listener.get(), POLLIN, 0 });
            for (const Peer &peer : m_peers)
                fds.push_back({ peer.fd.get(), POLLIN, 0 });
            if (::poll(fds.data(), fds.size(), -1) < 0)
                continue;

            std::size_t index = 0;
            const bool wake = fds[index++].revents != 0;
            const bool incoming = m_listener.valid() && fds[index++].revents != 0;
            // Peers accepted below are not in fds yet; serve the ones polled.
            auto peer = m_peers.begin();
            for (; index < fds.size(); ++index) {
                if (fds[index].revents != 0 && !serve(*peer)) {
                    peer = m_peers.erase(peer);
                    continue;
                }
                ++peer;
            }
            if (incoming)
                acceptPeers();
            // Tasks last: one may close every socket polled above.
            if (wake)
                runTasks();
        }
    }

    void acceptPeers()
    {
        for (;;) {
            UniqueFd fd(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (!fd.valid()) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return;
            }
            if (peerIsSameUser(fd.get()))
                m_peers.push_back(Peer { std::move(fd), {} });
            // A peer of another user is dropped at once, unread.
        }
    }

    // Reads what the peer sent; false when the peer is done or broke the protocol.
    bool serve(Peer &peer)
    {
        char buffer[kReadChunk];
        std::size_t budget = kReadBudgetPerTurn;
        while (budget > 0) {
            const ssize_t got = ::recv(peer.fd.get(), buffer, sizeof buffer, 0);
            if (got > 0) {
                if (!peer.decoder.feed(buffer, std::size_t(got), m_handler))
                    return false;
                budget -= std::min(budget, std::size_t(got));
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
        return true;
    }

    FrameHandler m_handler;
    UniqueFd m_wake;
    std::thread m_thread;

    std::mutex m_mutex;
    std::condition_variable m_tasksDoneChanged;
    std::deque<std::function<void()>> m_tasks;
    std::uint64_t m_tasksQueued = 0;
    std::uint64_t m_tasksDone = 0;

    // Owned by the receiving thread.
    bool m_stopping = false;
    UniqueFd m_listener;
    std::list<Peer> m_peers;
};

} // namespace

std::unique_ptr<ServerTransport> makeServerTransport(FrameHandler handler)
{
    return std::make_unique<UnixServerTransport>(std::move(handler));
}

} // namespace korvel::link
