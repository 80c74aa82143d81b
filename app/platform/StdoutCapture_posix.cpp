// SPDX-License-Identifier: MIT
// Linux and other POSIX systems: descriptor 1 goes into a pipe that the reader thread
// polls together with a wake-up pipe; takeText() also drains the pipe itself, so it returns
// everything the caller's thread wrote before it.
#include "app/StdoutCapture.h"

#include "app/platform/OutputDescriptor.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <unistd.h>

namespace {

// Bytes read from the pipe per lock hold, so the owner's thread is never kept waiting long.
constexpr qsizetype kDrainChunk = 1 << 20;

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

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
    if (copyFd >= 0)
        startCopy(copyFd);
    becomeActive();
    return true;
}

void StdoutCapture::stop()
{
    if (!m_active)
        return;
    std::cout.flush();
    std::fflush(stdout);
    if (m_savedStdout >= 0 && !copyBroken())
        ::dup2(m_savedStdout, STDOUT_FILENO);
    else if (m_savedStdout >= 0)
        OutputDescriptor::pointStdoutAtNull();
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
        OutputDescriptor::pointStdoutAtNull();

    closeFd(m_readEnd);
    closeFd(m_wakeRead);
    closeFd(m_wakeWrite);
    closeFd(m_savedStdout);
    m_active = false;
    stopBeingActive();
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
        keepLocked(buffer, n);
        taken += n;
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
