// SPDX-License-Identifier: MIT
// The whole server of the library (frame intake, slot filter, store with its bounds and
// refusals, sync replies), fed through the in-process transport so each run costs what
// its frames cost, against a model of the slot queues (order, the cut at the first NUL,
// empty texts, each slot's share and the byte bound with refusals). The store's bounds
// are those of an endpoint scaled down 1,024 times, so a few small frames reach them.
//
// An input is a script, one step per line (fields split by single spaces; a text is the
// rest of its line and may hold any byte but a line feed):
//   F slot text          a frame
//   S slot cut text      the same, written in two pieces split at cut
//   N count slot text    count frames at once (up to 500, more than a slot's share holds)
//   B slot blocks        a frame of that many 1 KiB blocks (1 to 16; five per script)
//   Y                    a sync request: the reply must give the verdict on the frame before
//   R slot / P slot      read the oldest message and remove it / only read it
//   C                    a new connection
//   O                    a header declaring a text over the bound; the server must hang up
//   H declared text      half a frame, then hang up
//   A                    stop and start the server
#include "Endpoint.h"
#include "Frame.h"
#include "MemoryTransport.h"
#include "SlotStore.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using korvel::link::MemoryServerTransport;
using korvel::link::Server;
using korvel::link::SlotStore;

constexpr std::size_t kBlock = 1024;
constexpr std::uint32_t kMaxText = korvel::link::kMaxFrameText;
// An endpoint's bounds, 1,024 times smaller: a 16-block frame is to this store what a
// frame of the largest size is to an endpoint's.
constexpr SlotStore::Limits kLimits { SlotStore::kMaxStoredBytes / 1024, SlotStore::kMaxSlotBytes / 1024 };

[[noreturn]] void fail(std::string_view what)
{
    std::fprintf(stderr, "link server: %.*s\n", int(what.size()), what.data());
    std::abort();
}

void check(bool condition, std::string_view what)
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
        if (slotBytes + price > kLimits.maxSlotBytes)
            return 0;
        const std::size_t after = m_bytes + price + (found == m_slots.end() ? SlotStore::kSlotOverhead : 0);
        return after > kLimits.maxStoredBytes ? 0 : after;
    }

    // Takes a frame; whether the server should refuse it.
    bool push(std::int32_t slot, std::string_view text)
    {
        text = text.substr(0, text.find('\0'));
        if (text.empty())
            return false;
        const std::size_t after = bytesAfter(slot, text);
        if (after == 0)
            return true;
        Slot &s = m_slots[slot];
        s.texts.emplace_back(text);
        s.bytes += SlotStore::cost(text.size());
        m_bytes = after;
        return false;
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

std::string header(std::uint32_t first, std::uint32_t second)
{
    char bytes[8];
    for (int i = 0; i < 4; ++i) {
        bytes[i] = char((first >> (8 * i)) & 0xFF);
        bytes[4 + i] = char((second >> (8 * i)) & 0xFF);
    }
    return std::string(bytes, sizeof bytes);
}

std::string frame(std::int32_t slot, std::uint32_t length, std::string_view text)
{
    return header(std::uint32_t(slot), length).append(text);
}

// One server for the whole run, as an endpoint lives: what a script leaves behind is read
// by its end, so every script starts from an empty store.
struct Endpoint
{
    Endpoint()
        : server(
            1, korvel::link::Logger {},
            [this](korvel::link::ServerHooks hooks, korvel::link::Logger log) {
                auto made = std::make_unique<MemoryServerTransport>(std::move(hooks), log);
                transport = made.get();
                return made;
            },
            kLimits)
    {
        check(server.setActive(true), "the server does not listen");
    }
    MemoryServerTransport *transport = nullptr;
    Server server;
};

Endpoint &endpoint()
{
    static Endpoint shared;
    return shared;
}

class Session
{
public:
    Session()
        : m_endpoint(endpoint())
    {
        reconnect();
    }
    ~Session() { transport().disconnect(m_connection); }

    void send(std::int32_t slot, std::string_view text, std::size_t cut = 0)
    {
        // Header and text as two pieces cut at `cut`, without copying the text.
        const std::string head = header(std::uint32_t(slot), std::uint32_t(text.size()));
        cut = std::min(cut, head.size() + text.size());
        if (cut < head.size()) {
            write(std::string_view(head).substr(0, cut));
            write(std::string_view(head).substr(cut));
            write(text);
        } else {
            write(head);
            write(text.substr(0, cut - head.size()));
            write(text.substr(cut - head.size()));
        }
        m_lastRefused = m_model.push(slot, text);
    }

    void sync()
    {
        write(header(korvel::link::kSyncMagic, korvel::link::kSyncLength));
        const std::string reply = transport().takeReplies(m_connection);
        check(reply
                == korvel::link::encodeSyncReply(m_lastRefused ? korvel::link::kSyncRefused : korvel::link::kSyncTaken),
            "the sync reply does not give the verdict on the frame before");
        m_lastRefused = false;
    }

    void read(std::int32_t slot, bool remove)
    {
        SlotStore &slots = m_endpoint.server.slots();
        const std::string *expected = m_model.head(slot);
        const std::int32_t size = slots.headSize(slot);
        if (size != (expected ? std::int32_t(expected->size()) : 0))
            fail("slot " + std::to_string(slot) + " reports size " + std::to_string(size));
        if (!expected)
            return;
        // The caller's buffer: size + 256 bytes; nothing may be written beyond it.
        std::vector<char> buffer(std::size_t(size) + 256 + 64, '\x5A');
        slots.copyHead(slot, buffer.data());
        if (std::string_view(buffer.data(), std::size_t(size)) != *expected || buffer[std::size_t(size)] != '\0')
            fail("slot " + std::to_string(slot) + " holds another text than the model");
        for (std::size_t i = std::size_t(size) + 256; i < buffer.size(); ++i)
            check(buffer[i] == '\x5A', "written beyond the reader's buffer");
        if (!remove)
            return;
        slots.popHead(slot);
        m_model.pop(slot);
    }

    void oversized()
    {
        check(!transport().write(m_connection, frame(0, kMaxText + 1, "tail")),
            "a header over the bound did not end the connection");
        reconnect();
    }

    void halfFrame(std::uint32_t declared, std::string_view text)
    {
        if (declared <= text.size())
            declared = std::uint32_t(text.size() + 1);
        write(frame(0, std::min(declared, kMaxText), text));
        reconnect();
    }

    void restartServer()
    {
        m_endpoint.server.setActive(false);
        check(m_endpoint.server.setActive(true), "the server does not listen again");
        reconnect();
    }

    void newConnection() { reconnect(); }

    // Reads everything left; the server must hold exactly what the model holds.
    void drain()
    {
        for (const std::int32_t slot : m_model.slots())
            while (m_model.head(slot))
                read(slot, true);
        check(m_model.bytes() == 0, "model not empty after draining");
        check(m_endpoint.server.slots().storedBytes() == 0, "the store holds more than the model");
    }

private:
    MemoryServerTransport &transport() { return *m_endpoint.transport; }

    void reconnect()
    {
        transport().disconnect(m_connection);
        m_connection = transport().connect();
        check(m_connection >= 0, "cannot connect");
        m_lastRefused = false;
    }

    void write(std::string_view bytes)
    {
        check(transport().write(m_connection, bytes), "the server hung up on frames within the bound");
    }

    Endpoint &m_endpoint;
    int m_connection = -1;
    Model m_model;
    bool m_lastRefused = false; // the verdict a sync request must give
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
    return std::int32_t(std::uint32_t(number(text)));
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
        const long long count = std::min(500LL, number(field(line)));
        const std::int32_t slot = slotOf(field(line));
        for (long long i = 0; i < count; ++i)
            session.send(slot, line);
    } else if (op == "B" && ++bigFrames <= 5) { // enough to fill the store once
        const std::int32_t slot = slotOf(field(line));
        const auto blocks = std::size_t(std::clamp(number(field(line)), 1LL, 16LL));
        session.send(slot, std::string(blocks * kBlock, 'B'));
    } else if (op == "Y") {
        session.sync();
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Session session;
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
