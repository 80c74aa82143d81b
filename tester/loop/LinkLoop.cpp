// SPDX-License-Identifier: MIT
#include "loop/LinkLoop.h"

#include "data/TextFormat.h"
#include "engine/ReportText.h"
#include "engine/SpeedText.h"
#include "engine/options/TesterOptions.h"
#include "replay/ReplayDates.h"

#include "agent/ReplaySpeed.h"
#include "protocol/TerminalMessages.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace korvel::tester {

LinkLoop::LinkLoop(ReplaySession &session, bool waitForPanel, Printer print, PanelLink link)
    : m_session(session)
    , m_waitForPanel(waitForPanel)
    , m_print(std::move(print))
    , m_link(link)
{ }

bool LinkLoop::panelRunning() const
{
    return m_link.endpoint && m_link.endpoint->running(m_link.panelId);
}

bool LinkLoop::sendToPanel(int slot, const std::string &text)
{
    return m_link.endpoint && m_link.endpoint->post(m_link.panelId, slot, text).ok();
}

int LinkLoop::runOnce()
{
    serviceLink();
    const auto now = Clock::now();
    if (!m_started && now - m_lastPanelCheck >= std::chrono::milliseconds(250)) {
        m_lastPanelCheck = now;
        startIfReady();
    }
    if (m_jumpTarget)
        playJump();
    else if (m_started && !m_paused && !m_session.finished())
        playDueTicks();
    answerPanel();
    flushJournal();
    if (m_session.finished() && !m_reported) {
        m_reported = true;
        m_paused = true;
        m_print("End of data.\n" + formatReport(m_session.engine().report())
            + "Still answering the panel; new orders are refused.");
    }
    return waitMs();
}

void LinkLoop::setPaused(bool paused)
{
    if (paused != m_paused)
        m_print(TextFormat::dateTime(m_session.engine().time()) + (paused ? "  replay paused" : "  replay resumed"));
    m_paused = paused;
    m_lastTick = Clock::now();
}

void LinkLoop::resumed(const std::string &line)
{
    // Waiting for a panel that is not there, the start may never come: said at once.
    if (m_started || (m_waitForPanel && !panelRunning())) {
        setPaused(true);
        m_print(line);
        return;
    }
    if (!m_paused)
        m_afterStart.push_back(TextFormat::dateTime(m_session.engine().time()) + "  replay paused");
    m_paused = true;
    m_lastTick = Clock::now();
    m_afterStart.push_back(line);
}

void LinkLoop::stepTick()
{
    setPaused(true);
    m_session.stepTick();
    flushJournal();
}

void LinkLoop::stepBar()
{
    setPaused(true);
    m_session.stepBar();
    flushJournal();
}

void LinkLoop::jumpTo(std::int64_t time)
{
    const ReplayDates::Position at { m_session.tickIndex(), m_session.engine().time() };
    const ReplayDates::Target target = m_session.finished()
        ? ReplayDates::Target { ReplayDates::Target::Refused, 0, "the data has ended" }
        : ReplayDates::jumpTarget(m_session.bars(), m_session.period(), at, time, m_session.layout());
    switch (target.kind) {
    case ReplayDates::Target::Refused:
        m_print("jump refused: " + target.reason);
        m_session.engine().notify(Notice::Refusal, "Jump refused: " + target.reason);
        return;
    case ReplayDates::Target::Here:
        m_print("jump: the replay is at " + TextFormat::dateTime(at.time) + " already");
        return;
    case ReplayDates::Target::Go:
        m_jumpTarget = target.tick;
        m_jumpFrom = m_session.tickIndex();
        return;
    }
}

void LinkLoop::playJump()
{
    // A few milliseconds at a time, so the panel's fetches keep being answered.
    const auto until = Clock::now() + std::chrono::milliseconds(5);
    const auto arrived = [this] { return m_session.finished() || m_session.tickIndex() >= *m_jumpTarget; };
    while (!arrived() && Clock::now() < until)
        for (int i = 0; i < 64 && !arrived(); ++i)
            m_session.stepTick();
    if (!arrived())
        return;
    // The bars begun on the way: the one the jump started in, if it had begun, counts.
    const TickLayout &layout = m_session.layout();
    const std::size_t bars = m_session.tickIndex() == m_jumpFrom
        ? 0
        : layout.barOf(m_session.tickIndex() - 1) + 1 - layout.barOf(m_jumpFrom);
    m_jumpTarget.reset();
    const std::string where = m_session.finished() ? "the end of the data"
                                                   : "the open of the bar of "
            + ReplayDates::minuteText(m_session.bars()[layout.barOf(m_session.tickIndex())].time);
    m_print("jumped to " + where + " (" + std::to_string(bars) + " bars played, the last tick at "
        + TextFormat::dateTime(m_session.engine().time()) + ")");
    setPaused(true);
}

void LinkLoop::serviceLink()
{
    const auto now = Clock::now();
    m_freshness.onRead(now);
    if (!m_link.endpoint)
        return;
    for (int slot = 0; slot <= 1; ++slot) {
        while (const std::optional<std::string> taken = m_link.endpoint->take(slot)) {
            const std::string &message = *taken;
            if (const auto waited = m_freshness.possibleWait(now); waited && isTradeCommand(message)) {
                const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(*waited).count() / 100;
                m_session.engine().refuseCommand(message,
                    "it may have waited up to " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10)
                        + " s in the link while the tester was not reading it; not executed at a later price");
                continue;
            }
            // Through the session, so that whatever changes the run is logged for a replay.
            // The answer to a fetch is composed once this pass's ticks are played.
            const MessageResult result = m_session.handleMessage(message);
            if (result.reply && result.reply->slot == protocol::TradeInfoSlot) {
                m_tradeInfoAsked = true;
                m_keepFreshUntil = now + KeepAnswerFresh;
            } else if (result.reply) {
                m_orderListAsked = true;
            }
        }
    }
}

void LinkLoop::answerPanel()
{
    TesterEngine &engine = m_session.engine();
    const auto now = Clock::now();
    // A line shown, hidden or moved reaches the panel's ticked field now, not with its next
    // fetch: an order sent right after carries the price the chart shows. Until the panel's
    // next fetch, the answer it holds is renewed while the replay moves, so whenever the
    // panel reads its slot it finds the tester's state of a few milliseconds ago, not that of
    // its last fetch.
    // A line command or an answer is sent even when nothing changed: the panel may have
    // cleared its field meanwhile. A renewal is sent only when something did.
    const bool due = engine.takeTradeInfoDue() || m_tradeInfoAsked;
    const bool renew = now < m_keepFreshUntil && now - m_lastTradeInfo >= RenewAnswerEvery;
    if (due || renew) {
        std::string text = AgentHost::tradeInformation(engine, m_session.dates().panelShift());
        if (due || text != m_lastTradeInfoText) {
            sendToPanel(protocol::TradeInfoSlot, text);
            m_lastTradeInfoText = std::move(text);
        }
        m_lastTradeInfo = now;
        m_tradeInfoAsked = false;
    }
    if (std::exchange(m_orderListAsked, false))
        sendToPanel(protocol::OrderListSlot, AgentHost::orderList(engine, m_session.dates().panelShift()));
}

void LinkLoop::startIfReady()
{
    const bool running = panelRunning();
    if (!running && m_waitForPanel)
        return;
    m_started = true;
    m_lastTick = Clock::now();
    if (running) {
        sendToPanel(protocol::StatusSlot, AgentHost::startStatus());
        // The start status puts the panel's knob at its start position and sends nothing:
        // play at that speed too, whatever a resumed session's log last set.
        if (m_session.engine().speed() != agent::StartSpeed)
            m_session.handleMessage("Speed," + std::to_string(agent::StartSpeed));
    }
    const std::size_t bars = m_session.bars().size() - m_session.historyBars();
    const std::size_t ticks = m_session.totalTicks() - m_session.layout().firstOf(m_session.historyBars());
    m_print("Replay started: " + std::to_string(bars) + " bars, " + std::to_string(ticks)
        + (m_session.realTicks() ? " ticks of the file, speed " : " ticks, speed ")
        + SpeedText::text(m_session.engine().speed()));
    for (const std::string &line : std::exchange(m_afterStart, {}))
        m_print(line);
}

void LinkLoop::playDueTicks()
{
    const auto now = Clock::now();
    // Catch up when a pass came late, without running away after a long stall: by a bar's
    // time at most.
    if (now - m_lastTick > tickPause() * m_session.ticksInBar())
        m_lastTick = now - tickPause();
    for (auto pause = tickPause(); !m_session.finished() && now - m_lastTick >= pause; pause = tickPause()) {
        m_session.stepTick();
        m_lastTick += pause;
    }
}

std::chrono::microseconds LinkLoop::tickPause() const
{
    // A bar takes the same time whatever its ticks: four generated ones, or a minute's own
    // ticks of a tick file, spread evenly over it.
    const auto perBar = agent::tickPause(m_session.engine().speed()) * 4;
    return std::max<std::chrono::microseconds>(
        perBar / static_cast<long long>(m_session.ticksInBar()), std::chrono::microseconds(1));
}

void LinkLoop::flushJournal()
{
    for (const std::string &line : m_session.engine().takeJournal())
        m_print(line);
}

int LinkLoop::waitMs() const
{
    if (m_jumpTarget)
        return 0;
    if (!m_started || m_paused || m_session.finished())
        return 10;
    const auto due = m_lastTick + tickPause();
    // Rounded up: a wait cut down to 0 ms before a tick due within the millisecond would
    // turn the fastest speed (a tick a millisecond) into a busy loop.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 10));
}

} // namespace korvel::tester
