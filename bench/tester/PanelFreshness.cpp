// SPDX-License-Identifier: MIT
// How far the panel's quote trails the tester's chart at each position of the speed knob.
//
// The real tester logic runs here: the replay worker thread with its link loop answering the
// panel, and the window's view of it, a snapshot taken every 33 ms as the tester window does.
// The real panel logic runs in a second process (this program with --panel): the session,
// the link controller with its fetch, hook and status timers, and the commands of the first
// show. The panel relays the tester's time (field 15) of every trade information it applies
// to the hook-time endpoint, which this process plays, so the tick the panel shows is known
// to the millisecond. For each knob position the replay plays a few seconds, and the worst
// gap between the price the chart shows and the price the panel shows is printed, in points
// and as the time for which the older of the two had been out of date.
//
//     korvel-panel-freshness [--seconds N]     (N seconds measured a position, default 4)
#include "data/TextFormat.h"
#include "loop/ReplayWorker.h"

#include "agent/ReplaySpeed.h"
#include "core/session/TradeSession.h"
#include "core/terminal/LinkController.h"
#include "core/terminal/TradeCommands.h"
#include "protocol/Numbers.h"

#include <korvel_link_api.h>

#include <QCoreApplication>
#include <QProcess>
#include <QSocketNotifier>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace korvel::tester;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto ChartRefresh = std::chrono::milliseconds(33); // the tester window's refresh
constexpr auto Settle = std::chrono::milliseconds(1000); // answers at the old speed pass by

// The panel: its own process, as the trader runs it; ends when its standard input closes.
int runPanel(int argc, char **argv, int panelId, int testerId, int hookId)
{
    QCoreApplication app(argc, argv);
    TradeSession session;
    session.setPanelServerId(panelId);
    session.setMt4ServerId(testerId);
    session.setHookTimeId(hookId);
    LinkController link(session);
    TradeCommands commands(session, link);
    commands.firstShow();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) <= 0)
            app.quit();
    });
    const int status = app.exec();
    link.closeEndpoints();
    return status;
}

// Where the replay was when: the newest snapshot after every pass of the worker.
struct Sample
{
    Clock::time_point at;
    std::int64_t time = 0; // the tester's time of its last tick
    double bid = 0;
};

// The ticks the panel applied, as relayed to the hook-time endpoint.
class HookEndpoint
{
public:
    explicit HookEndpoint(int id)
    {
        if (korvel_link_server_open(id, 0, nullptr, nullptr, &m_server) != KORVEL_LINK_OK)
            m_server = nullptr;
        else
            m_thread = std::thread([this] { run(); });
    }
    ~HookEndpoint()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_server)
            korvel_link_server_close(m_server);
    }
    bool open() const { return m_server != nullptr; }
    // The tester's time of the tick the panel shows at `at`, if it shows one yet.
    std::optional<std::int64_t> shownAt(Clock::time_point at) const
    {
        const std::lock_guard lock(m_mutex);
        const auto after = std::upper_bound(m_applied.begin(), m_applied.end(), at,
            [](Clock::time_point t, const std::pair<Clock::time_point, std::int64_t> &a) { return t < a.first; });
        if (after == m_applied.begin())
            return std::nullopt;
        return std::prev(after)->second;
    }

private:
    void run()
    {
        char text[256];
        while (!m_stop) {
            std::int32_t slot = 0;
            if (korvel_link_server_wait(m_server, 50, &slot) != 1)
                continue;
            std::uint32_t length = 0;
            if (korvel_link_server_take(m_server, slot, text, sizeof text, &length) != KORVEL_LINK_OK)
                continue;
            const auto now = Clock::now();
            if (const auto time = epochOf(std::string(text, length))) {
                const std::lock_guard lock(m_mutex);
                m_applied.emplace_back(now, *time);
            }
        }
    }
    // "yyyy.mm.dd hh:mm:ss"
    static std::optional<std::int64_t> epochOf(const std::string &text)
    {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        if (std::sscanf(text.c_str(), "%d.%d.%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6)
            return std::nullopt;
        const auto day = TextFormat::toEpoch(y, mo, d, h, mi);
        return day ? std::optional(*day + s) : std::nullopt;
    }

    korvel_link_server *m_server = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    mutable std::mutex m_mutex;
    std::vector<std::pair<Clock::time_point, std::int64_t>> m_applied;
};

struct Gap
{
    double points = 0;
    double milliseconds = 0;
    double panelBehind = 0; // of that, the worst while the panel showed the older tick
};

// The worst gap over one knob position's run.
Gap worstGap(const std::vector<Sample> &samples, const HookEndpoint &hook, const std::map<std::int64_t, double> &bids,
    Clock::time_point from, double pointsPerPrice)
{
    // When the tester moved past the tick of `time`.
    const auto movedPast = [&](std::int64_t time) {
        const auto it = std::upper_bound(
            samples.begin(), samples.end(), time, [](std::int64_t t, const Sample &s) { return t < s.time; });
        return it == samples.end() ? samples.back().at : it->at;
    };
    Gap worst;
    const Sample *chart = nullptr;
    Clock::time_point nextRefresh = samples.front().at;
    for (const Sample &sample : samples) {
        // The chart shows the newest snapshot as of its last refresh.
        if (!chart || sample.at >= nextRefresh) {
            chart = &sample;
            while (nextRefresh <= sample.at)
                nextRefresh += ChartRefresh;
        }
        if (sample.at < from)
            continue;
        const auto panel = hook.shownAt(sample.at);
        if (!panel || !bids.count(*panel))
            continue;
        worst.points = std::max(worst.points, std::fabs(chart->bid - bids.at(*panel)) * pointsPerPrice);
        // How long the older of the two ticks has been out of date.
        if (chart->time != *panel) {
            const auto age = sample.at - movedPast(std::min(chart->time, *panel));
            const double ms = std::max(0.0, std::chrono::duration<double, std::milli>(age).count());
            worst.milliseconds = std::max(worst.milliseconds, ms);
            if (*panel < chart->time)
                worst.panelBehind = std::max(worst.panelBehind, ms);
        }
    }
    return worst;
}

int runTester(int argc, char **argv, double seconds)
{
    QCoreApplication app(argc, argv);
    const int base = 10000 + int(getpid()) * 8; // this process's own IDs, as the link tests take theirs
    const int panelId = base, testerId = base + 1, hookId = base + 2;
    const SymbolSpec symbol;
    const auto bars = std::make_shared<const std::vector<Bar>>(
        generateBars(20240115, 5 * 1440, 1.08500, symbol.digits, *TextFormat::toEpoch(2024, 1, 15, 0, 0)));
    std::map<std::int64_t, double> bids; // every tick's bid by its time
    for (const Bar &bar : *bars) {
        Tick ticks[4];
        barTicks(bar, 60, ticks);
        for (const Tick &tick : ticks)
            bids[tick.time] = tick.bid;
    }

    LinkEndpoint endpoint;
    const bool listening = endpoint.listen(testerId, 0, 1).ok();
    endpoint.openClient();
    HookEndpoint hook(hookId);
    if (!listening || !hook.open()) {
        std::cerr << "korvel-panel-freshness: the endpoints " << testerId << " and " << hookId << " are taken\n";
        return 1;
    }
    ReplayWorker worker(bars, symbol, AccountSettings {}, true, nullptr, 0, {}, PanelLink { &endpoint, panelId });
    QProcess panel;
    panel.start(QCoreApplication::applicationFilePath(),
        { "--panel", QString::number(panelId), QString::number(testerId), QString::number(hookId) });
    if (!panel.waitForStarted(5000)) {
        std::cerr << "korvel-panel-freshness: the panel did not start\n";
        return 1;
    }
    worker.start();
    TesterSnapshot snapshot;
    // The panel's first show sets the speed of its knob, then the replay starts.
    const auto linked = Clock::now() + std::chrono::seconds(10);
    while (!(worker.take(snapshot) && snapshot.started) && Clock::now() < linked)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!snapshot.started) {
        std::cerr << "korvel-panel-freshness: the panel did not link up\n";
        return 1;
    }

    std::printf("The panel's quote against the tester's chart (fetch interval 200 ms, %.0f s a position)\n", seconds);
    std::printf("%-9s %-8s %-19s %-15s %s\n", "position", "bars/s", "worst gap (points)", "worst gap (ms)",
        "panel behind the chart (ms)");
    const double pointsPerPrice = std::pow(10.0, symbol.digits);
    for (int position = 1; position <= 7; ++position) {
        const int speed = protocol::speedValue(7, position);
        worker.command("Speed," + std::to_string(speed));
        worker.play();
        std::vector<Sample> samples;
        const auto start = Clock::now();
        const auto until
            = start + Settle + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (Clock::now() < until) {
            if (worker.take(snapshot) && snapshot.started && snapshot.speed == speed)
                samples.push_back({ Clock::now(), snapshot.time, snapshot.bid });
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        if (samples.empty()) {
            std::cerr << "korvel-panel-freshness: the replay did not start\n";
            return 1;
        }
        const Gap gap = worstGap(samples, hook, bids, start + Settle, pointsPerPrice);
        std::printf("%-9d %-8.1f %-19.0f %-15.0f %.0f\n", position, agent::barsPerSecond(speed), gap.points,
            gap.milliseconds, gap.panelBehind);
        std::fflush(stdout);
    }
    worker.stop();
    panel.closeWriteChannel();
    if (!panel.waitForFinished(5000))
        panel.kill();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "--panel")
        return runPanel(argc, argv, std::stoi(args[1]), std::stoi(args[2]), std::stoi(args[3]));
    double seconds = 4;
    if (args.size() == 2 && args[0] == "--seconds")
        seconds = std::max(1.0, std::stod(args[1]));
    else if (!args.empty()) {
        std::cerr << "usage: korvel-panel-freshness [--seconds N]\n";
        return 2;
    }
    return runTester(argc, argv, seconds);
}
