// SPDX-License-Identifier: MIT
#include "app/StdoutCapture.h"

#include <QMetaObject>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// Bytes read from the pipe per lock hold, so the owner's thread is never kept waiting long.
constexpr qsizetype kDrainChunk = 1 << 20;
// Copies to the original standard output that pile up beyond this are dropped: a stalled
// terminal must not make the process grow without end.
constexpr qsizetype kCopyBacklogLimit = 64 << 20;
// How long stopping waits for the copy to reach the original output. Enough for a file or
// a terminal; a pipe nobody reads loses the rest instead of holding the program's exit.
constexpr std::chrono::milliseconds kCopyGracePeriod { 250 };

StdoutCapture *activeCapture = nullptr;

void stopActiveCaptureAtExit()
{
    if (activeCapture)
        activeCapture->stop();
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                // The original output was left non-blocking by whoever started us.
                pollfd pfd { fd, POLLOUT, 0 };
                ::poll(&pfd, 1, -1);
                continue;
            }
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

void pointStdoutAtNull()
{
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0)
        return;
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
}

} // namespace

// The copy to the original standard output, shared by the capture and the copy thread so
// the thread can be left behind, still blocked in a write, without touching a dead object.
struct StdoutCapture::CopyChannel
{
    explicit CopyChannel(int fd)
        : fd(fd)
    { }
    ~CopyChannel() { ::close(fd); }

    void append(const char *data, qsizetype size)
    {
        {
            std::lock_guard lock(mutex);
            if (broken || backlog.size() >= kCopyBacklogLimit)
                return;
            backlog.append(data, size);
        }
        wake.notify_all();
    }

    void run()
    {
        // A reader that has gone makes the write fail with EPIPE; the signal it raises stays
        // blocked in this thread and is taken back, so it never ends the process.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return !backlog.isEmpty() || closing; });
            if (backlog.isEmpty())
                break; // closing, and everything is copied
            QByteArray chunk;
            chunk.swap(backlog);
            lock.unlock();
            const bool written = writeAll(fd, chunk.constData(), chunk.size());
            lock.lock();
            if (!written) {
                broken = true;
                backlog.clear();
                const timespec noWait {};
                while (sigtimedwait(&pipeSignal, nullptr, &noWait) == SIGPIPE) { }
                break;
            }
        }
        finished = true;
        wake.notify_all();
    }

    const int fd;
    std::mutex mutex;
    std::condition_variable wake;
    QByteArray backlog;
    bool closing = false;
    bool finished = false;
    bool broken = false;
};

StdoutCapture::StdoutCapture(QObject *parent)
    : QObject(parent)
{ }

StdoutCapture::~StdoutCapture()
{
    stop();
}

bool StdoutCapture::start()
{
    if (m_active)
        return true;
    std::cout.flush();
    std::fflush(stdout);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    int wakeFds[2];
    if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return false;
    }
    // fd 1 may be closed (started without a standard output): then there is nothing to copy to.
    m_savedStdout = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    m_readEnd = pipeFds[0];
    m_wakeRead = wakeFds[0];
    m_wakeWrite = wakeFds[1];
    ::fcntl(m_readEnd, F_SETFL, ::fcntl(m_readEnd, F_GETFL) | O_NONBLOCK);

    // Unbuffered stdio keeps printf, std::cout and raw writes to fd 1 in the order they were made.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::close(pipeFds[1]);

    m_stopping = false;
    m_active = true;
    m_reader = std::thread([this] { readerLoop(); });
    const int copyFd = m_savedStdout >= 0 ? ::fcntl(m_savedStdout, F_DUPFD_CLOEXEC, 3) : -1;
    if (copyFd >= 0) {
        m_copy = std::make_shared<CopyChannel>(copyFd);
        m_copyThread = std::thread([copy = m_copy] { copy->run(); });
    }

    static const bool atExitRegistered = std::atexit(stopActiveCaptureAtExit) == 0;
    Q_UNUSED(atExitRegistered);
    activeCapture = this;
    return true;
}

void StdoutCapture::stop()
{
    if (!m_active)
        return;
    std::cout.flush();
    std::fflush(stdout);
    bool copyBroken = false;
    if (m_copy) {
        std::lock_guard lock(m_copy->mutex);
        copyBroken = m_copy->broken;
    }
    if (m_savedStdout >= 0 && !copyBroken)
        ::dup2(m_savedStdout, STDOUT_FILENO);
    else if (m_savedStdout >= 0)
        pointStdoutAtNull();
    else
        ::close(STDOUT_FILENO);

    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    const char wake = 1;
    [[maybe_unused]] const ssize_t woken = ::write(m_wakeWrite, &wake, 1);
    m_reader.join();

    // A later write to an output that is stuck or gone would hang or kill the program.
    if (!finishCopy() && m_savedStdout >= 0)
        pointStdoutAtNull();

    closeFd(m_readEnd);
    closeFd(m_wakeRead);
    closeFd(m_wakeWrite);
    closeFd(m_savedStdout);
    m_active = false;
    if (activeCapture == this)
        activeCapture = nullptr;
}

bool StdoutCapture::finishCopy()
{
    if (!m_copy)
        return true;
    std::unique_lock lock(m_copy->mutex);
    m_copy->closing = true;
    m_copy->wake.notify_all();
    const bool finished = m_copy->wake.wait_for(lock, kCopyGracePeriod, [this] { return m_copy->finished; });
    const bool usable = finished && !m_copy->broken;
    if (!finished)
        m_copy->backlog.clear();
    lock.unlock();
    if (finished)
        m_copyThread.join();
    else
        m_copyThread.detach(); // blocked in a write; it ends with the process
    m_copy.reset();
    return usable;
}

QString StdoutCapture::takeText()
{
    QByteArray bytes;
    if (m_active) {
        std::cout.flush();
        std::fflush(stdout);
        std::lock_guard lock(m_mutex);
        while (drainPipeLocked()) { }
        bytes.swap(m_pending);
    } else {
        std::lock_guard lock(m_mutex);
        bytes.swap(m_pending);
    }
    return m_decoder.decode(bytes);
}

bool StdoutCapture::drainPipeLocked()
{
    char buffer[65536];
    qsizetype taken = 0;
    while (taken < kDrainChunk) {
        const ssize_t n = ::read(m_readEnd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        m_pending.append(buffer, n);
        if (m_copy)
            m_copy->append(buffer, n);
        taken += n;
    }
    if (taken == 0)
        return false;
    if (!m_notifyQueued && !m_stopping) {
        m_notifyQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                {
                    std::lock_guard lock(m_mutex);
                    m_notifyQueued = false;
                    if (m_pending.isEmpty())
                        return;
                }
                emit textAvailable();
            },
            Qt::QueuedConnection);
    }
    return taken >= kDrainChunk;
}

void StdoutCapture::readerLoop()
{
    bool pipeOpen = true;
    for (;;) {
        pollfd fds[2] = { { pipeOpen ? m_readEnd : -1, POLLIN, 0 }, { m_wakeRead, POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        std::lock_guard lock(m_mutex);
        if (fds[0].revents & POLLIN) {
            while (drainPipeLocked()) { }
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            // Every writer is gone (fd 1 closed by someone): wait for the stop request only.
            pipeOpen = false;
        }
        if (m_stopping || (fds[1].revents & POLLIN)) {
            while (drainPipeLocked()) { }
            break;
        }
    }
}
