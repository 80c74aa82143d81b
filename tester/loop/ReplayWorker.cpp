// SPDX-License-Identifier: MIT
#include "loop/ReplayWorker.h"

#include "data/TextFormat.h"
#include "engine/ReportText.h"
#include "engine/options/TesterOptions.h"
#include "session/report/HtmlReport.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <utility>

namespace korvel::tester {

namespace {

// Keeps the newest few notices for the window: older ones would flash by unread anyway.
void keepNotice(TesterSnapshot &snapshot, Notice &&notice)
{
    // At most eight notices wait between two calls of take(): if ten arrive, the first two are
    // dropped and the third to the tenth remain, in order.
    if (snapshot.newNotices.size() >= 8)
        snapshot.newNotices.erase(snapshot.newNotices.begin());
    snapshot.newNotices.push_back(std::move(notice));
}

// Assigns `value` to `field` when they differ, and says whether they did.
template <typename T> bool assignChanged(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// Only visibility and price count here, so a change in nothing else about a line sends no new
// state to the window.
bool sameLine(const TesterEngine::LineState &a, const TesterEngine::LineState &b)
{
    return a.shown == b.shown && a.price == b.price;
}

// The trades closed last agree: with the same count, the same list (a replay, which may
// end with as many other trades, is told apart by its own flag).
bool sameNewest(const std::vector<ClosedOrder> &shown, const std::vector<ClosedOrder> &now)
{
    // back() is reached only when `now` has entries and the sizes match, so neither list can be
    // empty there. Order and close time of the last entry stand for the whole list, which spares
    // comparing every trade on each pass.
    return shown.size() == now.size()
        && (now.empty() || (shown.back().order == now.back().order && shown.back().closeTime == now.back().closeTime));
}

} // namespace

// m_totalTicks and m_loop are built from m_session, so the class must declare m_session before
// them. The loop keeps a reference to the session and a printer that captures `this`, so the
// worker must stay at one address.
ReplayWorker::ReplayWorker(std::shared_ptr<const std::vector<Bar>> bars, const SymbolSpec &symbol,
    const AccountSettings &account, bool waitForPanel, SessionKeeper *keeper, std::size_t historyBars,
    std::shared_ptr<const ReplayTicks> ticks, PanelLink link)
    : m_session(std::move(bars), symbol, account, historyBars, std::move(ticks))
    , m_totalTicks(m_session.totalTicks())
    , m_loop(
          m_session, waitForPanel, [this](const std::string &line) { print(line); }, link)
    , m_keeper(keeper)
{
    if (m_keeper)
        m_keeper->attach(m_session);
    // Fills the first snapshot before the thread exists, so take() has a state to return even if
    // start() has not been called.
    publish();
}

ReplayWorker::~ReplayWorker()
{
    // Runs the whole of stop() again even after an explicit call, so the keeper's finish() is then
    // called twice, and the keeper must outlive the worker.
    stop();
}

void ReplayWorker::start()
{
    // A second call while the thread is running does nothing. m_stop is not reset here, so a
    // thread started after stop() returns on its first pass.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

std::string ReplayWorker::stop()
{
    {
        // Set under the lock, so the worker cannot check its wait condition, miss the change and
        // then sleep through the wake-up.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // The thread must be gone before the lines below: the keeper and the report read the session
    // without a lock, which holds only once the worker no longer plays it.
    if (m_thread.joinable())
        m_thread.join();
    if (m_keeper)
        m_keeper->finish(m_session);
    return formatReport(m_session.engine().report());
}

void ReplayWorker::play()
{
    post({ Command::Play });
}

void ReplayWorker::pause()
{
    post({ Command::Pause });
}

void ReplayWorker::stepTick()
{
    post({ Command::StepTick });
}

void ReplayWorker::stepBar()
{
    post({ Command::StepBar });
}

void ReplayWorker::moveLine(LineKind line, double price, bool final)
{
    post({ Command::MoveLine, line, price, final });
}

void ReplayWorker::restart()
{
    post({ Command::Restart });
}

void ReplayWorker::setDates(const BlindDates::Shield &dates)
{
    // Changes the session on the caller's thread instead of queueing a command, so it belongs
    // before start(); afterwards the worker uses the session without a lock.
    m_session.setDates(dates);
    publish();
}

void ReplayWorker::revealDates()
{
    post({ Command::RevealDates });
}

void ReplayWorker::rewindToBar(std::size_t bar)
{
    Command command { Command::RewindToBar };
    // Carried in the field that times and tickets share; apply() casts it back to a bar index.
    command.where = static_cast<std::int64_t>(bar);
    post(command);
}

void ReplayWorker::rewindToTime(std::int64_t time)
{
    Command command { Command::RewindToTime };
    command.where = time;
    post(command);
}

void ReplayWorker::command(const std::string &message)
{
    Command command { Command::Message };
    command.text = message;
    post(command);
}

void ReplayWorker::save(const std::string &path)
{
    Command command { Command::Save };
    command.text = path;
    post(command);
}

void ReplayWorker::setWindowState(std::vector<Drawings::Drawing> drawings, QJsonArray indicators,
    std::vector<SessionFile::SavedChart> charts, std::optional<SessionFile::SavedPlace> window)
{
    // Held through a shared pointer because post() copies the command into the queue: the copy
    // shares this state instead of duplicating the drawings and charts.
    auto state = std::make_shared<SessionFile::Session>();
    state->drawings = std::move(drawings);
    state->indicators = std::move(indicators);
    state->charts = std::move(charts);
    state->window = window;
    Command command { Command::WindowState };
    command.session = std::move(state);
    post(command);
}

void ReplayWorker::resume(const SessionFile::Session &saved)
{
    Command command { Command::Resume };
    // A copy of its own, so the caller may change or destroy `saved` before the worker gets to the
    // command.
    command.session = std::make_shared<const SessionFile::Session>(saved);
    post(command);
}

void ReplayWorker::jumpTo(std::int64_t time)
{
    Command command { Command::Jump };
    command.where = time;
    post(command);
}

void ReplayWorker::editTrade(std::int64_t ticket, TradeNote note, std::optional<std::size_t> generation)
{
    Command command { Command::EditTrade };
    command.where = ticket;
    command.note = std::move(note);
    // The replay generation the caller's editor was opened in; when it is empty, apply() makes the
    // edit without comparing generations.
    command.generation = generation;
    post(command);
}

void ReplayWorker::exportReport(const std::string &path, const std::string &shotsFolder)
{
    Command command { Command::ExportReport };
    command.text = path;
    command.folder = shotsFolder;
    post(command);
}

// Every queued call ends here and returns without waiting for its effect. Commands are applied in
// the order posted, at the start of the worker's next pass.
void ReplayWorker::post(const Command &command)
{
    {
        std::lock_guard lock(m_mutex);
        m_commands.push_back(command);
    }
    m_wake.notify_all();
}

// Hands over what has gathered since the last call. The state fields are copied and stay behind,
// since updateState() compares against them; the curve points, journal lines and notices are moved
// out, so each is delivered once.
bool ReplayWorker::take(TesterSnapshot &out)
{
    std::lock_guard lock(m_mutex);
    if (!m_changed)
        return false;
    m_changed = false;
    // Cleared as it is read, so the window starts afresh once for a replay. Until it is taken the
    // flag stays set, however many passes go by.
    const bool replayed = std::exchange(m_snapshot.replayed, false);
    std::vector<CurvePoint> curve = std::move(m_snapshot.newCurve);
    std::vector<std::string> journal = std::move(m_snapshot.newJournal);
    std::vector<Notice> notices = std::move(m_snapshot.newNotices);
    // A moved-from vector is valid but its content is unspecified, so it is emptied explicitly
    // before publish() appends to it again.
    m_snapshot.newCurve.clear();
    m_snapshot.newJournal.clear();
    m_snapshot.newNotices.clear();
    out = m_snapshot;
    out.newCurve = std::move(curve);
    out.newJournal = std::move(journal);
    out.replayed = replayed;
    out.newNotices = std::move(notices);
    return true;
}

// publish() calls this on the worker's thread with m_mutex held, so the callback must not call
// take() or post(), which lock the same mutex. It should only signal another thread to do so.
void ReplayWorker::setOnChange(std::function<void()> changed)
{
    std::lock_guard lock(m_mutex);
    m_onChange = std::move(changed);
}

void ReplayWorker::run()
{
    std::vector<Command> commands;
    auto lastNews = std::chrono::steady_clock::now();
    while (true) {
        {
            std::lock_guard lock(m_mutex);
            // Checked before the queue is taken: commands still waiting when the stop is seen are
            // not applied.
            if (m_stop)
                return;
            // `commands` is empty here, so the swap leaves an empty queue behind, and the commands
            // are applied without holding the lock against the window.
            commands.swap(m_commands);
        }
        for (const Command &command : commands)
            apply(command);
        // Noted before the list is cleared, because it decides below whether this pass counts as
        // news.
        const bool commanded = !commands.empty();
        commands.clear();
        int waitMs = m_loop.runOnce();
        if (m_keeper)
            if (const std::string failed = m_keeper->autosaveIfDue(m_session); !failed.empty())
                print(failed);
        const auto now = std::chrono::steady_clock::now();
        // publish() stands first so that it runs on every pass, commanded or not. A jump begun
        // while paused leaves paused() true, but its moving tick is news each time and keeps the
        // loop from slowing down.
        if (publish() || commanded)
            lastNews = now;
        // At rest (paused or waiting for the panel, with nothing new for a second) the link is
        // looked at five times less often; a command from the window still wakes the worker
        // at once, and anything new brings back the usual pace.
        if ((!m_loop.started() || m_loop.paused()) && now - lastNews > std::chrono::seconds(1))
            waitMs = std::max(waitMs, 50);
        std::unique_lock lock(m_mutex);
        // The condition is tested before sleeping too, so a command posted during this pass is
        // picked up without any wait.
        m_wake.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return m_stop || !m_commands.empty(); });
    }
}

void ReplayWorker::apply(const Command &command)
{
    // Lines from before this command that have not been published yet; replayed() drops exactly
    // these and keeps what the command itself prints.
    const std::size_t printed = m_printed.size();
    switch (command.kind) {
    case Command::Play: m_loop.setPaused(false); break;
    case Command::Pause: m_loop.setPaused(true); break;
    case Command::StepTick: m_loop.stepTick(); break;
    case Command::StepBar: m_loop.stepBar(); break;
    case Command::MoveLine: m_session.moveLine(command.line, command.price, !command.final); break;
    case Command::Restart:
        // Must come before the restart, which replays an empty log and so discards the run to be
        // kept.
        if (m_keeper)
            if (const std::string kept = m_keeper->keepEnded(m_session); !kept.empty())
                print(kept);
        replayed(m_loop.restart(), printed);
        break;
    case Command::RewindToBar: replayed(m_loop.rewindToBar(static_cast<std::size_t>(command.where)), printed); break;
    case Command::RewindToTime: replayed(m_loop.rewindToTime(command.where), printed); break;
    case Command::Message: m_session.handleMessage(command.text); break;
    case Command::Save:
        if (m_keeper)
            print(m_keeper->save(command.text, m_session));
        break;
    case Command::WindowState:
        if (m_keeper)
            m_keeper->setWindowState(command.session->drawings, command.session->indicators, command.session->charts,
                command.session->window);
        break;
    case Command::Resume: {
        const SessionFile::Session &saved = *command.session;
        if (m_keeper)
            m_keeper->setWindowState(saved.drawings, saved.indicators, saved.charts, saved.window);
        // Left with no error and `moved` true, so replayed() below treats the resume as a
        // completed replay and resets the window's journal and curve.
        LinkLoop::Rewound rewound;
        // Read before the replay, since the saved log may contain speed commands that change it.
        const int speed = m_session.engine().speed();
        rewound.journal = m_session.replay(saved.log, saved.tick, true);
        m_session.restoreTrades(saved.tradeNotes, saved.droppedTrades);
        if (saved.datesRevealed)
            m_session.revealDates();
        // The panel's knob has not moved: the speed stays the knob's, as after a rewind. A
        // resume before the start takes the knob's start position with the start status.
        if (m_session.engine().speed() != speed)
            m_session.handleMessage("Speed," + std::to_string(speed));
        for (const std::string &note : saved.notes)
            print(note);
        m_loop.resumed("resumed at " + TextFormat::dateTime(m_session.engine().time()) + ": "
            + std::to_string(saved.log.size()) + " commands replayed");
        replayed(std::move(rewound), printed);
        break;
    }
    case Command::Jump: m_loop.jumpTo(command.where); break;
    case Command::RevealDates:
        // Once the dates are shown, a further request does nothing and prints nothing.
        if (m_session.dates().hides()) {
            m_session.revealDates(); // first, so that the line below is printed with its date
            print("dates revealed: the session started at "
                + TextFormat::dateTime(m_session.bars()[m_session.historyBars()].time));
        }
        break;
    case Command::EditTrade:
        if (command.generation && *command.generation != m_session.generation())
            print("note refused: the replay was rewound or restarted while the editor of #"
                + std::to_string(command.where) + " was open; open it again");
        else
            print(m_session.editTrade(command.where, command.note));
        break;
    case Command::ExportReport: {
        // Stands in for the run when there is no keeper, so the report can still be written.
        static const SessionFile::Session noRun;
        print(HtmlReport::write(command.text, m_session, m_keeper ? m_keeper->run() : noRun, command.folder));
        break;
    }
    }
}

void ReplayWorker::replayed(LinkLoop::Rewound rewound, std::size_t printedBefore)
{
    // A refusal returns before the journal and curve are touched, so the window keeps its content
    // and only gains the message.
    if (!rewound.error.empty()) {
        print("rewind refused: " + rewound.error);
        m_session.engine().notify(Notice::Refusal, "Rewind refused: " + rewound.error);
        return;
    }
    if (!rewound.moved) // the replay stood there already: the window keeps what it shows
        return;
    // The window's journal and curve start again from the replay's; the loop's summary,
    // printed last, stays at their end.
    m_printed.erase(m_printed.begin(), m_printed.begin() + static_cast<std::ptrdiff_t>(printedBefore));
    // With 3 lines waiting before the command, a replay journal of 20 and one summary line, the 3
    // are erased and the window gets 21: the journal, then the summary.
    m_printed.insert(m_printed.begin(), rewound.journal.begin(), rewound.journal.end());
    // The replay rebuilt the curve, perhaps shorter than before; counting from zero makes
    // publish() send all of it and keeps its start offset within the new curve.
    m_curveSent = 0;
    m_replayed = true;
}

void ReplayWorker::print(const std::string &line)
{
    // Standard output stays the diagnostic channel; while a blind session hides its dates,
    // so does it. The window gets the line as written and hides the dates itself.
    std::cout << m_session.dates().hideIn(line) << std::endl;
    // Collected without a lock on the worker's side until publish() moves the lines into the
    // snapshot.
    m_printed.push_back(line);
}

// Called with m_mutex held. Each comparison is joined with |=, which does not short-circuit, so
// every field is brought up to date even after one has been found changed.
bool ReplayWorker::updateState(TesterSnapshot &s)
{
    const TesterEngine &engine = m_session.engine();
    bool changed = false;
    changed |= assignChanged(s.point, m_session.point());
    changed |= assignChanged(s.bid, engine.bid());
    changed |= assignChanged(s.ask, engine.ask());
    changed |= assignChanged(s.tick, m_session.tickIndex());
    changed |= assignChanged(s.spread, engine.spread());
    changed |= assignChanged(s.time, engine.time());
    changed |= assignChanged(s.speed, engine.speed());
    changed |= assignChanged(s.started, m_loop.started());
    changed |= assignChanged(s.paused, m_loop.paused());
    changed |= assignChanged(s.ended, engine.ended());
    changed |= assignChanged(s.datesHidden, m_session.dates().hides());
    for (int i = 0; i < 3; ++i) {
        const TesterEngine::LineState line = engine.line(static_cast<LineKind>(i));
        if (!sameLine(s.lines[i], line)) {
            s.lines[i] = line;
            changed = true;
        }
    }
    changed |= assignChanged(s.orders, engine.openOrders());
    if (s.replayed || !sameNewest(*s.history, engine.history())) {
        // A new list is made instead of changing the old one, because snapshots already taken
        // share it and may be read on another thread.
        s.history.list = std::make_shared<const std::vector<ClosedOrder>>(engine.history());
        changed = true;
    }
    // The journal is copied only when its version moved or a replay took place, not on every pass.
    if (s.replayed || m_tradesVersion != m_session.trades().version()) {
        m_tradesVersion = m_session.trades().version();
        s.trades = std::make_shared<const TradeJournal>(m_session.trades());
        changed = true;
    }
    changed |= assignChanged(s.generation, m_session.generation());
    changed |= assignChanged(s.report, engine.report());
    changed |= assignChanged(s.balance, engine.balance());
    changed |= assignChanged(s.equity, engine.equity());
    changed |= assignChanged(s.margin, engine.margin());
    return changed;
}

bool ReplayWorker::publish()
{
    // Taken from the engine before locking, so the window is held up only while the snapshot
    // itself is being updated.
    std::vector<Notice> notices = m_session.engine().takeNotices();
    const std::vector<CurvePoint> &curve = m_session.curve();
    std::lock_guard lock(m_mutex);
    TesterSnapshot &s = m_snapshot;
    if (m_replayed) {
        // What was shown before the replay no longer holds: the window starts afresh.
        s.replayed = true;
        // Anything not yet taken belongs to the run before the replay and would otherwise be mixed
        // with the new one.
        s.newCurve.clear();
        s.newJournal.clear();
        s.newNotices.clear();
        m_replayed = false;
    }
    for (Notice &notice : notices)
        keepNotice(s, std::move(notice));
    // Worked out before m_curveSent and m_printed are reset below, which would hide the new points
    // and lines. The notices were moved from one by one, but the vector keeps its size, so the
    // test still holds.
    bool news = !notices.empty() || s.replayed || curve.size() != m_curveSent || !m_printed.empty();
    if (updateState(s)) {
        ++s.stateVersion;
        news = true;
    }
    // Only the points added since the last pass: with 120 sent and 125 in the curve, the last 5
    // are appended. m_curveSent must never exceed the curve's size.
    s.newCurve.insert(s.newCurve.end(), curve.begin() + static_cast<std::ptrdiff_t>(m_curveSent), curve.end());
    m_curveSent = curve.size();
    for (std::string &line : m_printed)
        s.newJournal.push_back(std::move(line));
    m_printed.clear();
    // Set even without news, so take() succeeds after every pass; only the callback and the
    // worker's pace depend on `news`.
    m_changed = true;
    if (news && m_onChange)
        m_onChange();
    return news;
}

} // namespace korvel::tester
