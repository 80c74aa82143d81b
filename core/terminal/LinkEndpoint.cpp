// SPDX-License-Identifier: MIT
#include "core/terminal/LinkEndpoint.h"

#include "korvel_link_api.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// The room take starts with; a longer message grows it to its size.
constexpr std::size_t FirstBufferSize = 64 * 1024;

// The link's diagnostics on standard output, the program's diagnostic channel.
void printLine(void *, const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// A text up to its first NUL, as the link carries texts.
std::string_view upToNul(std::string_view text)
{
    return text.substr(0, std::min(text.find('\0'), text.size()));
}

} // namespace

bool LinkResult::notRunning() const
{
    return code == KORVEL_LINK_E_NOT_RUNNING;
}

std::string LinkResult::text() const
{
    return korvel_link_error_text(code);
}

LinkEndpoint::LinkEndpoint()
    : m_client(nullptr, korvel_link_client_close)
{ }

LinkEndpoint::~LinkEndpoint()
{
    stopListening();
}

LinkResult LinkEndpoint::listen(std::int32_t id, std::int32_t firstSlot, std::int32_t lastSlot)
{
    stopListening();
    korvel_link_server *opened = nullptr;
    const std::int32_t code = korvel_link_server_open(id, 0, printLine, nullptr, &opened);
    if (code != KORVEL_LINK_OK)
        return { code };
    // At once after the opening: the handles can set the slots of an open server only.
    if (const std::int32_t slots = korvel_link_server_read_slots(opened, firstSlot, lastSlot);
        slots != KORVEL_LINK_OK) {
        korvel_link_server_close(opened);
        return { slots };
    }
    const std::lock_guard lock(m_serverMutex);
    m_server = opened;
    return {};
}

void LinkEndpoint::stopListening()
{
    korvel_link_server *closing = nullptr;
    {
        std::unique_lock lock(m_serverMutex);
        // Taken out first, so no new wait starts on it: a watch that waits again at once
        // would otherwise keep the count above 0 for good.
        std::swap(closing, m_server);
        m_waitEnded.wait(lock, [this] { return m_waiters == 0; });
    }
    if (closing)
        korvel_link_server_close(closing);
}

bool LinkEndpoint::listening() const
{
    return m_server != nullptr;
}

std::optional<std::string> LinkEndpoint::take(std::int32_t slot)
{
    if (!m_server)
        return std::nullopt;
    if (m_buffer.empty())
        m_buffer.resize(FirstBufferSize);
    std::uint32_t length = 0;
    std::int32_t code
        = korvel_link_server_take(m_server, slot, m_buffer.data(), std::uint32_t(m_buffer.size()), &length);
    if (code == KORVEL_LINK_E_TOO_SMALL) {
        m_buffer.resize(std::size_t(length) + 1);
        code = korvel_link_server_take(m_server, slot, m_buffer.data(), std::uint32_t(m_buffer.size()), &length);
    }
    if (code != KORVEL_LINK_OK)
        return std::nullopt;
    return std::string(upToNul(std::string_view(m_buffer.data(), length)));
}

LinkEndpoint::Wait LinkEndpoint::waitForMessage(int timeoutMs) const
{
    korvel_link_server *server = nullptr;
    {
        const std::lock_guard lock(m_serverMutex);
        if (!m_server)
            return Wait::NoServer;
        server = m_server;
        ++m_waiters;
    }
    const bool arrived = korvel_link_server_wait(server, timeoutMs, nullptr) == 1;
    {
        const std::lock_guard lock(m_serverMutex);
        --m_waiters;
    }
    m_waitEnded.notify_all();
    return arrived ? Wait::Arrived : Wait::Quiet;
}

void LinkEndpoint::openClient()
{
    if (m_client)
        return;
    korvel_link_client *opened = nullptr;
    if (korvel_link_client_open(0, printLine, nullptr, &opened) == KORVEL_LINK_OK)
        m_client.reset(opened);
}

void LinkEndpoint::closeClient()
{
    m_client.reset();
}

bool LinkEndpoint::running(std::int32_t id) const
{
    return m_client && korvel_link_client_running(m_client.get(), id) == 1;
}

LinkResult LinkEndpoint::post(std::int32_t id, std::int32_t slot, std::string_view text)
{
    if (!running(id))
        return { KORVEL_LINK_E_NOT_RUNNING };
    const std::string_view sent = upToNul(text);
    return { korvel_link_client_post(m_client.get(), id, slot, sent.data(), std::uint32_t(sent.size())) };
}

std::uint64_t LinkEndpoint::dropped() const
{
    std::uint64_t count = 0;
    if (m_client)
        korvel_link_client_dropped(m_client.get(), &count);
    return count;
}
