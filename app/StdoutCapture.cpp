#include "app/StdoutCapture.h"

#include <QMetaObject>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <unistd.h>

namespace {

// Bytes read from the pipe per lock hold, so the owner's thread is never kept waiting long.
constexpr qsizetype kDrainChunk = 1 << 20;
// Copies to the original standard output that pile up beyond this are dropped: a stalled
// terminal must not make the process grow without end.
constexpr qsizetype kTeeBacklogLimit = 64 << 20;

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
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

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
    m_readerDone = false;
    m_teeEnabled = m_savedStdout >= 0;
    m_active = true;
    m_reader = std::thread([this] { readerLoop(); });
    m_tee = std::thread([this] { teeLoop(); });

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
    if (m_savedStdout >= 0)
        ::dup2(m_savedStdout, STDOUT_FILENO);
    else
        ::close(STDOUT_FILENO);

    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    const char wake = 1;
    [[maybe_unused]] const ssize_t woken = ::write(m_wakeWrite, &wake, 1);
    m_reader.join();
    {
        std::lock_guard lock(m_mutex);
        m_readerDone = true;
    }
    m_teeWake.notify_all();
    m_tee.join();

    closeFd(m_readEnd);
    closeFd(m_wakeRead);
    closeFd(m_wakeWrite);
    closeFd(m_savedStdout);
    m_active = false;
    if (activeCapture == this)
        activeCapture = nullptr;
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
        if (m_teeEnabled && m_teeBacklog.size() < kTeeBacklogLimit)
            m_teeBacklog.append(buffer, n);
        taken += n;
    }
    if (taken == 0)
        return false;
    m_teeWake.notify_one();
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

void StdoutCapture::teeLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_teeWake.wait(lock, [this] { return !m_teeBacklog.isEmpty() || m_readerDone; });
        if (m_teeBacklog.isEmpty())
            return; // the reader has finished and everything is copied
        QByteArray chunk;
        chunk.swap(m_teeBacklog);
        lock.unlock();
        if (!writeAll(m_savedStdout, chunk.constData(), chunk.size())) {
            lock.lock();
            m_teeEnabled = false;
            m_teeBacklog.clear();
            continue;
        }
        lock.lock();
    }
}
