// SPDX-License-Identifier: MIT
// The TCP transport of the server: a handshake (right, wrong or made of the input) and
// then frames, over a real loopback connection to a server of the library that runs for
// the whole session.
//
// The first byte of an input chooses what is sent before the rest of it:
//   0  the right client proof, then the rest as frames
//   1  nothing: the rest is the handshake and whatever follows
//   2  the right proof with one byte changed (the second byte of the input says which)
//   3  the right proof, the rest as frames, then a sync request
// The server must prove itself exactly when the client did, never answer anything
// before, and answer a sync request with a sync reply; the store stays within its bound.
#include "korvel_link_api.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "link tcp: %s\n", what.c_str());
    std::abort();
}

struct Listener
{
    korvel_link_server *server = nullptr;
    int port = 0;
    std::string clientHello;
    std::string serverHello;
};

std::string unhex(const std::string &hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

const Listener &listener()
{
    static const Listener l = [] {
        static char runtime[] = "/tmp/korvel-link-fuzz-XXXXXX";
        if (!mkdtemp(runtime))
            fail("no runtime folder");
        setenv("XDG_RUNTIME_DIR", runtime, 1);
        Listener result;
        const std::int32_t id = 1800000000 + std::int32_t(getpid() % 100000);
        if (korvel_link_server_open(id, KORVEL_LINK_TCP, nullptr, nullptr, &result.server) != KORVEL_LINK_OK)
            fail("cannot open the server");
        std::ifstream file(std::string(runtime) + "/korvel-link/" + std::to_string(id));
        std::string key, value;
        while (file >> key >> value) {
            if (key == "port")
                result.port = std::stoi(value);
            else if (key == "client-proof")
                result.clientHello = "KVL1" + unhex(value);
            else if (key == "server-proof")
                result.serverHello = "KVL1" + unhex(value);
        }
        if (result.port == 0 || result.clientHello.size() != 36 || result.serverHello.size() != 36)
            fail("unreadable rendezvous file");
        return result;
    }();
    return l;
}

using Clock = std::chrono::steady_clock;

// Waits for events on fd until the deadline. libFuzzer's timer signal (every half
// -timeout) interrupts a waiting call: the wait goes on for the time left, so a run
// never fails for when the signal came.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p { fd, events, 0 };
        const int n = poll(&p, 1, int(std::max<long long>(left, 0)));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

int connectTo(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return fd;
    // Interrupted, the connect goes on by itself; its outcome comes with writability.
    int error = errno;
    if (error == EINTR && waitFor(fd, POLLOUT, Clock::now() + std::chrono::seconds(10))) {
        socklen_t length = sizeof error;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    }
    if (error != 0)
        fail(std::string("cannot connect: ") + std::strerror(error));
    return fd;
}

// Writes what the server takes; a server that hung up ends the writing early.
void writeAll(int fd, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}

// Everything the server writes until it closes the connection.
std::string readToEnd(int fd)
{
    std::string got;
    char buffer[4096];
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    for (;;) {
        if (!waitFor(fd, POLLIN, deadline))
            fail("the server neither answered nor closed");
        const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return got;
        got.append(buffer, std::size_t(n));
    }
}

void drain(korvel_link_server *server)
{
    static std::vector<char> buffer(17 * 1024 * 1024); // once: zeroing it per input would dominate
    std::int32_t slot = 0;
    while (korvel_link_server_wait(server, 0, &slot) == 1) {
        std::uint32_t length = 0;
        korvel_link_server_take(server, slot, buffer.data(), std::uint32_t(buffer.size()), &length);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Listener &l = listener();
    const int mode = data[0] % 4;
    std::string rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    std::string hello;
    if (mode == 0 || mode == 3)
        hello = l.clientHello;
    else if (mode == 2) {
        hello = l.clientHello;
        const std::size_t at = rest.empty() ? 0 : std::uint8_t(rest[0]) % hello.size();
        hello[at] = char(hello[at] ^ 0x01);
    }
    const bool proven = mode == 0 || mode == 3 || (mode == 1 && rest.compare(0, 36, l.clientHello) == 0);

    const int fd = connectTo(l.port);
    writeAll(fd, hello + rest);
    if (mode == 3)
        writeAll(fd, std::string("SYNC\xff\xff\xff\xff", 8));
    shutdown(fd, SHUT_WR);
    const std::string answer = readToEnd(fd);
    close(fd);

    if (!proven && !answer.empty())
        fail("the server answered a client that did not prove the secret");
    if (proven && answer.compare(0, 36, l.serverHello) != 0)
        fail("the server did not prove itself to a client that did");
    for (std::size_t at = 36; proven && at + 8 <= answer.size(); at += 8)
        if (answer.compare(at, 4, "SYNC") != 0)
            fail("the server wrote something else than sync replies");
    drain(l.server);
    return 0;
}
