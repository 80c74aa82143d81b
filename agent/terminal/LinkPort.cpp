// SPDX-License-Identifier: MIT
// The terminal agent's messages over the link: its own server (commands on slot 0, fetch
// requests on slot 1) and a client aimed at the panel. Set as the port of AgentOpen when the
// DLL loads.
#include "agent/terminal/AgentExports.h"

#include "Endpoint.h"

#include <cstdio>

using namespace korvel::link;

namespace terminal {
namespace {

void logLine(void *, const char *line)
{
    std::fprintf(stderr, "%s\n", line);
}

class LinkPort : public MessagePort
{
public:
    LinkPort(int ownId, int panelId)
        : m_server(ownId, Logger(logLine, nullptr))
        , m_client(panelId, Logger(logLine, nullptr))
        , m_panelId(panelId)
    {
        m_server.slots().setReadSlots(0, 1);
        m_listening = m_server.setActive(true);
    }
    ~LinkPort() override { m_server.shutdown(); }

    bool listening() const override { return m_listening; }
    std::optional<std::string> take(int slot) override { return m_server.slots().takeHead(slot); }
    void send(int slot, std::string_view text) override { m_client.post(m_panelId, slot, text); }

private:
    Server m_server;
    Client m_client;
    int m_panelId;
    bool m_listening = false;
};

const bool registered = [] {
    setPortFactory([](int ownId, int panelId) { return std::make_unique<LinkPort>(ownId, panelId); });
    return true;
}();

} // namespace
} // namespace terminal
