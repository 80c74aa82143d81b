// SPDX-License-Identifier: MIT
// The loopback TCP transport through the handle API: the rendezvous file, the handshake
// from both sides, and the link over TCP alone. Peers are built by hand from the
// documented rules.
#include "LinkTestHelpers.h"

#include "korvel_link_api.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace linktest;
using namespace std::chrono_literals;

namespace {

// Hand-built TCP peers and library handles meet here through small files in one shared folder.
// Such a file holds a port and two 32-byte proofs. The connecting side sends "KVL1" and the client
// proof, the listening side answers "KVL1" and the server proof, and only then do frames flow. The
// helpers read and write the file and play either side on raw sockets, while Server and Client own
// library handles and close them at the end of their scope. A test therefore controls an
// endpoint's life by block scope, and names the endpoint by an ID from uniqueId.
struct RendezvousFile
{
    int port = 0;
    // Raw bytes here, hex text in the file. The connecting side sends this proof first.
    std::string clientProof; // 32 bytes
    // The listener's answer. It differs from clientProof so that sending back what was heard
    // proves nothing.
    std::string serverProof;
};

// Turns two digits at a time into one byte, so "5a11" gives the bytes 0x5A and 0x11. A last digit
// without a partner is dropped, and std::stoi throws when a pair does not start with a hex digit.
std::string unhex(const std::string &hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The bytes must be unsigned: a negative char would shift to a negative index into digits.
    // 0xA7 gives digits[10] and digits[7], "a7".
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The name is the bare decimal ID. The Unix socket of the same ID adds ".sock", so both files can
// lie side by side in the folder.
std::string rendezvousPath(std::int32_t id)
{
    return linkFolder() + "/" + std::to_string(id);
}

// Expects the five keys in exactly this order, one to a line, and gives nullopt at the first line
// that is missing or has another key. A file that cannot be opened fails at the first getline in
// the same way. Lines after the fifth are not looked at.
std::optional<RendezvousFile> readRendezvousFile(std::int32_t id)
{
    std::ifstream in(rendezvousPath(id));
    std::string line;
    std::vector<std::string> values;
    for (const char *key : { "korvel-link", "port", "pid", "client-proof", "server-proof" }) {
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test. The added space keeps a longer key with the same beginning from passing.
        if (!std::getline(in, line) || line.rfind(std::string(key) + " ", 0) != 0)
            return std::nullopt;
        // Skips the key and its one space: "port 4711" is cut at index 5 and leaves "4711".
        values.push_back(line.substr(std::strlen(key) + 1));
    }
    // The values follow the key order, so 1 is the port and 3 and 4 are the proofs. The first
    // line's value and the pid are required to be there but are not used.
    return RendezvousFile { std::stoi(values[1]), unhex(values[3]), unhex(values[4]) };
}

void writeRendezvousFile(std::int32_t id, const RendezvousFile &file, mode_t mode = 0600)
{
    const std::string path = rendezvousPath(id);
    // Removing the old name first means a new file is created, instead of writing through a link
    // or keeping the mode of an earlier file.
    unlink(path.c_str());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the mode is set. Process 1 exists on a running system, so the pid line does not give a
    // planted file away as stale.
    std::ofstream(path) << "korvel-link 1\nport " << file.port << "\npid 1\nclient-proof " << hex(file.clientProof)
                        << "\nserver-proof " << hex(file.serverProof) << "\n";
    // Set explicitly because the mode a new file gets from the stream depends on the umask.
    chmod(path.c_str(), mode);
}

// Gives a connected socket that the caller must close, or -1 after closing the one that failed to
// connect.
int tcpConnect(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A loopback listener on a port the system picks.
int tcpListener(int &port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    // The port stays 0, which asks the kernel for a free one. getsockname below then fills in the
    // port that was chosen.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Once listen succeeds the kernel completes connections by itself, up to the backlog, even if
    // nobody calls accept. The case of a listener that never accepts relies on this.
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(fd, 8) != 0
        || getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Reads exactly size bytes within the time; what arrived when it ends early.
std::string readBytes(int fd, std::size_t size, std::chrono::milliseconds within)
{
    const auto deadline = std::chrono::steady_clock::now() + within;
    std::string got;
    while (got.size() < size && std::chrono::steady_clock::now() < deadline) {
        pollfd p { fd, POLLIN, 0 };
        // A slice of 20 ms without data is no failure. The loop goes round again and lets the
        // deadline decide.
        if (poll(&p, 1, 20) <= 0)
            continue;
        char buffer[256];
        // Asks for no more than is still missing, so bytes beyond size stay in the socket. A later
        // call can then tell whether the peer sent anything after its handshake.
        const ssize_t n = recv(fd, buffer, std::min(sizeof buffer, size - got.size()), MSG_DONTWAIT);
        // Zero is the end of the peer's stream and a negative value an error. Both end the read
        // with what came so far, so a short result alone does not tell a close from a timeout.
        if (n <= 0)
            break;
        got.append(buffer, std::size_t(n));
    }
    return got;
}

// Both directions use this form. With a 32-byte proof it is 4 + 32 = 36 bytes, the count the tests
// read for a whole handshake.
std::string hello(const std::string &proof)
{
    return "KVL1" + proof;
}

// A fixed value of the right length, so a peer that refuses it must have compared the content and
// not just counted bytes.
const std::string kRandomProof = std::string(32, '\x5A');

// Owns one server handle. Copying is deleted because two owners would close the same handle twice.
struct Server
{
    explicit Server(std::int32_t id, std::uint32_t transports = KORVEL_LINK_TCP)
    {
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions return from the function
        // and cannot be used in a constructor. A test goes on after a failed open unless it checks
        // the handle itself.
        EXPECT_EQ(korvel_link_server_open(id, transports, nullptr, nullptr, &handle), KORVEL_LINK_OK);
    }
    ~Server() { korvel_link_server_close(handle); }
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    std::uint64_t failedHandshakes() const
    {
        std::uint64_t failed = 0;
        korvel_link_server_counters(handle, nullptr, &failed, nullptr);
        return failed;
    }
    // The oldest message of a slot, waiting up to the time; "" when none came.
    std::string take(std::int32_t slot, std::chrono::milliseconds wait = 5s) const
    {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        // 17 MiB is 17,825,792 bytes, enough for the longest message sent here, 15,999,999 bytes.
        std::vector<char> buffer(17u * 1024u * 1024u);
        // The test comes at the end, so a wait of 0 ms still makes one attempt. Any result other
        // than OK is tried again until the deadline, so a lasting error also ends as "".
        do {
            std::uint32_t length = 0;
            if (korvel_link_server_take(handle, slot, buffer.data(), std::uint32_t(buffer.size()), &length)
                == KORVEL_LINK_OK)
                return std::string(buffer.data(), length);
            std::int32_t any = 0;
            // The wait may report a message of another slot, so its answer is ignored and the take
            // above decides. Its short limit brings the loop back to the deadline check.
            korvel_link_server_wait(handle, 5, &any);
        } while (std::chrono::steady_clock::now() < deadline);
        return {};
    }

    korvel_link_server *handle = nullptr;
};

// Owns one client handle under the same rules as Server. The endpoint ID goes with each call and
// not with the open, so a client can be made before its server exists and can outlive it.
struct Client
{
    explicit Client(std::uint32_t transports = KORVEL_LINK_TCP)
    {
        korvel_link_client_open(transports, nullptr, nullptr, &handle);
    }
    ~Client() { korvel_link_client_close(handle); }
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    std::int32_t send(std::int32_t id, std::int32_t slot, const std::string &text) const
    {
        return korvel_link_client_send(handle, id, slot, text.data(), std::uint32_t(text.size()));
    }

    korvel_link_client *handle = nullptr;
};

} // namespace

// Opens the same ID twice in a row. The server is destroyed at the end of each pass, so the second
// activation also shows that the first one released the ID.
TEST(LinkTcp, TheRendezvousFileIsPrivateFreshAndGoesWithTheServer)
{
    const std::int32_t id = uniqueId(20);
    std::string firstProof;
    for (int activation = 0; activation < 2; ++activation) {
        Server server(id);
        struct stat file
        {
        }, folder {};
        // lstat does not follow links, so a symbolic link in place of the file would fail the
        // S_ISREG check below.
        ASSERT_EQ(lstat(rendezvousPath(id).c_str(), &file), 0);
        ASSERT_EQ(lstat(linkFolder().c_str(), &folder), 0);
        EXPECT_TRUE(S_ISREG(file.st_mode));
        EXPECT_EQ(file.st_mode & 0777, 0600u);
        EXPECT_EQ(folder.st_mode & 0777, 0700u);
        const auto found = readRendezvousFile(id);
        ASSERT_TRUE(found);
        EXPECT_GT(found->port, 0);
        EXPECT_EQ(found->clientProof.size(), 32u);
        EXPECT_NE(found->clientProof, found->serverProof);
        EXPECT_NE(found->clientProof, firstProof) << "fresh secrets for every activation";
        firstProof = found->clientProof;
    }
    EXPECT_NE(access(rendezvousPath(id).c_str(), F_OK), 0) << "removed when the server closes";
}

// Without a usable XDG_RUNTIME_DIR the endpoint files go to /run/user/<uid> when it is the
// user's own, else to the private folder the panel's single-instance lock falls back to,
// whatever HOME says.
TEST(LinkTcp, WithoutARuntimeFolderTheFilesGoToTheUsersOwnFallback)
{
    // The values are copied into strings before the environment changes, because the pointers
    // getenv returns may not survive unsetenv and setenv.
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("XDG_RUNTIME_DIR");
    // With HOME pointing nowhere, a server that built its path from HOME could not put the file
    // where this test looks for it.
    setenv("HOME", "/nonexistent", 1);

    struct stat perUser
    {
    };
    const std::string perUserFolder = "/run/user/" + std::to_string(getuid());
    // A real directory, owned by this user, that neither group nor others can write. The mask 022
    // picks those two write bits: 0755 leaves 0 and passes, 0775 leaves 020 and fails.
    const bool perUserUsable = lstat(perUserFolder.c_str(), &perUser) == 0 && S_ISDIR(perUser.st_mode)
        && perUser.st_uid == getuid() && (perUser.st_mode & 022) == 0;
    // The fallback starts from the home folder in the user database, which the changed HOME does
    // not affect.
    const std::string base
        = perUserUsable ? perUserFolder : std::string(getpwuid(getuid())->pw_dir) + "/.cache/korvel-remote";
    const std::int32_t id = uniqueId(27);
    {
        // The inner block closes this server while the environment still leads to the fallback
        // folder, before the variables are put back.
        Server server(id);
        struct stat file
        {
        }, folder {};
        EXPECT_EQ(lstat((base + "/korvel-link/" + std::to_string(id)).c_str(), &file), 0) << base;
        ASSERT_EQ(lstat(base.c_str(), &folder), 0);
        EXPECT_EQ(folder.st_uid, getuid());
        EXPECT_EQ(folder.st_mode & 022, 0u) << "nobody else may write where the endpoint files live";
    }
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
}

TEST(LinkTcp, AStaleFileIsReplacedAndALiveOneKeepsItsId)
{
    const std::int32_t id = uniqueId(21);
    int deadPort = 0;
    close(tcpListener(deadPort)); // a port nobody listens on any more
    // The file is well formed, so only trying the port can show that nobody is behind it.
    writeRendezvousFile(id, { deadPort, kRandomProof, kRandomProof });
    {
        Server server(id);
        ASSERT_NE(server.handle, nullptr) << "a file left by a dead server does not block the ID";
        const auto found = readRendezvousFile(id);
        ASSERT_TRUE(found);
        EXPECT_NE(found->port, deadPort);

        // A second server for the same ID finds the live one through its handshake.
        korvel_link_server *second = nullptr;
        // The second open must fail without touching the first server: no handle is given out, and
        // the file still names the same port.
        EXPECT_EQ(korvel_link_server_open(id, KORVEL_LINK_TCP, nullptr, nullptr, &second), KORVEL_LINK_E_NAME_TAKEN);
        EXPECT_EQ(second, nullptr);
        EXPECT_EQ(readRendezvousFile(id)->port, found->port) << "the live server's file stays";
    }
}

TEST(LinkTcp, AClientIgnoresARendezvousFileOthersCouldWriteOrALink)
{
    const std::int32_t id = uniqueId(22);
    Server server(id);
    Client client;
    // Shows that the endpoint can be reached while its file is private, so the refusals below can
    // only come from the changed mode or the link.
    ASSERT_EQ(client.send(id, 0, "through a private file"), KORVEL_LINK_OK);
    const auto found = readRendezvousFile(id);
    ASSERT_TRUE(found);

    // Written by a Windows program under wine, the file has the default mode; the folder
    // keeps others out.
    chmod(rendezvousPath(id).c_str(), 0644);
    EXPECT_EQ(korvel_link_client_running(client.handle, id), 1);
    // One write bit at a time, first the group's and then the others', because either alone must
    // be enough for the file to be ignored. The server keeps running throughout.
    for (const mode_t mode : { 0620, 0602 }) {
        chmod(rendezvousPath(id).c_str(), mode);
        EXPECT_EQ(korvel_link_client_running(client.handle, id), 0) << std::oct << mode;
    }
    EXPECT_EQ(client.send(id + 1, 0, "x"), KORVEL_LINK_E_NOT_RUNNING);

    // Private again before the link is made, so the link itself is the only thing left to object
    // to.
    chmod(rendezvousPath(id).c_str(), 0600);
    const std::int32_t linked = uniqueId(23);
    ASSERT_EQ(symlink(rendezvousPath(id).c_str(), rendezvousPath(linked).c_str()), 0);
    EXPECT_EQ(korvel_link_client_running(client.handle, linked), 0);
    EXPECT_EQ(client.send(linked, 0, "through a link"), KORVEL_LINK_E_NOT_RUNNING);
    // Removes the link only. The file it points to belongs to the running server.
    unlink(rendezvousPath(linked).c_str());
}

TEST(LinkTcp, TheServerReadsNothingBeforeTheClientProvesTheSecret)
{
    const std::int32_t id = uniqueId(24);
    Server server(id);
    const auto file = readRendezvousFile(id);
    ASSERT_TRUE(file);
    const std::string frame = rawFrame(0, 5, "Frame");

    struct Case
    {
        const char *what;
        std::function<bool(int fd)> greet; // false: a failed handshake that is counted
        bool accepted;
    };
    const Case cases[] = {
        { "right secret", [&](int fd) { return writeAll(fd, hello(file->clientProof)); }, true },
        { "right secret, byte by byte over a while",
            [&](int fd) {
                // 36 bytes with 10 ms after each take at least 360 ms. The server has to gather
                // the handshake over many reads and must not take slowness for failure.
                for (const char c : hello(file->clientProof)) {
                    writeAll(fd, std::string(1, c));
                    std::this_thread::sleep_for(10ms);
                }
                return true;
            },
            true },
        { "wrong secret", [&](int fd) { return writeAll(fd, hello(kRandomProof)); }, false },
        { "the server's proof instead", [&](int fd) { return writeAll(fd, hello(file->serverProof)); }, false },
        { "frames without a handshake", [&](int fd) { return writeAll(fd, frame + frame + frame + frame + frame); },
            false },
        { "half a handshake, then silence",
            [&](int fd) { return writeAll(fd, hello(file->clientProof).substr(0, 20)); }, false },
        { "nothing at all", [](int) { return true; }, false },
    };
    // One server sees all the cases, so its counter runs on and the expected total is kept here.
    // The accepted cases come first, and an exact count of 1 at the first refusal shows that they
    // added nothing.
    std::uint64_t failures = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = tcpConnect(file->port);
        ASSERT_GE(fd, 0);
        c.greet(fd);
        if (c.accepted) {
            EXPECT_EQ(readBytes(fd, 36, 3s), hello(file->serverProof)) << "the listener proves itself";
            // The frame goes out only after the server's proof was read, the order a real client
            // must keep.
            ASSERT_TRUE(writeAll(fd, frame));
            EXPECT_EQ(server.take(0), "Frame");
        } else {
            ++failures;
            // Where the peer falls silent, only the server's own time limit ends the connection,
            // and it has to be shorter than this wait. An empty result could also be a timeout, so
            // closedByPeer confirms the close.
            EXPECT_EQ(readBytes(fd, 36, 4s), "") << "closed without a word";
            EXPECT_TRUE(closedByPeer(fd, 4s));
            EXPECT_EQ(server.failedHandshakes(), failures);
            EXPECT_EQ(server.take(0, 0ms), "") << "nothing of it stored";
        }
        close(fd);
    }
}

// The roles are turned round: the test listens behind a file it wrote itself, and the library's
// client has to decide whether to trust the answer.
TEST(LinkTcp, AClientSendsNothingToAListenerThatCannotProveTheSecret)
{
    const std::int32_t id = uniqueId(25);
    struct Case
    {
        const char *what;
        std::string answer; // what the impostor answers the client's proof with
    };
    const Case cases[] = {
        { "a wrong proof", hello(kRandomProof) },
        { "the client's own proof back", "" }, // filled in below
        { "half a proof", hello(kRandomProof).substr(0, 10) },
        { "silence", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int port = 0;
        const int listener = tcpListener(port);
        ASSERT_GE(listener, 0);
        // Two known proofs that differ from each other and from kRandomProof, so no wrong answer
        // in the table can be right by accident.
        const RendezvousFile file { port, std::string(32, '\x11'), std::string(32, '\x22') };
        writeRendezvousFile(id, file);
        // The echoed proof belongs to the file made in this pass, so it cannot stand in the table
        // and is chosen by the case's name.
        const std::string answer
            = std::string(c.what) == "the client's own proof back" ? hello(file.clientProof) : c.answer;
        std::string heard;
        // The impostor needs its own thread because the send below does not return before the
        // handshake is decided. It uses the locals by reference, so it is joined before they go
        // out of scope.
        std::thread impostor([&] {
            const int fd = accept(listener, nullptr, nullptr);
            heard = readBytes(fd, 36, 3s);
            writeAll(fd, answer);
            heard += readBytes(fd, 1, 2s); // anything after the handshake would be a frame
            close(fd);
        });
        Client client;
        EXPECT_EQ(client.send(id, 0, "OP_Buy,1.00,0,0"), KORVEL_LINK_E_NOT_RUNNING);
        impostor.join();
        // Read after the join, so the string needs no lock. A frame sent too early would show up
        // as one extra byte at its end.
        EXPECT_EQ(heard, hello(file.clientProof)) << "only the client's proof, never a frame";
        close(listener);
    }
    unlink(rendezvousPath(id).c_str());
}

// What a kill -9 leaves behind (a socket file nobody listens on, a rendezvous file) while
// someone else holds the port the file names: nothing of it counts as running, neither for
// the library's check nor for "korvel-link ping", because the listener cannot prove the
// secret.
TEST(LinkTcp, LeftoversOfADeadEndpointAreNeverTakenForARunningOne)
{
    const std::int32_t id = uniqueId(40);
    enum class Impostor
    {
        NeverAccepts,
        Silent,
        WrongProof,
        EchoesTheClientsProof
    };
    const std::pair<const char *, Impostor> cases[] = {
        { "a listener that never accepts", Impostor::NeverAccepts },
        { "a listener that says nothing", Impostor::Silent },
        { "a wrong proof", Impostor::WrongProof },
        { "the client's own proof back", Impostor::EchoesTheClientsProof },
    };
    for (const auto &[what, kind] : cases) {
        SCOPED_TRACE(what);
        // Closing a Unix socket does not remove its file, so this leaves a name that refuses
        // connections.
        close(rawListen(getuid(), id)); // the socket file of a listener that is gone
        int port = 0;
        const int listener = tcpListener(port);
        ASSERT_GE(listener, 0);
        const RendezvousFile file { port, std::string(32, '\x11'), std::string(32, '\x22') };
        writeRendezvousFile(id, file);
        std::atomic<bool> stop { false };
        // Answers every connection (the library's check and the tool's) until stopped.
        std::thread impostor([&, kind = kind] {
            // For NeverAccepts the loop ends at once and the thread is done, while the open
            // listener still lets peers connect.
            while (!stop && kind != Impostor::NeverAccepts) {
                pollfd p { listener, POLLIN, 0 };
                if (poll(&p, 1, 20) <= 0)
                    continue;
                const int fd = accept(listener, nullptr, nullptr);
                const std::string heard = readBytes(fd, 36, 1s);
                if (kind == Impostor::WrongProof)
                    writeAll(fd, hello(kRandomProof));
                else if (kind == Impostor::EchoesTheClientsProof)
                    writeAll(fd, heard);
                // Keeps the connection open for up to 300 ms or until the peer hangs up, so the
                // peer judges the answer, or the silence, and not an early close.
                readBytes(fd, 1, 300ms);
                close(fd);
            }
        });
        Client client(0);
        EXPECT_EQ(korvel_link_client_running(client.handle, id), 0);
        // The tool runs as a process of its own and is judged by its exit status: anything but 0
        // means not running.
        const std::string ping = std::string(KORVEL_LINK_TOOL) + " ping " + std::to_string(id) + " 2>/dev/null";
        EXPECT_NE(std::system(ping.c_str()), 0) << "korvel-link ping says it runs";
        stop = true;
        impostor.join();
        close(listener);
    }
    // The next server for the ID removes the stale file of the transport it does not use.
    const std::string socketFile = linkFolder() + "/" + std::to_string(id) + ".sock";
    {
        Server unixOnly(id, KORVEL_LINK_UNIX);
        EXPECT_NE(access(rendezvousPath(id).c_str(), F_OK), 0) << "a stale rendezvous file stays";
    }
    // Plants a stale socket file again, because the Unix server has just used that name itself.
    close(rawListen(getuid(), id));
    {
        Server tcpOnly(id, KORVEL_LINK_TCP);
        EXPECT_NE(access(socketFile.c_str(), F_OK), 0) << "a stale socket file stays";
    }
}

// The store's bound is the documented formula, also for a frame that arrives in many
// reads: with four slots of one 15,999,999-byte message each, the formula leaves room for
// a 3,041,983-byte message in a fifth slot and 65,600 bytes more, so it is taken.
TEST(LinkTcp, TheStoreTakesWhatTheDocumentedFormulaHasRoomFor)
{
    const std::int32_t id = uniqueId(42);
    // The division rounds length + 17 up to a multiple of 16. For 15,999,999 bytes that is
    // 16,000,016, and with 112 and 128 the cost is 16,000,256.
    const auto cost = [](std::size_t length) { return 112 + (length + 17 + 15) / 16 * 16 + 128; };
    constexpr std::size_t kFill = 15'999'999, kLast = 3'041'983, kStore = 64u * 1024u * 1024u;
    // Checks the arithmetic before the library is involved: 67,108,864 - 4 * 16,000,256 -
    // 3,042,240 = 65,600.
    ASSERT_EQ(kStore - 4 * cost(kFill) - cost(kLast), 65'600u);
    Server server(id, KORVEL_LINK_UNIX);
    Client client(KORVEL_LINK_UNIX);
    // Each message gets a slot of its own and is not read, so all four still count when the fifth
    // arrives.
    for (std::int32_t slot = 0; slot < 4; ++slot)
        ASSERT_EQ(client.send(id, slot, std::string(kFill, char('a' + slot))), KORVEL_LINK_OK) << slot;
    EXPECT_EQ(client.send(id, 4, std::string(kLast, 'z')), KORVEL_LINK_OK) << "refused while the formula leaves room";
    EXPECT_EQ(server.take(4).size(), kLast);
}

TEST(LinkTcp, ClientAndServerMeetOverTcpAlone)
{
    const std::int32_t id = uniqueId(26);
    Client client;
    EXPECT_EQ(korvel_link_client_running(client.handle, id), 0);
    EXPECT_EQ(client.send(id, 0, "nobody"), KORVEL_LINK_E_NOT_RUNNING);
    {
        Server server(id);
        EXPECT_NE(access((linkFolder() + "/" + std::to_string(id) + ".sock").c_str(), F_OK), 0)
            << "TCP alone: no socket file";
        EXPECT_EQ(korvel_link_client_running(client.handle, id), 1);
        // Even numbers go to slot 0 and odd ones to slot 1. Slot 1 is read first, although message
        // 0 is older, to show that the slots do not hold each other up.
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(client.send(id, i % 2, "message " + std::to_string(i)), KORVEL_LINK_OK);
        for (const std::string text : { "message 1", "message 3" })
            EXPECT_EQ(server.take(1), text);
        for (const std::string text : { "message 0", "message 2", "message 4" })
            EXPECT_EQ(server.take(0), text);
    }
    // The client that was connected a moment ago must notice that the server is gone, and not go
    // by the connection it had.
    EXPECT_EQ(korvel_link_client_running(client.handle, id), 0);
    EXPECT_EQ(client.send(id, 0, "after it stopped"), KORVEL_LINK_E_NOT_RUNNING);
}

// A burst far larger than the socket buffers: the first frames are written by the
// caller's thread, the rest wait for the sender thread, and the server sees them all in
// the order they were posted.
class Burst : public ::testing::TestWithParam<std::uint32_t>
{
};

TEST_P(Burst, ArrivesCompleteAndInOrderWhenSomeWritesWouldBlock)
{
    const std::int32_t id = uniqueId(GetParam() == KORVEL_LINK_TCP ? 27 : 28);
    Server server(id, GetParam());
    Client client(GetParam());
    // Sent and taken before the burst, so the posts start on a connection that is known to work.
    ASSERT_EQ(client.send(id, 0, "connected"), KORVEL_LINK_OK);
    ASSERT_EQ(server.take(0), "connected");

    // 3000 texts of a little over 8 KiB come to about 24.6 MB. That is far below the 64 MiB store,
    // so nothing may be refused although reading starts only after the last post.
    constexpr int kCount = 3000;
    const std::string padding(8 * 1024, 'p');
    for (int i = 0; i < kCount; ++i) {
        const std::string text = std::to_string(i) + ":" + padding;
        ASSERT_EQ(
            korvel_link_client_post(client.handle, id, i % 3, text.data(), std::uint32_t(text.size())), KORVEL_LINK_OK);
    }
    // Reads the slots in the same rotation as the posts. The number before the padding identifies
    // each text, so a lost, doubled or swapped one fails at its own index.
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(server.take(i % 3), std::to_string(i) + ":" + padding) << i;
}

// Runs the same body over each transport, with the transport's name at the end of the test's name.
INSTANTIATE_TEST_SUITE_P(Link, Burst, ::testing::Values(KORVEL_LINK_TCP, KORVEL_LINK_UNIX),
    [](const auto &info) { return info.param == KORVEL_LINK_TCP ? "Tcp" : "Unix"; });
