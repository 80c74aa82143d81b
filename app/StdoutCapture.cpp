// SPDX-License-Identifier: MIT
// What the standard-output capture does the same on every platform: keeping what was read,
// announcing it, and the copy to the original output. The pipe and descriptor 1 are the
// platform's (platform/StdoutCapture_posix.cpp, platform/StdoutCapture_win.cpp).
#include "app/StdoutCapture.h"

#include "app/platform/OutputDescriptor.h"

#include <QMetaObject>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>

namespace {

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

} // namespace

// The copy to the original standard output, shared by the capture and the copy thread so
// the thread can be left behind, still blocked in a write, without touching a dead object.
struct StdoutCapture::CopyChannel
{
    explicit CopyChannel(int fd)
        : fd(fd)
    { }
    ~CopyChannel() { OutputDescriptor::close(fd); }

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
        OutputDescriptor::BrokenPipeGuard pipeGuard;
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return !backlog.isEmpty() || closing; });
            if (backlog.isEmpty())
                break; // closing, and everything is copied
            QByteArray chunk;
            chunk.swap(backlog);
            lock.unlock();
            const bool written = OutputDescriptor::writeAll(fd, chunk.constData(), chunk.size());
            lock.lock();
            if (!written) {
                broken = true;
                backlog.clear();
                pipeGuard.discardPending();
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

void StdoutCapture::startCopy(int fd)
{
    m_copy = std::make_shared<CopyChannel>(fd);
    m_copyThread = std::thread([copy = m_copy] { copy->run(); });
}

bool StdoutCapture::copyBroken()
{
    if (!m_copy)
        return false;
    std::lock_guard lock(m_copy->mutex);
    return m_copy->broken;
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
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_active)
            while (drainPipeLocked()) { }
        bytes.swap(m_pending);
    }
    return m_decoder.decode(bytes);
}

void StdoutCapture::keepLocked(const char *data, qsizetype size)
{
    m_pending.append(data, size);
    if (m_copy)
        m_copy->append(data, size);
    if (m_notifyQueued || m_stopping)
        return;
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

bool StdoutCapture::anotherIsActive()
{
    return activeCapture != nullptr;
}

void StdoutCapture::becomeActive()
{
    static const bool atExitRegistered = std::atexit(stopActiveCaptureAtExit) == 0;
    Q_UNUSED(atExitRegistered);
    activeCapture = this;
}

void StdoutCapture::stopBeingActive()
{
    if (activeCapture == this)
        activeCapture = nullptr;
}
