// SPDX-License-Identifier: MIT
#pragma once

#include "loop/LinkLoop.h"
#include "replay/ReplaySession.h"
#include "session/SessionKeeper.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace korvel::tester {

// The closed trades as the window shows them. The worker and the window share one list,
// made again only when a trade closed or the replay was rewound, so that a pass of the
// worker and a take of the window cost the same however long the history has grown.
struct SharedTrades
{
    std::shared_ptr<const std::vector<ClosedOrder>> list = std::make_shared<const std::vector<ClosedOrder>>();

    const std::vector<ClosedOrder> &operator*() const { return *list; }
    const ClosedOrder &operator[](std::size_t index) const { return (*list)[index]; }
    std::size_t size() const { return list->size(); }
    bool empty() const { return list->empty(); }
};

// What the window shows of the replay, taken from the worker in one piece.
struct TesterSnapshot
{
    ChartMath::ReplayPoint point;
    std::size_t tick = 0; // ticks played, history included
    double bid = 0;
    double ask = 0;
    TesterEngine::SpreadFigures spread;
    std::int64_t time = 0;
    int speed = 0;
    bool started = false;
    bool paused = false;
    bool ended = false;
    bool datesHidden = false; // a blind session's, until revealed or the data ends
    TesterEngine::LineState lines[3];
    std::vector<Order> orders;
    SharedTrades history;
    // The notes, tags and first stop losses of the trades, copied when they changed.
    std::shared_ptr<const TradeJournal> trades = std::make_shared<const TradeJournal>();
    std::size_t generation = 0; // counts the replays (ReplaySession::generation)
    TradeReport report;
    double balance = 0;
    double equity = 0;
    double margin = 0;
    // Counts the changes of everything above: two snapshots with the same count show the
    // same state, and a window need not paint the second.
    std::uint64_t stateVersion = 0;
    // Since the previous take (after a restart or rewind, `replayed` is set and the journal
    // and curve start afresh with these):
    bool replayed = false;
    std::vector<CurvePoint> newCurve;
    std::vector<std::string> newJournal;
    std::vector<Notice> newNotices;
};

// Runs the replay and the link on a thread of their own, so the window's painting never
// slows the replay's clock or the answers to the panel. The window posts commands and
// takes snapshots; neither side waits on the other for longer than a copy.
class ReplayWorker
{
public:
    ReplayWorker(std::shared_ptr<const std::vector<Bar>> bars, const SymbolSpec &symbol, const AccountSettings &account,
        bool waitForPanel, SessionKeeper *keeper = nullptr, std::size_t historyBars = 0,
        std::shared_ptr<const ReplayTicks> ticks = {}, PanelLink link = {});
    ~ReplayWorker();

    void start();
    // Stops the thread and returns the final report text.
    std::string stop();

    void play();
    void pause();
    void stepTick();
    void stepBar();
    // A chart line dragged to a price; `final` on the release, which is journalled.
    void moveLine(LineKind line, double price, bool final);
    // A command made on the chart, in the words of the panel's message (an order's TP or
    // SL line dragged is "Modify_TP,ticket,price"): the same rules and journal.
    void command(const std::string &message);
    // Back to the first tick, or to the close of an earlier bar (by index or by time).
    void restart();
    void rewindToBar(std::size_t bar);
    void rewindToTime(std::int64_t time);
    // Saved sessions (with a keeper): save to a file, take the window's drawings and
    // indicators for the next save, and bring back a saved session of the same run.
    void save(const std::string &path);
    void setWindowState(std::vector<Drawings::Drawing> drawings, QJsonArray indicators,
        std::vector<SessionFile::SavedChart> charts, std::optional<SessionFile::SavedPlace> window);
    void resume(const SessionFile::Session &saved);
    // Plays up to the first bar at or after the time, then pauses.
    void jumpTo(std::int64_t time);
    // The trader's note and tags on a trade, as the snapshot of `generation` showed it: after
    // a replay since, a ticket may name another trade, and the edit is refused. The
    // journal says what became of it.
    void editTrade(std::int64_t ticket, TradeNote note, std::optional<std::size_t> generation = std::nullopt);
    // Writes the HTML report on the worker's thread (with the pictures in `shotsFolder`);
    // the journal says where, or why not.
    void exportReport(const std::string &path, const std::string &shotsFolder);
    // A blind session's dates (set before start), and the trader's reveal of them, kept in
    // the session.
    void setDates(const BlindDates::Shield &dates);
    void revealDates();

    // The ticks the replay plays, history bars included (fixed for the run: read from any thread).
    std::size_t totalTicks() const { return m_totalTicks; }

    // Moves what changed since the last take into `out`; false when nothing did.
    bool take(TesterSnapshot &out);
    // Called on the worker's thread, with nothing waited for, once a pass has something new
    // to show: a viewer takes then instead of asking again and again while the replay rests.
    void setOnChange(std::function<void()> changed);

private:
    struct Command
    {
        enum Kind
        {
            Play,
            Pause,
            StepTick,
            StepBar,
            MoveLine,
            Restart,
            RewindToBar,
            RewindToTime,
            Message,
            Save,
            WindowState,
            Resume,
            Jump,
            EditTrade,
            ExportReport,
            RevealDates,
        } kind;
        LineKind line = LineKind::TakeProfit;
        double price = 0;
        bool final = false;
        std::int64_t where = 0; // bar index or time of a rewind, time of a jump
        std::string text {}; // a file path or a message
        std::shared_ptr<const SessionFile::Session> session {}; // resumed, or the window's state
        std::string folder {}; // the pictures of an exported report
        TradeNote note {};
        std::optional<std::size_t> generation {};
    };

    void post(const Command &command);
    void run();
    void apply(const Command &command);
    // Publishes the session's state; true when there was something new to show.
    bool publish();
    // Brings the snapshot's state in line with the session's; false when nothing changed.
    bool updateState(TesterSnapshot &s);
    void print(const std::string &line);
    void replayed(LinkLoop::Rewound rewound, std::size_t printedBefore);

    ReplaySession m_session;
    const std::size_t m_totalTicks;
    LinkLoop m_loop;
    SessionKeeper *m_keeper;
    std::thread m_thread;

    std::mutex m_mutex; // guards everything below
    std::condition_variable m_wake;
    bool m_stop = false;
    std::vector<Command> m_commands;
    TesterSnapshot m_snapshot;
    bool m_changed = false;
    std::function<void()> m_onChange;
    std::size_t m_curveSent = 0; // worker side only
    bool m_replayed = false; // worker side only: a replay since the last publish
    std::uint64_t m_tradesVersion = 0; // the notes' version the snapshot holds
    std::vector<std::string> m_printed; // worker side only, moved out under the lock
};

} // namespace korvel::tester
