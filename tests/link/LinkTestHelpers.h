// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace linktest {

// Endpoint IDs private to this test process (a block of 64 from getpid()).
std::int32_t uniqueId(int offset);

// This test run's own folder of endpoint files ($XDG_RUNTIME_DIR/korvel-link), created
// 0700 when missing; the runtime folder is private to the run.
std::string linkFolder();

// The socket address of endpoint id as a peer must build it from the documented rule,
// without the library: the socket file "<id>.sock" in the folder (uid is not part of it).
struct Address
{
    sockaddr_un address {};
    socklen_t length = 0;
};
Address endpointAddress(unsigned uid, std::int32_t id);

// A raw stream socket connected to endpoint id of uid; -1 on failure.
int rawConnect(unsigned uid, std::int32_t id);
// A raw listening socket bound to endpoint id of uid; -1 on failure.
int rawListen(unsigned uid, std::int32_t id);
// A frame built by hand from the documented layout.
std::string rawFrame(std::int32_t slot, std::uint32_t declaredLength, const std::string &text);
bool writeAll(int fd, const std::string &bytes);
// Whether the peer closes fd within the time (reads and discards anything else).
bool closedByPeer(int fd, std::chrono::milliseconds within);

// Reads the oldest message of a slot of this process's server through the C functions,
// removing it. Waits up to the given time for one to arrive; "" when none did.
std::string takeMessage(std::int32_t slot, std::chrono::milliseconds wait = std::chrono::seconds(5));

// A child process forked at once (so before the test starts any thread). It waits until
// released, runs its body and exits with the body's result.
class ForkedChild
{
public:
    explicit ForkedChild(std::function<int()> body);
    ~ForkedChild();
    ForkedChild(const ForkedChild &) = delete;
    ForkedChild &operator=(const ForkedChild &) = delete;

    void release();
    // The child's exit code, or -1 when it did not exit normally.
    int wait();

private:
    int m_pid = -1;
    int m_go = -1;
    bool m_waited = false;
};

} // namespace linktest
