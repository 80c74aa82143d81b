// SPDX-License-Identifier: MIT
#include "LinkTestHelpers.h"

#include "korvel_link.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace linktest {

// Each process id owns 64 consecutive IDs: pid 1234 with offset 1 gives 1000000000 + 78976 + 1 =
// 1000078977. An offset outside 0 to 63 would land in the block of a neighbouring pid.
std::int32_t uniqueId(int offset)
{
    // Above the range of uniqueEndpointId() of the Qt tests, so the two never meet.
    return 1000000000 + std::int32_t(getpid()) * 64 + offset;
}

namespace {

// Every run of a test binary gets a runtime folder of its own, made before main (and
// so before any thread), so endpoints of parallel runs never meet.
struct PrivateRuntimeFolder
{
    std::string path;
    // Remembers which process made the folder, so a forked copy of this object cannot delete it
    // while the parent still uses it.
    pid_t owner = getpid();
    PrivateRuntimeFolder()
    {
        char templ[] = "/tmp/korvel-link-test-XXXXXX";
        // mkdtemp() writes the chosen name over the X's, so templ has to be a writable array. If
        // it fails, path stays empty and the destructor removes nothing.
        if (mkdtemp(templ)) {
            path = templ;
            setenv("XDG_RUNTIME_DIR", templ, 1);
        }
    }
    ~PrivateRuntimeFolder()
    {
        if (!path.empty() && getpid() == owner)
            std::system(("rm -rf '" + path + "'").c_str());
    }
};
PrivateRuntimeFolder g_runtime;

} // namespace

std::string linkFolder()
{
    const std::string folder = g_runtime.path + "/korvel-link";
    // Fails harmlessly when the folder is already there, so every caller can go through here
    // without checking first.
    mkdir(folder.c_str(), 0700);
    return folder;
}

Address endpointAddress(unsigned, std::int32_t id)
{
    Address a;
    const std::string path = linkFolder() + "/" + std::to_string(id) + ".sock";
    a.address.sun_family = AF_UNIX;
    // The extra byte copies the terminating null. With a ten-digit id the path is 56 characters
    // long, which fits the 108 bytes Linux gives sun_path.
    std::memcpy(a.address.sun_path, path.c_str(), path.size() + 1);
    a.length = socklen_t(sizeof a.address);
    return a;
}

int rawConnect(unsigned uid, std::int32_t id)
{
    const Address a = endpointAddress(uid, id);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<const sockaddr *>(&a.address), a.length) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int rawListen(unsigned uid, std::int32_t id)
{
    const Address a = endpointAddress(uid, id);
    // A socket file outlives its listener, and bind() refuses a path that already exists.
    unlink(a.address.sun_path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (bind(fd, reinterpret_cast<const sockaddr *>(&a.address), a.length) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string rawFrame(std::int32_t slot, std::uint32_t declaredLength, const std::string &text)
{
    std::string frame;
    // Both header fields go out as four bytes, lowest first: slot 2 with length 5 becomes 02 00 00
    // 00 05 00 00 00. The length is taken as given, not from text, so a test can declare one that
    // does not match.
    for (const std::uint32_t value : { std::uint32_t(slot), declaredLength })
        for (int i = 0; i < 4; ++i)
            frame += char((value >> (8 * i)) & 0xFF);
    return frame + text;
}

bool writeAll(int fd, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool closedByPeer(int fd, std::chrono::milliseconds within)
{
    const auto deadline = std::chrono::steady_clock::now() + within;
    char buffer[256];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p { fd, POLLIN, 0 };
        // Short waits let the loop look at its deadline again about every 20 ms.
        if (poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        // Zero bytes is an orderly close; a reset is how a close shows when the peer still had
        // unread data.
        if (n == 0 || (n < 0 && errno == ECONNRESET))
            return true;
    }
    return false;
}

std::string takeMessage(std::int32_t slot, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const std::int32_t size = GetServerParamSizeString(slot);
        if (size > 0) {
            std::vector<char> buffer(std::size_t(size) + 256, '\0');
            GetServerParamString(slot, buffer.data());
            ResetServerParamString(slot);
            return buffer.data();
        }
        // Tested after the look at the slot, so even a wait of zero checks once.
        if (std::chrono::steady_clock::now() >= deadline)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

ForkedChild::ForkedChild(std::function<int()> body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    m_pid = fork();
    if (m_pid == 0) {
        // The child must drop its own copy of the write end. Otherwise read() would never see end
        // of file when the parent closes its end without releasing, and the child could not leave
        // with 99.
        close(fds[1]);
        char go = 0;
        const bool released = read(fds[0], &go, 1) == 1;
        // _exit() skips static destructors and the flushing of inherited output buffers, which
        // belong to the parent.
        _exit(released ? body() : 99);
    }
    close(fds[0]);
    m_go = fds[1];
}

ForkedChild::~ForkedChild()
{
    if (m_go >= 0)
        close(m_go);
    // A child already waited for is left alone, since its pid may by now belong to another
    // process.
    if (m_pid > 0 && !m_waited) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

void ForkedChild::release()
{
    const char go = 1;
    [[maybe_unused]] const ssize_t n = write(m_go, &go, 1);
}

int ForkedChild::wait()
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    // Blocks until the child ends, so call release() first: an unreleased child waits on the pipe
    // this object holds open.
    waitpid(m_pid, &status, 0);
    m_waited = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace linktest
