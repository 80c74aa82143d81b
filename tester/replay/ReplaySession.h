// SPDX-License-Identifier: MIT
#pragma once

#include "engine/AgentHost.h"
#include "engine/BlindDates.h"
#include "engine/ChartMath.h"
#include "engine/TesterEngine.h"
#include "engine/journal/TradeJournal.h"
#include "replay/CommandLog.h"
#include "replay/TickLayout.h"

#include <memory>
#include <optional>
#include <vector>

namespace korvel::tester {

// Balance and equity when a bar closed, for the curve under the chart.
struct CurvePoint
{
    std::int64_t time = 0;
    double balance = 0;
    double equity = 0;
};

// What the trader set up that is not history: the chart's TP, SL and PD lines and the
// speed. A rewind or restart puts them back as they stood.
struct TraderTools
{
    TesterEngine::LineState lines[3];
    int speed = 0;
};

// Hears every logged command before it is applied, and every replay after it; the
// session's journal on disk is kept this way.
class SessionRecorder
{
public:
    virtual ~SessionRecorder() = default;
    virtual void recordCommand(const LoggedCommand &command) = 0;
    virtual void recordReplay(const CommandLog &log, std::size_t tick) = 0;
    // A note or tag on a trade changed: it is in no command, so it is saved on its own.
    virtual void recordNotes() { }
};

// The replay of a series through the engine, tick by tick: four generated ticks a bar, or a
// tick file's own ticks with their own bid and ask. No input or output and no clock;
// whoever owns it decides when the next tick is due.
class ReplaySession
{
public:
    // The first `historyBars` bars are history: shown as replayed, never played. With
    // `ticks` (the ticks of these bars), those are played instead of four a bar.
    ReplaySession(std::shared_ptr<const std::vector<Bar>> bars, const SymbolSpec &symbol,
        const AccountSettings &account, std::size_t historyBars = 0, std::shared_ptr<const ReplayTicks> ticks = {});

    // Plays the next tick; after the last one the engine is told that the test has ended.
    void stepTick();
    // Plays ticks until the bar being formed is complete (a whole bar when none is).
    void stepBar();

    bool finished() const { return m_tickIndex >= m_totalTicks; }
    std::size_t totalTicks() const { return m_totalTicks; }
    std::size_t tickIndex() const { return m_tickIndex; }
    std::size_t historyBars() const { return m_historyBars; }
    // True when the replay plays a tick file's own ticks.
    bool realTicks() const { return m_ticks != nullptr; }
    const TickLayout &layout() const { return m_ticks ? m_ticks->layout : m_barLayout; }
    // The ticks of the bar the next tick belongs to (of the last bar once finished).
    std::size_t ticksInBar() const { return std::max<std::size_t>(m_barEnd - m_barFirst, 1); }

    // The trader's inputs: applied to the engine and logged at the current tick, so that the
    // session can be replayed. Fetch requests change nothing and are not logged.
    MessageResult handleMessage(std::string_view message);
    bool moveLine(LineKind line, double price, bool quiet = false);
    const CommandLog &log() const { return m_log; }

    // The trader's notes and tags on trades (journal/SessionNotes.cpp), kept beside the log,
    // not in it: checked, and heard by the recorder. Each returns the line for the journal.
    std::string noteTrade(std::int64_t ticket, const std::string &text);
    std::string tagTrade(std::int64_t ticket, const std::string &word, bool add);
    std::string editTrade(std::int64_t ticket, TradeNote note);
    const TradeJournal &trades() const { return m_trades; }
    // A resumed session's notes, after its replay; a restart starts without notes.
    void restoreTrades(std::map<std::int64_t, TradeNote> notes, std::vector<DroppedTrade> dropped);
    // Set by whoever keeps the session on disk; null for none.
    void setRecorder(SessionRecorder *recorder) { m_recorder = recorder; }

    // The lines and speed as they stand, and put back after a replay as logged commands at
    // the current tick, so a saved session replays to the same state. Returns the names of
    // the lines put back ("TP, SL"), empty when none had to be.
    TraderTools tools() const;
    std::string restoreTools(const TraderTools &tools);

    // Plays from the first tick again on a fresh engine with `log`, at full speed, up to
    // `tick` (at most the end of the data); the log's commands after that tick, and with
    // `atTick` false those taken at it, are dropped. Returns the journal of the replay.
    std::vector<std::string> replay(CommandLog log, std::size_t tick, bool atTick);
    // Counts the replays, so a viewer knows when to start its journal and curve afresh.
    std::size_t generation() const { return m_generation; }

    // The tick at which bar `index` is complete.
    std::size_t tickAfterBar(std::size_t index) const { return layout().firstOf(index + 1); }
    // The last bar that starts at or before `time`; nullopt before the first bar.
    std::optional<std::size_t> barAtTime(std::int64_t time) const;

    // How far the replay has come, for the chart.
    ChartMath::ReplayPoint point() const;

    const std::vector<Bar> &bars() const { return *m_bars; }
    const std::shared_ptr<const std::vector<Bar>> &sharedBars() const { return m_bars; }
    std::int64_t period() const { return m_period; }
    TesterEngine &engine() { return m_engine; }
    const TesterEngine &engine() const { return m_engine; }
    const std::vector<CurvePoint> &curve() const { return m_curve; }

    // A blind session's dates: hidden until the trader reveals them, and revealed for good
    // once the data ends. Not blind by default.
    const BlindDates::Shield &dates() const { return m_dates; }
    void setDates(const BlindDates::Shield &dates) { m_dates = dates; }
    void revealDates() { m_dates.reveal(); }

private:
    // Logs a command and tells the recorder, before the command is applied.
    void record(LoggedCommand command);
    // Stands before the first tick of bar `bar`, nothing of it played.
    void standBefore(std::size_t bar);
    // The next tick: the tick file's, or the generated one of the bar (made at its open).
    Tick nextTick(bool opensBar);
    // Whether the engine holds an order (open, pending or closed) of that ticket.
    bool holdsTicket(std::int64_t ticket) const;

    std::shared_ptr<const std::vector<Bar>> m_bars;
    std::shared_ptr<const ReplayTicks> m_ticks;
    TickLayout m_barLayout;
    std::size_t m_totalTicks;
    std::int64_t m_period;
    SymbolSpec m_symbol;
    AccountSettings m_account;
    TesterEngine m_engine;
    CommandLog m_log;
    TradeJournal m_trades;
    SessionRecorder *m_recorder = nullptr;
    std::size_t m_generation = 0;
    std::size_t m_historyBars = 0;
    Tick m_barTicks[4];
    std::size_t m_tickIndex = 0;
    // The bar the next tick belongs to, and its ticks [m_barFirst, m_barEnd).
    std::size_t m_bar = 0;
    std::size_t m_barFirst = 0;
    std::size_t m_barEnd = 0;
    double m_scale; // 10^digits: a tick file's quotes are rounded to the symbol's point
    Bar m_forming;
    std::vector<CurvePoint> m_curve;
    BlindDates::Shield m_dates;
};

} // namespace korvel::tester
