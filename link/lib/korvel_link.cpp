// SPDX-License-Identifier: MIT
// The C functions of the link: one server and one client per process.
#include "korvel_link.h"
#include "korvel_link_ext.h"

#include "SlotStore.h"
#include "Transport.h"

#include <atomic>
#include <cstring>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>

namespace korvel::link {
namespace {

// The receiving endpoint. Only an active server holds its name, so peers see an
// inactive one as not running and anything they try to send is refused.
class Server
{
public:
    explicit Server(std::int32_t id)
        : m_id(id)
        , m_transport(
              makeServerTransport([this](std::int32_t slot, std::string &&text) { store(slot, std::move(text)); }))
    { }

    ~Server() { shutdown(); }

    void setId(std::int32_t id)
    {
        if (id == m_id && (!m_active || m_listening))
            return;
        m_id = id;
        if (m_active) {
            stopListening();
            startListening();
        }
    }

    void setActive(bool active)
    {
        m_active = active;
        if (active && !m_listening)
            startListening();
        else if (!active)
            stopListening();
    }

    void shutdown()
    {
        stopListening();
        m_transport.reset();
    }

    bool listening() const { return m_listening.load(); }
    SlotStore &slots() { return m_slots; }

private:
    // Runs on the receiving thread.
    void store(std::int32_t slot, std::string &&text)
    {
        if (!m_listening.load())
            return;
        if (m_slots.push(slot, std::move(text)) != SlotStore::PushResult::RefusalRunStarted)
            return;
        // One line per run of refusals: a reader that has stopped reading would otherwise
        // flood the console.
        std::cout << "Link: server ID " << m_id.load() << " holds " << SlotStore::kMaxStoredBytes / (1024 * 1024)
                  << " MiB of unread messages; refusing new ones until some are read (" << m_slots.refusedCount()
                  << " refused so far)" << std::endl;
    }

    void startListening()
    {
        if (!m_transport)
            return;
        // Set first: a peer may send the moment the name is taken.
        m_listening = true;
        std::string error;
        if (m_transport->listen(m_id, error))
            return;
        m_listening = false;
        // Shown in the debug console, so a second panel with the same ID is noticed.
        std::cout << "Link: server ID " << m_id << " is not listening: " << error << std::endl;
    }

    void stopListening()
    {
        if (m_transport)
            m_transport->close();
        m_listening = false;
    }

    std::atomic<std::int32_t> m_id; // also read by the receiving thread
    bool m_active = false;
    std::atomic<bool> m_listening { false };
    SlotStore m_slots;
    std::unique_ptr<ServerTransport> m_transport;
};

class Client
{
public:
    explicit Client(std::int32_t target)
        : m_target(target)
        , m_transport(makeClientTransport())
    { }

    void setTarget(std::int32_t id) { m_target = id; }
    bool isRunning(std::int32_t id) { return m_transport->isRunning(id); }
    // Queues the text for the current target; never waits for the peer.
    void post(std::int32_t slot, std::string_view text, SendDone done = {})
    {
        m_transport->post(m_target, slot, text, std::move(done));
    }
    std::int32_t target() const { return m_target; }

private:
    std::int32_t m_target;
    std::unique_ptr<ClientTransport> m_transport;
};

// Every call may come from any thread; calls are serialised here. The server is shared so
// a waiter in KorvelLinkWaitMessage keeps its slots alive across ServerDestroy; the client
// so DestroyClient can let it deliver what is queued outside the lock.
std::mutex g_mutex;
std::shared_ptr<Server> g_server;
std::shared_ptr<Client> g_client;

} // namespace
} // namespace korvel::link

using namespace korvel::link;

extern "C" {

void ServerCreate(int32_t id)
{
    const std::lock_guard lock(g_mutex);
    if (g_server)
        g_server->setId(id);
    else
        g_server = std::make_shared<Server>(id);
}

void SetServerID(int32_t id)
{
    const std::lock_guard lock(g_mutex);
    if (g_server)
        g_server->setId(id);
}

void SetServerActive(int32_t active)
{
    const std::lock_guard lock(g_mutex);
    if (g_server)
        g_server->setActive(active != 0);
}

int32_t GetServerParamSizeString(int32_t slot)
{
    const std::lock_guard lock(g_mutex);
    return g_server ? g_server->slots().headSize(slot) : 0;
}

void GetServerParamString(int32_t slot, char *buffer)
{
    const std::lock_guard lock(g_mutex);
    if (g_server)
        g_server->slots().copyHead(slot, buffer);
    else if (buffer)
        buffer[0] = '\0';
}

void ResetServerParamString(int32_t slot)
{
    const std::lock_guard lock(g_mutex);
    if (g_server)
        g_server->slots().popHead(slot);
}

void ServerDestroy(void)
{
    const std::lock_guard lock(g_mutex);
    if (g_server)
        g_server->shutdown();
    g_server.reset();
}

void CreateClient(int32_t id)
{
    const std::lock_guard lock(g_mutex);
    if (g_client)
        g_client->setTarget(id);
    else
        g_client = std::make_shared<Client>(id);
}

void SetClientID(int32_t id)
{
    const std::lock_guard lock(g_mutex);
    if (g_client)
        g_client->setTarget(id);
}

int32_t CheckTargetServerRunning(void)
{
    const std::lock_guard lock(g_mutex);
    return g_client && g_client->isRunning(g_client->target()) ? 1 : 0;
}

int32_t CheckTargetServerRunning_ID(int32_t id)
{
    const std::lock_guard lock(g_mutex);
    return g_client && g_client->isRunning(id) ? 1 : 0;
}

void ClientSendMessageString(int32_t slot, const char *text)
{
    const std::lock_guard lock(g_mutex);
    if (g_client)
        g_client->post(slot, text ? std::string_view(text) : std::string_view());
}

void DestroyClient(void)
{
    std::shared_ptr<Client> client;
    {
        const std::lock_guard lock(g_mutex);
        client.swap(g_client);
    }
    // The last owner delivers what is still queued (within the send bound) outside the
    // lock, so other calls go on meanwhile.
    client.reset();
}

int32_t KorvelLinkServerListening(void)
{
    const std::lock_guard lock(g_mutex);
    return g_server && g_server->listening() ? 1 : 0;
}

int32_t KorvelLinkWaitMessage(int32_t timeout_ms, int32_t *slot)
{
    std::shared_ptr<Server> server;
    {
        const std::lock_guard lock(g_mutex);
        server = g_server;
    }
    int32_t found = 0;
    if (!server || !server->slots().waitForMessage(std::chrono::milliseconds(timeout_ms), found))
        return 0;
    if (slot)
        *slot = found;
    return 1;
}

int32_t KorvelLinkClientSend(int32_t slot, const char *text, uint32_t length)
{
    auto outcome = std::make_shared<std::promise<bool>>();
    std::future<bool> delivered = outcome->get_future();
    {
        const std::lock_guard lock(g_mutex);
        if (!g_client)
            return 0;
        g_client->post(slot, std::string_view(text ? text : "", text ? length : 0),
            [outcome](bool ok) { outcome->set_value(ok); });
    }
    // The sender settles every frame within the send bound, or when the client is
    // destroyed, so this wait ends.
    return delivered.get() ? 1 : 0;
}

} // extern "C"
