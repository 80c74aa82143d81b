// The C functions of the link: one server and one client per process.
#include "korvel_link.h"
#include "korvel_link_ext.h"

#include "SlotStore.h"
#include "Transport.h"

#include <atomic>
#include <cstring>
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
        , m_transport(makeServerTransport([this](std::int32_t slot, std::string &&text) {
            if (m_listening.load())
                m_slots.push(slot, std::move(text));
        }))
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

    std::int32_t m_id;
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
    bool send(std::int32_t slot, std::string_view text) { return m_transport->send(m_target, slot, text); }
    std::int32_t target() const { return m_target; }

private:
    std::int32_t m_target;
    std::unique_ptr<ClientTransport> m_transport;
};

// Every call may come from any thread; calls are serialised here. The server is shared
// so a waiter in KorvelLinkWaitMessage keeps its slots alive across ServerDestroy.
std::mutex g_mutex;
std::shared_ptr<Server> g_server;
std::unique_ptr<Client> g_client;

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
        g_client = std::make_unique<Client>(id);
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
    KorvelLinkClientSend(slot, text, text ? uint32_t(std::strlen(text)) : 0);
}

void DestroyClient(void)
{
    const std::lock_guard lock(g_mutex);
    g_client.reset();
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
    const std::lock_guard lock(g_mutex);
    if (!g_client)
        return 0;
    return g_client->send(slot, std::string_view(text ? text : "", text ? length : 0)) ? 1 : 0;
}

} // extern "C"
