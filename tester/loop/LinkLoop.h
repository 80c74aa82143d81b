// SPDX-License-Identifier: MIT
#pragma once

#include "loop/LinkFreshness.h"
#include "replay/ReplaySession.h"

#include "core/terminal/LinkEndpoint.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvel::tester {

// The endpoint a link loop reads its slots from and sends on, and the panel's ID. A loop
// without an endpoint meets no panel: it replays, and answers nobody.
struct PanelLink
{
    LinkEndpoint *endpoint = nullptr;
    int panelId = 0;
};

// The tester's side of the link around a replay: answers the panel's commands and fetch
// requests, starts the replay once the panel runs and plays the ticks that are due at the
// panel's speed. Whoever owns it calls runOnce() in a loop and waits as long as it says.
class LinkLoop
{
public:
    using Printer = std::function<void(const std::string &line)>;
    LinkLoop(ReplaySession &session, bool waitForPanel, Printer print, PanelLink link = {});

    // One pass; returns the milliseconds to wait before the next one.
    int runOnce();

    bool started() const { return m_started; }
    bool paused() const { return m_paused; }
    // Pausing and playing are journalled with the replay's time, as the engine's lines are.
    void setPaused(bool paused);
    // A saved session brought back: pauses the replay and prints `line`, which tells where it
    // was resumed. Before the replay has started (and with its start due: no panel waited
    // for, or the panel there), both lines wait for its start line, so the journal reads in
    // order: started, then paused and resumed.
    void resumed(const std::string &line);
    // One tick or the rest of the bar forward, pausing the replay first.
    void stepTick();
    void stepBar();
    // Plays every tick before the bar that opens at or contains `time` as fast as it can,
    // answering the panel meanwhile, and pauses there, so that bar has not started. A time
    // outside the data or behind the replay is refused; the time the replay stands at is
    // no refusal and does nothing.
    void jumpTo(std::int64_t time);
    bool jumping() const { return m_jumpTarget.has_value(); }

    // Restart from the first tick with an empty log, or rewind to the close of an earlier
    // bar by replaying the log at full speed; the replay is paused there. Defined in
    // LinkLoopRewind.cpp.
    struct Rewound
    {
        std::string error; // empty when it was done
        bool moved = true; // false: the replay stood there already, and nothing was done
        std::vector<std::string> journal; // the journal of the replay, from its start
    };
    Rewound restart();
    Rewound rewindToBar(std::size_t bar);
    Rewound rewindToTime(std::int64_t time);

private:
    void afterReplay(const std::string &summary);

    using Clock = std::chrono::steady_clock;

    void serviceLink();
    bool panelRunning() const;
    // Sends to the panel if its server runs.
    bool sendToPanel(int slot, const std::string &text);
    // Sends the answers to this pass's fetches and whatever trade information is due.
    void answerPanel();
    void startIfReady();
    void playDueTicks();
    void playJump();
    void flushJournal();
    int waitMs() const;
    // The pause before the next tick at the panel's speed.
    std::chrono::microseconds tickPause() const;

    ReplaySession &m_session;
    bool m_waitForPanel;
    Printer m_print;
    PanelLink m_link;
    Clock::time_point m_lastTick {};
    Clock::time_point m_lastPanelCheck {};
    bool m_started = false;
    bool m_paused = false;
    bool m_reported = false;
    std::vector<std::string> m_afterStart; // lines printed once the start line is
    std::optional<std::size_t> m_jumpTarget; // the tick to stop before
    std::size_t m_jumpFrom = 0;
    LinkFreshness m_freshness;
    // The panel asks for trade information every other fetch (every 400 ms by default, 2 s
    // at the longest interval): for a little longer than that after it asked, what it holds
    // is renewed at most this often when it changed.
    static constexpr auto KeepAnswerFresh = std::chrono::milliseconds(2500);
    static constexpr auto RenewAnswerEvery = std::chrono::milliseconds(20);
    bool m_tradeInfoAsked = false;
    bool m_orderListAsked = false;
    Clock::time_point m_keepFreshUntil {};
    Clock::time_point m_lastTradeInfo {};
    std::string m_lastTradeInfoText;
};

} // namespace korvel::tester
