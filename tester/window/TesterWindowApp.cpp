// SPDX-License-Identifier: MIT
#include "window/TesterWindowApp.h"

#include "loop/ReplayWorker.h"
#include "session/report/TradeShots.h"
#include "window/TesterWindow.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace korvel::tester {

namespace {

// File > New blind session: the same program on the same run (from the command line, or
// from the session it resumed), blind with a new seed, started once this one has given its
// endpoint ID back.
void startBlindAgain(int argc, char **argv, const SessionFile::Session &run, PanelLink link)
{
    const std::vector<std::string> given(argv + 1, argv + argc);
    const bool resumed = std::find(given.begin(), given.end(), "--resume") != given.end();
    // Resumed, the command line holds no run: only the link and window options are kept.
    static const std::string keptWhenResumed[] = { "--id", "--panel-id", "--no-wait", "--no-shots" };
    // Options followed by a value. The loop steps over name and value together, kept or dropped;
    // an option missing here would have its value judged as a name of its own.
    static const std::string valued[] = { "--id", "--panel-id", "--resume", "--blind-seed", "--data", "--symbol",
        "--digits", "--spread", "--contract", "--leverage", "--balance", "--from", "--to", "--seed", "--currency",
        "--rate", "--margin-call", "--stop-out", "--commission", "--swap-long", "--swap-short", "--triple-swap-day" };
    QStringList arguments;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::string &name = given[i];
        const bool hasValue = std::find(std::begin(valued), std::end(valued), name) != std::end(valued);
        // Resumed, "--resume a --id 3 --spread 2" leaves just "--id 3". Otherwise everything but
        // the blind and resume options passes through, so the old seed does not reach the new
        // session.
        const bool keep = resumed
            ? std::find(std::begin(keptWhenResumed), std::end(keptWhenResumed), name) != std::end(keptWhenResumed)
            : name != "--blind" && name != "--blind-seed" && name != "--resume";
        if (keep) {
            arguments << QString::fromStdString(name);
            if (hasValue && i + 1 < given.size())
                arguments << QString::fromStdString(given[i + 1]);
        }
        if (hasValue)
            ++i;
    }
    if (resumed)
        for (const std::string &argument : SessionFile::startArguments(run))
            arguments << QString::fromStdString(argument);
    arguments << QStringLiteral("--blind");
    // The endpoint is released before the new process starts, because that process is given the
    // same "--id". Listening stops first, so no client can connect once the current one is closed.
    if (link.endpoint) {
        link.endpoint->stopListening();
        link.endpoint->closeClient();
    }
    std::cout << "korvel-tester: starting a new blind session" << std::endl;
    // Detached, the new process outlives this one. A failed start is only printed; the exit status
    // stays that of the event loop.
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments))
        std::cerr << "korvel-tester: the new blind session could not be started" << std::endl;
}

} // namespace

int runTesterWindow(int argc, char **argv, const TesterOptions &options, std::shared_ptr<const std::vector<Bar>> bars,
    std::size_t historyBars, std::shared_ptr<const ReplayTicks> ticks, SessionKeeper &keeper,
    const std::optional<SessionFile::Session> &resumed, const volatile int &stopRequested, PanelLink link,
    const BlindDates::Shield &dates)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvel-tester"));
    // Declared before the window, which keeps a reference to it, so the window is destroyed first.
    ReplayWorker worker(
        bars, options.symbol, options.account, options.waitForPanel, &keeper, historyBars, std::move(ticks), link);
    worker.setDates(dates);
    TesterWindow window(worker, bars, options.symbol, options.account.startBalance);
    window.setDates(dates);
    window.setSessionRun(keeper.run(), QString::fromStdString(options.resumeFile));
    window.setShotsFolder(QString::fromStdString(TradeShots::folderFor(keeper.autosavePath())), options.shots);
    // Chart windows opened by a resume find this window not yet visible, and openChartWindow
    // leaves showing them to the event loop.
    if (resumed)
        window.resumeSession(*resumed);
    window.show();
    worker.start();
    // The zero timer fires only once app.exec() runs, so the offer comes after the window is
    // shown.
    if (!resumed && keeper.previous())
        QTimer::singleShot(0, &window, [&] { window.offerPrevious(*keeper.previous()); });

    // The stop flag raises no Qt event, so it is polled every 100 ms while the event loop runs.
    QTimer signalWatch;
    QObject::connect(&signalWatch, &QTimer::timeout, &app, [&] {
        if (stopRequested)
            app.quit();
    });
    signalWatch.start(100);
    const int status = app.exec();
    // The worker stops, and its report is printed, before startBlindAgain closes the endpoint the
    // worker was given.
    std::cout << worker.stop() << std::flush;
    if (window.newBlindSessionAsked())
        startBlindAgain(argc, argv, keeper.run(), link);
    return status;
}

} // namespace korvel::tester
