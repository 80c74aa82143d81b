// SPDX-License-Identifier: MIT
#include "app/platform/OutputDescriptor.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace OutputDescriptor {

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

void close(int fd)
{
    ::close(fd);
}

void pointStdoutAtNull()
{
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0)
        return;
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
}

namespace {
sigset_t pipeSignal()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}
} // namespace

// A reader that has gone makes the write fail with EPIPE; the signal it raises stays
// blocked in this thread.
BrokenPipeGuard::BrokenPipeGuard()
{
    const sigset_t set = pipeSignal();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void BrokenPipeGuard::discardPending()
{
    const sigset_t set = pipeSignal();
    const timespec noWait {};
    while (sigtimedwait(&set, nullptr, &noWait) == SIGPIPE) { }
}

} // namespace OutputDescriptor
