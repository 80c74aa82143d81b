// SPDX-License-Identifier: MIT
// What the tests of both Expert Advisors share: the panel's end of the messages, a port over
// it, and a fixture that moves the market and runs the EA's ticks with the panel's messages
// waiting. Included after the EA's file, whose OnTick and OnDeinit it calls.
#pragma once

#include "agent/terminal/AgentExports.h"
#include "engine/AgentHost.h"
#include "protocol/TerminalMessages.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using korvel::tester::AccountSettings;
namespace AgentHost = korvel::tester::AgentHost;
using korvel::tester::LineKind;
using korvel::tester::SymbolSpec;
using korvel::tester::TesterEngine;
using korvel::tester::Tick;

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

    // One step of a test of the two hosts: the panel's commands, then the market a number of
    // days later at a bid.
    struct HostStep
    {
        std::vector<const char *> commands;
        double bid;
        int days;
    };
    // Starts the EA on a fresh engine of `symbol` and plays the steps. After each, the
    // tester's chart lines are put where the EA's are, and the EA's answers to both fetches
    // must be the very bytes the tester's host composes for the same engine.
    void compareWithTheTestersHost(const SymbolSpec &symbol, std::initializer_list<HostStep> steps)
    {
        theTerminal.engine = std::make_unique<TesterEngine>(symbol, AccountSettings {});
        tick(1.10000);
        ASSERT_EQ(OnInit(), INIT_SUCCEEDED);
        TesterEngine &engine = *theTerminal.engine;
        for (const HostStep &step : steps) {
            for (const char *command : step.commands)
                m_panel.push(protocol::CommandSlot, command);
            OnTick();
            m_time += std::int64_t(step.days) * 86400;
            tick(step.bid);
            for (const auto &[name, kind] : { std::pair(u"KorvelTP", protocol::Line::TP),
                     std::pair(u"KorvelSL", protocol::Line::SL), std::pair(u"KorvelPD", protocol::Line::PD) }) {
                const auto drawn = theTerminal.objects.find(name);
                if (drawn != theTerminal.objects.end())
                    engine.moveLine(static_cast<LineKind>(kind), drawn->second.price, true);
                else
                    engine.removeLine(static_cast<LineKind>(kind));
            }
            SCOPED_TRACE(step.bid);
            runTick({}, { "Fetch_MT4_Data,TradeInfo", "Fetch_MT4_Data,OrderList" });
            EXPECT_EQ(answer(protocol::TradeInfoSlot), AgentHost::tradeInformation(engine));
            EXPECT_EQ(answer(protocol::OrderListSlot), AgentHost::orderList(engine));
        }
    }

    // The journal lines without what comes before the agent's words: the replay's time in the
    // tester, "Korvel agent: " in the terminal's journal.
    static std::vector<std::string> wordsOf(std::vector<std::string> lines, std::string_view after)
    {
        for (std::string &line : lines) {
            const std::size_t at = line.find(after);
            line = at == std::string::npos ? line : line.substr(at + after.size());
        }
        return lines;
    }

    // The same panel messages, step by step, sent to the EA over the stand-in terminal and to
    // the tester's host over an engine of its own, with the same market moves. After each
    // step both answer the fetches with the same bytes, and the tester's journal holds the
    // EA's journal lines word for word and in their order, refusals and failures included,
    // beside the lines its engine writes of itself as the stand-in's engine does (closes,
    // deletions, fills). Each message reaches the EA on a tick of its own: the EA decides all
    // the messages of one tick before it carries any out, the tester one after the other.
    void compareCommandsWithTheTester(std::initializer_list<HostStep> steps)
    {
        TesterEngine tester(SymbolSpec {}, AccountSettings {});
        tester.onTick(Tick { m_time, 1.10000, false });
        ASSERT_EQ(OnInit(), INIT_SUCCEEDED);
        theTerminal.journal.clear();
        for (const HostStep &step : steps) {
            SCOPED_TRACE(step.commands.empty() ? "no command" : step.commands.front());
            for (const char *command : step.commands) {
                m_panel.push(protocol::CommandSlot, command);
                OnTick();
                AgentHost::handleMessage(tester, command);
            }
            m_time += std::int64_t(step.days) * 86400;
            tick(step.bid);
            tester.onTick(Tick { m_time, step.bid, false });
            runTick({}, { "Fetch_MT4_Data,TradeInfo", "Fetch_MT4_Data,OrderList" });
            EXPECT_EQ(answer(protocol::TradeInfoSlot), AgentHost::tradeInformation(tester));
            EXPECT_EQ(answer(protocol::OrderListSlot), AgentHost::orderList(tester));

            const std::vector<std::string> agentWords
                = wordsOf(std::exchange(theTerminal.journal, {}), "Korvel agent: ");
            const std::vector<std::string> engineWords = wordsOf(theTerminal.engine->takeJournal(), "  ");
            std::vector<std::string> testerWords = wordsOf(tester.takeJournal(), "  ");
            // Only the tester knows a close came from a group close; the stand-in says "by the panel".
            for (std::string &line : testerWords) {
                if (const std::size_t at = line.find("(group close)"); at != std::string::npos)
                    line.replace(at, std::string_view("(group close)").size(), "(by the panel)");
            }
            auto from = testerWords.begin();
            for (const std::string &line : engineWords) {
                from = std::find(from, testerWords.end(), line);
                ASSERT_NE(from, testerWords.end()) << "the tester's engine did not write: " << line;
                from = testerWords.erase(from);
            }
            EXPECT_EQ(testerWords, agentWords);
        }
    }

    PanelSide m_panel;
    std::pair<int, int> m_ids;
    std::int64_t m_time = 1767348000; // 2026.01.02 10:00
};

} // namespace standin
