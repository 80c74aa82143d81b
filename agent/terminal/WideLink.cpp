// SPDX-License-Identifier: MIT
// The 13 link functions as a terminal imports them: __stdcall, UTF-16 texts, over one
// default server and one default client of the link's engine.
#include "agent/terminal/ModuleHold.h"
#include "agent/terminal/Utf16.h"
#include "agent/terminal/korvel_terminal.h"

#include "Endpoint.h"

#include <cstdio>
#include <memory>
#include <mutex>

using namespace korvel::link;

namespace {

// Never destroyed: the DLL's unload runs the destructors of its statics under the loader lock,
// where stopping a link thread (waiting for it) deadlocks. Each endpoint keeps the DLL loaded
// while it lives, so its threads never outlive the code they run.
std::mutex &g_mutex = *new std::mutex;
std::shared_ptr<Server> &g_server = *new std::shared_ptr<Server>;
std::shared_ptr<Client> &g_client = *new std::shared_ptr<Client>;

// The terminal shows standard output nowhere; the Expert Advisor's journal is its window.
void quietLog(void *, const char *line)
{
    std::fprintf(stderr, "%s\n", line);
}

template <typename Endpoint> std::shared_ptr<Endpoint> held(int id)
{
    return std::shared_ptr<Endpoint>(new Endpoint(id, Logger(quietLog, nullptr)),
        [hold = std::make_shared<terminal::ModuleHold>()](Endpoint *endpoint) { delete endpoint; });
}

std::u16string headOf(int slot)
{
    if (!g_server)
        return {};
    const std::int32_t size = g_server->slots().headSize(slot);
    if (size <= 0)
        return {};
    std::string text(std::size_t(size) + 1, '\0');
    g_server->slots().copyHead(slot, text.data());
    text.resize(std::size_t(size));
    return terminal::toUtf16(text);
}

} // namespace

extern "C" {

void KORVEL_STDCALL ServerCreate(int id)
{
    const std::lock_guard lock(g_mutex);
    if (g_server)
        g_server->setId(id);
    else
        g_server = held<Server>(id);
}

void KORVEL_STDCALL SetServerID(int id)
{
    const std::lock_guard lock(g_mutex);
    if (g_server)
        g_server->setId(id);
}

void KORVEL_STDCALL SetServerActive(int active)
{
    const std::lock_guard lock(g_mutex);
    if (g_server)
        g_server->setActive(active != 0);
}

int KORVEL_STDCALL GetServerParamSizeString(int slot)
{
    const std::lock_guard lock(g_mutex);
    return int(headOf(slot).size());
}

void KORVEL_STDCALL GetServerParamString(int slot, korvel_utf16 *buffer)
{
    const std::lock_guard lock(g_mutex);
    if (!buffer)
        return;
    const std::u16string text = headOf(slot);
    terminal::copyOut(text, buffer, int(text.size()) + 1);
}

void KORVEL_STDCALL ResetServerParamString(int slot)
{
    const std::lock_guard lock(g_mutex);
    if (g_server)
        g_server->slots().popHead(slot);
}

void KORVEL_STDCALL ServerDestroy(void)
{
    const std::lock_guard lock(g_mutex);
    if (g_server)
        g_server->shutdown();
    g_server.reset();
}

void KORVEL_STDCALL CreateClient(int id)
{
    const std::lock_guard lock(g_mutex);
    if (g_client)
        g_client->setTarget(id);
    else
        g_client = held<Client>(id);
}

void KORVEL_STDCALL SetClientID(int id)
{
    const std::lock_guard lock(g_mutex);
    if (g_client)
        g_client->setTarget(id);
}

int KORVEL_STDCALL CheckTargetServerRunning(void)
{
    const std::lock_guard lock(g_mutex);
    return g_client && g_client->isRunning(g_client->target()) ? 1 : 0;
}

int KORVEL_STDCALL CheckTargetServerRunning_ID(int id)
{
    const std::lock_guard lock(g_mutex);
    return g_client && g_client->isRunning(id) ? 1 : 0;
}

void KORVEL_STDCALL ClientSendMessageString(int slot, const korvel_utf16 *text)
{
    const std::lock_guard lock(g_mutex);
    if (g_client)
        g_client->post(g_client->target(), slot, terminal::toUtf8(terminal::viewOf(text)));
}

void KORVEL_STDCALL DestroyClient(void)
{
    std::shared_ptr<Client> client;
    {
        const std::lock_guard lock(g_mutex);
        client.swap(g_client);
    }
    client.reset(); // delivers what is still queued, outside the lock
}

} // extern "C"
