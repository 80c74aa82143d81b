// SPDX-License-Identifier: MIT
// What the tests of both Expert Advisors share: the panel's end of the messages, a port over
// it, and a fixture that moves the market and runs the EA's ticks with the panel's messages
// waiting. Included after the EA's file, whose OnTick and OnDeinit it calls.
#pragma once

#include "agent/terminal/AgentExports.h"
#include "protocol/TerminalMessages.h"

#include <chrono>
#include <deque>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace standin {

// The panel's end of the messages: what it sent, per slot of the agent, with the time it
// arrived there on the clock the test moves, and what it got.
struct PanelSide
{
    struct Sent
    {
        std::string text;
        std::chrono::seconds arrived;
    };
    std::map<int, std::deque<Sent>> toAgent;
    std::chrono::seconds clock {};
    void push(int slot, std::string text) { toAgent[slot].push_back({ std::move(text), clock }); }
    std::vector<std::pair<int, std::string>> fromAgent;
    bool agentListens = true;
    int ports = 0; // ports alive: their link threads would run
};

class MemoryPort : public terminal::MessagePort
{
public:
    explicit MemoryPort(PanelSide &panel)
        : m_panel(panel)
    {
        ++m_panel.ports;
    }
    ~MemoryPort() override { --m_panel.ports; }
    bool listening() const override { return m_panel.agentListens; }
    std::optional<terminal::Received> take(int slot) override
    {
        auto &queue = m_panel.toAgent[slot];
        if (queue.empty())
            return std::nullopt;
        terminal::Received received { std::move(queue.front().text), m_panel.clock - queue.front().arrived };
        queue.pop_front();
        return received;
    }
    void send(int slot, std::string_view text) override { m_panel.fromAgent.emplace_back(slot, std::string(text)); }

private:
    PanelSide &m_panel;
};

// A test of the EA over `theTerminal`, the stand-in's one terminal: a fresh terminal with an
// engine at 1.10000 and the agent's ports on the panel's side of the test.
template <auto &theTerminal> class AgentOnTester : public ::testing::Test
{
protected:
    void SetUp() override
    {
        theTerminal = {};
        theTerminal.engine = std::make_unique<TesterEngine>(SymbolSpec {}, AccountSettings {});
        AllowLiveTrading = false;
        terminal::setPortFactory([this](int ownId, int panelId) {
            m_ids = { ownId, panelId };
            return std::make_unique<MemoryPort>(panelOf(ownId));
        });
        tick(1.10000);
    }
    void TearDown() override
    {
        OnDeinit(0);
        terminal::setPortFactory({});
    }
    // The panel an agent of that ID talks to.
    virtual PanelSide &panelOf(int /*ownId*/) { return m_panel; }

    // The market moves a minute on.
    void tick(double bid)
    {
        m_time += 60;
        theTerminal.engine->onTick(Tick { m_time, bid, false });
    }
    // One tick of the terminal with the panel's messages waiting.
    void runTick(std::initializer_list<const char *> commands = {}, std::initializer_list<const char *> fetches = {})
    {
        for (const char *c : commands)
            m_panel.push(protocol::CommandSlot, c);
        for (const char *f : fetches)
            m_panel.push(protocol::FetchSlot, f);
        m_panel.fromAgent.clear();
        OnTick();
    }
    std::string answer(int slot) const
    {
        for (const auto &[s, text] : m_panel.fromAgent) {
            if (s == slot)
                return text;
        }
        return {};
    }
    protocol::TradeInfo tradeInfo()
    {
        runTick({}, { "Fetch_MT4_Data,TradeInfo" });
        const auto info = protocol::decodeTradeInfo(answer(protocol::TradeInfoSlot));
        EXPECT_TRUE(info) << answer(protocol::TradeInfoSlot);
        return info.value_or(protocol::TradeInfo {});
    }
    protocol::OrderList orderList()
    {
        runTick({}, { "Fetch_MT4_Data,OrderList" });
        const auto list = protocol::decodeOrderList(answer(protocol::OrderListSlot));
        EXPECT_TRUE(list) << answer(protocol::OrderListSlot);
        return list.value_or(protocol::OrderList {});
    }
    bool journalHas(const std::string &part) const
    {
        for (const std::string &line : theTerminal.journal) {
            if (line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
    std::string journal() const
    {
        std::string all;
        for (const std::string &line : theTerminal.journal)
            all += line + "\n";
        return all;
    }

    PanelSide m_panel;
    std::pair<int, int> m_ids;
    std::int64_t m_time = 1767348000; // 2026.01.02 10:00
};

} // namespace standin
