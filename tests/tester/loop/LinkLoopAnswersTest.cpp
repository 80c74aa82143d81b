// SPDX-License-Identifier: MIT
// The link loop's answers to the panel over the real link, the panel played by a second
// endpoint of this process: the trade information the panel holds is renewed while the
// replay moves, so whenever the panel reads it, it is the tester's state of a moment ago.
#include "data/TextFormat.h"
#include "loop/LinkLoop.h"

#include <korvel_link_api.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace korvel::tester;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string field(const std::string &text, int index)
{
    std::size_t from = 0;
    for (int i = 0; i < index; ++i)
        from = text.find(',', from) + 1;
    return text.substr(from, text.find(',', from) - from);
}

class LinkLoopAnswers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // IDs of this process alone, as the other link tests take theirs (support/LinkPeer).
        const int base = 10000 + int(getpid()) * 8;
        m_panelId = base + 5;
        m_testerId = base + 6;
        ASSERT_EQ(korvel_link_server_open(m_panelId, 0, nullptr, nullptr, &m_panel), KORVEL_LINK_OK);
        ASSERT_EQ(korvel_link_client_open(0, nullptr, nullptr, &m_client), KORVEL_LINK_OK);
        ASSERT_TRUE(m_tester.listen(m_testerId, 0, 1).ok());
        m_tester.openClient();
    }
    void TearDown() override
    {
        korvel_link_client_close(m_client);
        korvel_link_server_close(m_panel);
    }

    void ask(const std::string &text, int slot = 1)
    {
        ASSERT_EQ(korvel_link_client_send(m_client, m_testerId, slot, text.data(), std::uint32_t(text.size())),
            KORVEL_LINK_OK);
    }
    PanelLink link() { return { &m_tester, m_panelId }; }
    // Runs the loop for a while; the trade information messages the panel got meanwhile.
    std::vector<std::string> run(LinkLoop &loop, Clock::duration howLong)
    {
        std::vector<std::string> got;
        const auto until = Clock::now() + howLong;
        while (Clock::now() < until) {
            const int wait = loop.runOnce();
            std::int32_t slot = 0;
            while (korvel_link_server_wait(m_panel, std::min(wait, 2), &slot) == 1) {
                char text[512];
                std::uint32_t length = 0;
                if (korvel_link_server_take(m_panel, slot, text, sizeof text, &length) == KORVEL_LINK_OK && slot == 0)
                    got.emplace_back(text, length);
            }
        }
        return got;
    }

    int m_panelId = 0;
    int m_testerId = 0;
    korvel_link_server *m_panel = nullptr;
    korvel_link_client *m_client = nullptr;
    LinkEndpoint m_tester;
};

ReplaySession someSession()
{
    return ReplaySession(std::make_shared<const std::vector<Bar>>(
                             generateBars(5, 2000, 1.08500, 5, *TextFormat::toEpoch(2024, 1, 15, 0, 0))),
        SymbolSpec {}, AccountSettings {});
}

TEST_F(LinkLoopAnswers, TheAnswerIsRenewedWhileTheReplayMovesAndOnlyThen)
{
    ReplaySession session = someSession();
    LinkLoop loop(
        session, true, [](const std::string &) {}, link());
    run(loop, 300ms); // the panel runs: the replay starts
    ASSERT_TRUE(loop.started());
    session.handleMessage("Speed,0"); // the fastest: a tick a millisecond

    ask("Fetch_MT4_Data,TradeInfo");
    const std::vector<std::string> playing = run(loop, 400ms);
    // The answer, then a renewal at most every 20 ms, each of a later tick.
    ASSERT_GE(playing.size(), 5u);
    EXPECT_LE(playing.size(), 400u / 20 + 2);
    for (std::size_t i = 1; i < playing.size(); ++i)
        EXPECT_LT(field(playing[i - 1], 15), field(playing[i], 15)) << "message " << i;

    // Paused, nothing changes, so nothing more is sent: the next message is the one a moved
    // line causes.
    loop.setPaused(true);
    run(loop, 100ms); // what was on its way arrives
    EXPECT_TRUE(run(loop, 150ms).empty());
    session.moveLine(LineKind::TakeProfit, 1.20000);
    const std::vector<std::string> moved = run(loop, 100ms);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(field(moved[0], 12), "1.20000");
}

// The commands of a slot are carried out in the order they came; a loop without an
// endpoint reads nothing.
TEST_F(LinkLoopAnswers, CommandsAreCarriedOutInTheOrderTheyCame)
{
    ReplaySession session = someSession();
    LinkLoop loop(
        session, true, [](const std::string &) {}, link());
    run(loop, 300ms);
    ASSERT_TRUE(loop.started());
    loop.setPaused(true);
    for (const char *command : { "OP_Buy,0.10,0,0", "OP_Sell,0.20,0,0", "OP_Buy,0.30,0,0" })
        ask(command, 0);
    ask("Fetch_MT4_Data,TradeInfo");
    ASSERT_FALSE(run(loop, 200ms).empty()) << "the fetch behind the commands was answered";
    const std::vector<Order> &orders = session.engine().openOrders();
    ASSERT_EQ(orders.size(), 3u);
    for (std::size_t i = 0; i < orders.size(); ++i)
        EXPECT_DOUBLE_EQ(orders[i].lots, 0.1 * double(i + 1)) << i;

    ReplaySession offline = someSession();
    LinkLoop unlinked(offline, false, [](const std::string &) {});
    ask("OP_Buy,0.40,0,0", 0);
    for (int i = 0; i < 20; ++i)
        unlinked.runOnce();
    EXPECT_EQ(offline.engine().openOrders().size(), 0u);
    EXPECT_EQ(m_tester.take(0), std::optional<std::string>("OP_Buy,0.40,0,0")) << "left for the linked loop";
}

} // namespace
