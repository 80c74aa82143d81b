// SPDX-License-Identifier: MIT
#include "LinkLoop.h"

#include "TesterOptions.h"

#include <korvel_link.h>

#include <algorithm>
#include <vector>

std::string readServerSlot(int slot)
{
    const std::int32_t size = GetServerParamSizeString(slot);
    if (size <= 0)
        return {};
    std::vector<char> buffer(static_cast<std::size_t>(size) + 256, '\0');
    GetServerParamString(slot, buffer.data());
    ResetServerParamString(slot);
    buffer.back() = '\0';
    return std::string(buffer.data());
}

bool sendToPanel(int slot, const std::string &text)
{
    if (!CheckTargetServerRunning())
        return false;
    ClientSendMessageString(slot, text.c_str());
    return true;
}

LinkLoop::LinkLoop(ReplaySession &session, bool waitForPanel, Printer print)
    : m_session(session)
    , m_waitForPanel(waitForPanel)
    , m_print(std::move(print))
{ }

int LinkLoop::runOnce()
{
    serviceLink();
    const auto now = Clock::now();
    if (!m_started && now - m_lastPanelCheck >= std::chrono::milliseconds(250)) {
        m_lastPanelCheck = now;
        startIfReady();
    }
    if (m_started && !m_paused && !m_session.finished())
        playDueTicks();
    flushJournal();
    if (m_session.finished() && !m_reported) {
        m_reported = true;
        m_print("End of data.\n" + formatReport(m_session.engine().report())
            + "Still answering the panel; new orders are refused.");
    }
    return waitMs();
}

void LinkLoop::setPaused(bool paused)
{
    if (paused != m_paused)
        m_print(paused ? "replay paused" : "replay resumed");
    m_paused = paused;
    m_lastTick = Clock::now();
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

void LinkLoop::serviceLink()
{
    for (int slot = 0; slot <= 1; ++slot) {
        for (std::string message = readServerSlot(slot); !message.empty(); message = readServerSlot(slot)) {
            const MessageResult result = m_session.handleMessage(message);
            if (result.reply)
                sendToPanel(result.reply->slot, result.reply->text);
        }
    }
}

void LinkLoop::startIfReady()
{
    const bool panelRunning = CheckTargetServerRunning() != 0;
    if (!panelRunning && m_waitForPanel)
        return;
    m_started = true;
    m_lastTick = Clock::now();
    if (panelRunning)
        sendToPanel(2, "MT4_Status,OnInit");
    const std::size_t bars = m_session.bars().size() - m_session.historyBars();
    m_print("Replay started: " + std::to_string(bars) + " bars, " + std::to_string(bars * 4) + " ticks, speed "
        + std::to_string(m_session.engine().speed()));
}

void LinkLoop::playDueTicks()
{
    const int speed = m_session.engine().speed();
    if (speed == 0) {
        // As fast as possible, but keep answering the panel: play for a few ms at a time.
        const auto until = Clock::now() + std::chrono::milliseconds(5);
        while (!m_session.finished() && Clock::now() < until)
            for (int i = 0; i < 64 && !m_session.finished(); ++i)
                m_session.stepTick();
        m_lastTick = Clock::now();
        return;
    }
    // Catch up when a pass came late, without running away after a long stall.
    const auto pause = pauseForSpeed(speed);
    const auto now = Clock::now();
    if (now - m_lastTick > pause * 4)
        m_lastTick = now - pause;
    while (!m_session.finished() && now - m_lastTick >= pause) {
        m_session.stepTick();
        m_lastTick += pause;
    }
}

void LinkLoop::flushJournal()
{
    for (const std::string &line : m_session.engine().takeJournal())
        m_print(line);
}

int LinkLoop::waitMs() const
{
    if (!m_started || m_paused || m_session.finished())
        return 10;
    const int speed = m_session.engine().speed();
    if (speed == 0)
        return 0;
    const auto due = m_lastTick + pauseForSpeed(speed);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 10));
}
