// SPDX-License-Identifier: MIT
// The link loop's answers to the panel over the real link, the panel played by a second
// endpoint of this process: the trade information the panel holds is renewed while the
// replay moves, so whenever the panel reads it, it is the tester's state of a moment ago.
#include "LinkLoop.h"
#include "TextFormat.h"

#include <korvel_link.h>
#include <korvel_link_api.h>
#include <korvel_link_ext.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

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
        KorvelLinkServerReadSlots(0, 1);
        ServerCreate(m_testerId);
        SetServerActive(1);
        CreateClient(m_panelId);
        ASSERT_EQ(KorvelLinkServerListening(), 1);
    }
    void TearDown() override
    {
        ServerDestroy();
        DestroyClient();
        korvel_link_client_close(m_client);
        korvel_link_server_close(m_panel);
    }

    void ask(const std::string &text)
    {
        ASSERT_EQ(
            korvel_link_client_send(m_client, m_testerId, 1, text.data(), std::uint32_t(text.size())), KORVEL_LINK_OK);
    }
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
};

TEST_F(LinkLoopAnswers, TheAnswerIsRenewedWhileTheReplayMovesAndOnlyThen)
{
    ReplaySession session(std::make_shared<const std::vector<Bar>>(
                              generateBars(5, 2000, 1.08500, 5, *TextFormat::toEpoch(2024, 1, 15, 0, 0))),
        SymbolSpec {}, AccountSettings {});
    LinkLoop loop(session, true, [](const std::string &) {});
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

} // namespace
