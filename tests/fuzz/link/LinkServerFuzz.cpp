// SPDX-License-Identifier: MIT
// The whole server of the library, fed through a real socket and read through the C
// functions, against a model of the slot queues (order, the cut at the first NUL, empty
// texts, each slot's share and the byte bound with refusals).
//
// An input is a script, one step per line (fields split by single spaces; a text is the
// rest of its line and may hold any byte but a line feed):
//   F slot text          a frame
//   S slot cut text      the same, written in two pieces split at cut
//   N count slot text    count frames at once (up to 2,000)
//   B slot mebibytes     a frame of that many MiB (1 to 16; five per script)
//   R slot / P slot      read the oldest message and remove it / only read it
//   C                    a new connection
//   O                    a header declaring a text over the bound; the server must hang up
//   H declared text      half a frame, then hang up
//   A                    stop and start the server
// Before each read the script waits for a marker frame sent after everything else, so
// the model and the server have seen the same frames.
#include "SlotStore.h"
#include "korvel_link.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using korvel::link::SlotStore;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kMarkerSlot = 0x7FFFFFF0;
constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::uint32_t kMaxText = 16 * kMiB;
constexpr auto kWait = std::chrono::seconds(10);

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "link server: %s\n", what.c_str());
    std::abort();
}

void check(bool condition, const std::string &what)
{
    if (!condition)
        fail(what);
}

// What the server should hold, by the documented rules.
class Model
{
public:
    // What the store would hold after taking the text; 0 when it would refuse or ignore it.
    std::size_t bytesAfter(std::int32_t slot, std::string_view text) const
    {
        text = text.substr(0, text.find('\0'));
        if (text.empty())
            return 0;
        const auto found = m_slots.find(slot);
        const std::size_t price = SlotStore::cost(text.size());
        const std::size_t slotBytes = found == m_slots.end() ? 0 : found->second.bytes;
        if (slotBytes + price > SlotStore::kMaxSlotBytes)
            return 0;
        const std::size_t after = m_bytes + price + (found == m_slots.end() ? SlotStore::kSlotOverhead : 0);
        return after > SlotStore::kMaxStoredBytes ? 0 : after;
    }

    void push(std::int32_t slot, std::string_view text)
    {
        text = text.substr(0, text.find('\0'));
        const std::size_t after = bytesAfter(slot, text);
        if (after == 0)
            return;
        Slot &s = m_slots[slot];
        s.texts.emplace_back(text);
        s.bytes += SlotStore::cost(text.size());
        m_bytes = after;
    }

    const std::string *head(std::int32_t slot) const
    {
        const auto found = m_slots.find(slot);
        return found == m_slots.end() || found->second.texts.empty() ? nullptr : &found->second.texts.front();
    }

    void pop(std::int32_t slot)
    {
        auto found = m_slots.find(slot);
        const std::size_t price = SlotStore::cost(found->second.texts.front().size());
        m_bytes -= price;
        found->second.bytes -= price;
        found->second.texts.pop_front();
        if (found->second.texts.empty()) {
            m_bytes -= SlotStore::kSlotOverhead;
            m_slots.erase(found);
        }
    }

    std::vector<std::int32_t> slots() const
    {
        std::vector<std::int32_t> result;
        for (const auto &entry : m_slots)
            result.push_back(entry.first);
        return result;
    }

    std::size_t bytes() const { return m_bytes; }

private:
    struct Slot
    {
        std::deque<std::string> texts;
        std::size_t bytes = 0;
    };
    std::map<std::int32_t, Slot> m_slots;
    std::size_t m_bytes = 0;
};

// Room always kept free for a marker frame, so every sync can complete.
constexpr std::size_t kMarkerReserve = SlotStore::cost(64) + SlotStore::kSlotOverhead;

std::string frame(std::int32_t slot, std::uint32_t length, std::string_view text)
{
    std::string bytes;
    for (const std::uint32_t value : { std::uint32_t(slot), length })
        for (int i = 0; i < 4; ++i)
            bytes += char((value >> (8 * i)) & 0xFF);
    bytes.append(text);
    return bytes;
}

class Session
{
public:
    explicit Session(std::int32_t id)
        : m_id(id)
    {
        reconnect();
    }
    ~Session() { ::close(m_fd); }

    void send(std::int32_t slot, std::string_view text, std::size_t cut = 0)
    {
        const std::size_t after = m_model.bytesAfter(slot, text);
        if (after != 0 && after + kMarkerReserve > SlotStore::kMaxStoredBytes)
            return; // it would be stored but leave no room for the next marker
        const std::string bytes = frame(slot, std::uint32_t(text.size()), text);
        cut = std::min(cut, bytes.size());
        write(std::string_view(bytes).substr(0, cut));
        write(std::string_view(bytes).substr(cut));
        m_model.push(slot, text);
    }

    void read(std::int32_t slot, bool remove)
    {
        sync();
        const std::string *expected = m_model.head(slot);
        const std::int32_t size = GetServerParamSizeString(slot);
        check(size == (expected ? std::int32_t(expected->size()) : 0),
            "slot " + std::to_string(slot) + " reports size " + std::to_string(size));
        if (!expected)
            return;
        // The caller's buffer: size + 256 bytes; nothing may be written beyond it.
        std::vector<char> buffer(std::size_t(size) + 256 + 64, '\x5A');
        GetServerParamString(slot, buffer.data());
        check(std::string_view(buffer.data(), std::size_t(size)) == *expected && buffer[std::size_t(size)] == '\0',
            "slot " + std::to_string(slot) + " holds another text than the model");
        for (std::size_t i = std::size_t(size) + 256; i < buffer.size(); ++i)
            check(buffer[i] == '\x5A', "written beyond the reader's buffer");
        if (!remove)
            return;
        ResetServerParamString(slot);
        m_model.pop(slot);
    }

    void oversized()
    {
        sync();
        write(frame(0, kMaxText + 1, "tail"));
        check(hungUp(), "a header over the bound did not end the connection");
        reconnect();
    }

    void halfFrame(std::uint32_t declared, std::string_view text)
    {
        sync(); // what came before on this connection is stored before it is dropped
        if (declared <= text.size())
            declared = std::uint32_t(text.size() + 1);
        write(frame(0, std::min(declared, kMaxText), text));
        reconnect();
    }

    void restartServer()
    {
        sync();
        SetServerActive(0);
        SetServerActive(1);
        reconnect();
    }

    void newConnection()
    {
        sync();
        reconnect();
    }

    // Reads everything left; the server must hold exactly what the model holds.
    void drain()
    {
        for (const std::int32_t slot : m_model.slots())
            while (m_model.head(slot))
                read(slot, true);
        check(m_model.bytes() == 0, "model not empty after draining");
    }

private:
    void reconnect()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/korvel-link/" + std::to_string(m_id)
            + ".sock";
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        check(::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0, "cannot connect");
    }

    void write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            check(n > 0, std::string("write failed: ") + std::strerror(errno));
            bytes.remove_prefix(std::size_t(n));
            m_unsynced = true;
        }
    }

    bool hungUp()
    {
        const auto deadline = Clock::now() + kWait;
        char buffer[64];
        while (Clock::now() < deadline) {
            pollfd p { m_fd, POLLIN, 0 };
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno == ECONNRESET))
                return true;
        }
        return false;
    }

    // Sends a marker after everything else on this connection and waits until it arrives:
    // frames of one connection are stored in order, so the server has seen them all.
    void sync()
    {
        if (!m_unsynced)
            return;
        const std::string marker = "marker " + std::to_string(++m_markers);
        write(frame(kMarkerSlot, std::uint32_t(marker.size()), marker));
        const auto deadline = Clock::now() + kWait;
        while (GetServerParamSizeString(kMarkerSlot) <= 0) {
            check(Clock::now() < deadline, "the marker did not arrive");
            std::this_thread::yield();
        }
        std::vector<char> buffer(marker.size() + 256);
        GetServerParamString(kMarkerSlot, buffer.data());
        ResetServerParamString(kMarkerSlot);
        check(buffer.data() == marker, "another marker arrived: " + std::string(buffer.data()));
        m_unsynced = false;
    }

    std::int32_t m_id;
    int m_fd = -1;
    Model m_model;
    std::uint64_t m_markers = 0;
    bool m_unsynced = false; // bytes were written since the last marker arrived
};

// Splits off the next field (up to a space); the rest of the line stays in line.
std::string_view field(std::string_view &line)
{
    const std::size_t space = line.find(' ');
    const std::string_view result = line.substr(0, space);
    line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    return result;
}

long long number(std::string_view text)
{
    const std::string copy(text);
    return std::strtoll(copy.c_str(), nullptr, 10);
}

std::int32_t slotOf(std::string_view text)
{
    const auto slot = std::int32_t(std::uint32_t(number(text)));
    return slot == kMarkerSlot ? 0 : slot;
}

void runStep(Session &session, std::string_view line, int &bigFrames)
{
    const std::string_view op = field(line);
    if (op == "F") {
        const std::int32_t slot = slotOf(field(line));
        session.send(slot, line);
    } else if (op == "S") {
        const std::int32_t slot = slotOf(field(line));
        const auto cut = std::size_t(std::max(0LL, number(field(line))));
        session.send(slot, line, cut);
    } else if (op == "N") {
        const long long count = std::min(2000LL, number(field(line)));
        const std::int32_t slot = slotOf(field(line));
        for (long long i = 0; i < count; ++i)
            session.send(slot, line);
    } else if (op == "B" && ++bigFrames <= 5) { // enough to fill the store once
        const std::int32_t slot = slotOf(field(line));
        const auto mebibytes = std::size_t(std::clamp(number(field(line)), 1LL, 16LL));
        session.send(slot, std::string(mebibytes * kMiB, 'B'));
    } else if (op == "R" || op == "P") {
        session.read(slotOf(field(line)), op == "R");
    } else if (op == "C") {
        session.newConnection();
    } else if (op == "O") {
        session.oversized();
    } else if (op == "H") {
        const auto declared = std::uint32_t(std::clamp(number(field(line)), 0LL, (long long)kMaxText));
        session.halfFrame(declared, line);
    } else if (op == "A") {
        session.restartServer();
    }
}

std::int32_t serverId()
{
    static const std::int32_t id = [] {
        // Endpoint files of this run in a runtime folder of its own.
        static char runtime[] = "/tmp/korvel-link-fuzz-XXXXXX";
        if (mkdtemp(runtime))
            setenv("XDG_RUNTIME_DIR", runtime, 1);
        const std::int32_t chosen = 1700000000 + std::int32_t(getpid() % 100000);
        ServerCreate(chosen);
        SetServerActive(1);
        return chosen;
    }();
    return id;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Session session(serverId());
    std::string_view script(reinterpret_cast<const char *>(data), size);
    int bigFrames = 0;
    while (!script.empty()) {
        const std::size_t end = script.find('\n');
        runStep(session, script.substr(0, end), bigFrames);
        script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
    }
    session.drain();
    return 0;
}
