// SPDX-License-Identifier: MIT
#include "MemoryTransport.h"

#include <utility>

namespace korvel::link {

MemoryServerTransport::MemoryServerTransport(ServerHooks hooks, Logger log)
    : m_hooks(std::move(hooks))
    , m_log(log)
{ }

bool MemoryServerTransport::listen(std::int32_t, std::string &, bool &nameTaken)
{
    nameTaken = false;
    close();
    m_listening = true;
    return true;
}

void MemoryServerTransport::close()
{
    m_connections.clear();
    m_partialTotal = 0;
    m_listening = false;
}

ServerCounters MemoryServerTransport::counters() const
{
    ServerCounters counters;
    counters.connections = m_connections.size();
    return counters;
}

int MemoryServerTransport::connect()
{
    if (!m_listening)
        return -1;
    const int connection = m_nextConnection++;
    m_connections.emplace(connection, std::make_unique<FrameIntake>(m_hooks));
    return connection;
}

bool MemoryServerTransport::write(int connection, std::string_view bytes)
{
    const auto found = m_connections.find(connection);
    if (found == m_connections.end())
        return false;
    bool completed = false;
    if (found->second->take(bytes.data(), bytes.size(), m_partialTotal, completed))
        return true;
    disconnect(connection);
    return false;
}

std::string MemoryServerTransport::takeReplies(int connection)
{
    const auto found = m_connections.find(connection);
    return found == m_connections.end() ? std::string() : std::exchange(found->second->replies(), {});
}

void MemoryServerTransport::disconnect(int connection)
{
    const auto found = m_connections.find(connection);
    if (found == m_connections.end())
        return;
    m_partialTotal -= found->second->partial();
    m_connections.erase(found);
}

} // namespace korvel::link
