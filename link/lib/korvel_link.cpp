// SPDX-License-Identifier: MIT
// The C functions of the link: the 13 calls of korvel_link.h over one default server and
// one default client, their extensions, and the handle-based API over the same engine.
#include "korvel_link.h"
#include "korvel_link_api.h"
#include "korvel_link_ext.h"

#include "Endpoint.h"
#include "Process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

using namespace korvel::link;

struct korvel_link_server
{
    std::unique_ptr<Server> server;
};

struct korvel_link_client
{
    std::unique_ptr<Client> client;
};

namespace {

// The default layer's diagnostics: standard output unless a program chose otherwise.
std::mutex g_logMutex;
KorvelLinkLogFunction g_logFunction = nullptr;
void *g_logUser = nullptr;
bool g_logChosen = false;

void defaultLog(void *, const char *line)
{
    KorvelLinkLogFunction function = nullptr;
    void *user = nullptr;
    {
        const std::lock_guard lock(g_logMutex);
        if (!g_logChosen) {
            std::printf("%s\n", line);
            std::fflush(stdout);
            return;
        }
        function = g_logFunction;
        user = g_logUser;
    }
    if (function)
        function(user, line);
}

// Every call may come from any thread; calls are serialised here. The server is shared so
// a waiter in KorvelLinkWaitMessage keeps its slots alive across ServerDestroy; the client
// so DestroyClient can let it deliver what is queued outside the lock. Nothing here is
// created before the first call, so loading the library starts no thread.
//
// The holders are never destroyed by the runtime: a DLL's static destructors run after
// Windows has ended the process's other threads, where joining them would hang. Where the
// system allows it (process::shutDownAtExit) the default server and client are shut down
// cleanly at exit instead, which also removes their files; elsewhere a file left behind
// is recognised as stale and replaced.
std::mutex &g_mutex = *new std::mutex;
std::shared_ptr<Server> &g_server = *new std::shared_ptr<Server>;
std::shared_ptr<Client> &g_client = *new std::shared_ptr<Client>;
std::optional<std::pair<std::int32_t, std::int32_t>> g_readSlots;

void shutDownAtExit()
{
    process::shutDownAtExit([] {
        ServerDestroy();
        DestroyClient();
    });
}

unsigned transportsFrom(std::uint32_t flags)
{
    return flags == 0 ? kAllTransports : unsigned(flags & kAllTransports);
}

std::int32_t codeOf(SendOutcome outcome)
{
    switch (outcome) {
    case SendOutcome::Delivered: return KORVEL_LINK_OK;
    case SendOutcome::Refused: return KORVEL_LINK_E_REFUSED;
    case SendOutcome::NotRunning: return KORVEL_LINK_E_NOT_RUNNING;
    case SendOutcome::Dropped: return KORVEL_LINK_E_DROPPED;
    }
    return KORVEL_LINK_E_DROPPED;
}

} // namespace

extern "C" {

void ServerCreate(int32_t id)
{
    const std::lock_guard lock(g_mutex);
    if (g_server) {
        g_server->setId(id);
        return;
    }
    shutDownAtExit();
    g_server = std::make_shared<Server>(id, Logger(defaultLog, nullptr));
    if (g_readSlots)
        g_server->slots().setReadSlots(g_readSlots->first, g_readSlots->second);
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
    else {
        shutDownAtExit();
        g_client = std::make_shared<Client>(id, Logger(defaultLog, nullptr));
    }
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
        g_client->post(g_client->target(), slot, text ? std::string_view(text) : std::string_view());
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
    if (!server || !server->wait(std::chrono::milliseconds(timeout_ms), found))
        return 0;
    if (slot)
        *slot = found;
    return 1;
}

int32_t KorvelLinkClientSend(int32_t slot, const char *text, uint32_t length)
{
    std::shared_ptr<Client> client;
    {
        const std::lock_guard lock(g_mutex);
        client = g_client;
    }
    if (!client)
        return 0;
    return client->send(client->target(), slot, std::string_view(text ? text : "", text ? length : 0))
            == SendOutcome::Delivered
        ? 1
        : 0;
}

int32_t KorvelLinkClientPost(int32_t slot, const char *text, uint32_t length)
{
    const std::lock_guard lock(g_mutex);
    if (!g_client)
        return 0;
    return g_client->post(g_client->target(), slot, std::string_view(text ? text : "", text ? length : 0)) ? 1 : 0;
}

uint64_t KorvelLinkClientDropped(void)
{
    const std::lock_guard lock(g_mutex);
    return g_client ? g_client->lost() : 0;
}

void KorvelLinkServerReadSlots(int32_t first, int32_t last)
{
    const std::lock_guard lock(g_mutex);
    g_readSlots.emplace(first, last);
    if (g_server)
        g_server->slots().setReadSlots(first, last);
}

void KorvelLinkSetLogCallback(KorvelLinkLogFunction function, void *user)
{
    const std::lock_guard lock(g_logMutex);
    g_logFunction = function;
    g_logUser = user;
    g_logChosen = true;
}

const char *korvel_link_error_text(int32_t code)
{
    switch (code) {
    case KORVEL_LINK_OK: return "no error";
    case KORVEL_LINK_E_ARGUMENT: return "invalid argument";
    case KORVEL_LINK_E_NAME_TAKEN: return "the endpoint ID is held by another running endpoint";
    case KORVEL_LINK_E_SYSTEM: return "the operating system refused; see the log";
    case KORVEL_LINK_E_NOT_RUNNING: return "the endpoint is not running";
    case KORVEL_LINK_E_REFUSED: return "the endpoint refused the message";
    case KORVEL_LINK_E_DROPPED: return "the message was not handed over in time";
    case KORVEL_LINK_E_EMPTY: return "the slot is empty";
    case KORVEL_LINK_E_TOO_SMALL: return "the buffer is too small";
    default: return "";
    }
}

int32_t korvel_link_server_open(
    int32_t id, uint32_t transports, korvel_link_log_fn log, void *user, korvel_link_server **server)
{
    if (!server)
        return KORVEL_LINK_E_ARGUMENT;
    *server = nullptr;
    auto handle = std::make_unique<korvel_link_server>();
    handle->server = std::make_unique<Server>(id, Logger(log, user), transportsFrom(transports));
    if (!handle->server->setActive(true))
        return handle->server->nameTaken() ? KORVEL_LINK_E_NAME_TAKEN : KORVEL_LINK_E_SYSTEM;
    *server = handle.release();
    return KORVEL_LINK_OK;
}

int32_t korvel_link_server_close(korvel_link_server *server)
{
    if (!server)
        return KORVEL_LINK_E_ARGUMENT;
    delete server;
    return KORVEL_LINK_OK;
}

int32_t korvel_link_server_read_slots(korvel_link_server *server, int32_t first, int32_t last)
{
    if (!server || first > last)
        return KORVEL_LINK_E_ARGUMENT;
    server->server->slots().setReadSlots(first, last);
    return KORVEL_LINK_OK;
}

int32_t korvel_link_server_wait(korvel_link_server *server, int32_t timeout_ms, int32_t *slot)
{
    if (!server || timeout_ms < 0)
        return KORVEL_LINK_E_ARGUMENT;
    int32_t found = 0;
    if (!server->server->wait(std::chrono::milliseconds(timeout_ms), found))
        return 0;
    if (slot)
        *slot = found;
    return 1;
}

int32_t korvel_link_server_take(
    korvel_link_server *server, int32_t slot, char *buffer, uint32_t capacity, uint32_t *length)
{
    if (!server || (!buffer && capacity > 0))
        return KORVEL_LINK_E_ARGUMENT;
    std::size_t size = 0;
    const auto result = server->server->slots().takeHeadInto(slot, buffer, capacity, size);
    if (result == SlotStore::TakeResult::Empty)
        return KORVEL_LINK_E_EMPTY;
    if (length)
        *length = std::uint32_t(size);
    return result == SlotStore::TakeResult::TooSmall ? KORVEL_LINK_E_TOO_SMALL : KORVEL_LINK_OK;
}

int32_t korvel_link_server_counters(
    korvel_link_server *server, uint64_t *refused, uint64_t *failed_handshakes, uint64_t *connections)
{
    if (!server)
        return KORVEL_LINK_E_ARGUMENT;
    const ServerCounters c = server->server->counters();
    if (refused)
        *refused = server->server->slots().refusedCount();
    if (failed_handshakes)
        *failed_handshakes = c.failedHandshakes;
    if (connections)
        *connections = c.connections;
    return KORVEL_LINK_OK;
}

int32_t korvel_link_client_open(uint32_t transports, korvel_link_log_fn log, void *user, korvel_link_client **client)
{
    if (!client)
        return KORVEL_LINK_E_ARGUMENT;
    auto handle = std::make_unique<korvel_link_client>();
    handle->client = std::make_unique<Client>(0, Logger(log, user), transportsFrom(transports));
    *client = handle.release();
    return KORVEL_LINK_OK;
}

int32_t korvel_link_client_close(korvel_link_client *client)
{
    if (!client)
        return KORVEL_LINK_E_ARGUMENT;
    delete client;
    return KORVEL_LINK_OK;
}

int32_t korvel_link_client_running(korvel_link_client *client, int32_t id)
{
    if (!client)
        return KORVEL_LINK_E_ARGUMENT;
    return client->client->isRunning(id) ? 1 : 0;
}

int32_t korvel_link_client_post(korvel_link_client *client, int32_t id, int32_t slot, const char *text, uint32_t length)
{
    if (!client || (!text && length > 0))
        return KORVEL_LINK_E_ARGUMENT;
    return client->client->post(id, slot, std::string_view(text ? text : "", length)) ? KORVEL_LINK_OK
                                                                                      : KORVEL_LINK_E_DROPPED;
}

int32_t korvel_link_client_dropped(korvel_link_client *client, uint64_t *dropped)
{
    if (!client || !dropped)
        return KORVEL_LINK_E_ARGUMENT;
    *dropped = client->client->lost();
    return KORVEL_LINK_OK;
}

int32_t korvel_link_client_send(korvel_link_client *client, int32_t id, int32_t slot, const char *text, uint32_t length)
{
    if (!client || (!text && length > 0))
        return KORVEL_LINK_E_ARGUMENT;
    return codeOf(client->client->send(id, slot, std::string_view(text ? text : "", length)));
}

} // extern "C"
