// SPDX-License-Identifier: MIT
#include "TesterWindowApp.h"

#include "ReplayWorker.h"
#include "TesterWindow.h"
#include "report/TradeShots.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>

#include <iostream>

namespace {

// File > New blind session: the same program with the same options, blind with a new seed
// and without the session it resumed, started once this one has given its endpoint ID back.
void startBlindAgain(int argc, char **argv, PanelLink link)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--resume") || argument == QLatin1String("--blind-seed")) {
            ++i; // and its value
            continue;
        }
        if (argument != QLatin1String("--blind"))
            arguments << argument;
    }
    arguments << QStringLiteral("--blind");
    if (link.endpoint) {
        link.endpoint->stopListening();
        link.endpoint->closeClient();
    }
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
    ReplayWorker worker(
        bars, options.symbol, options.account, options.waitForPanel, &keeper, historyBars, std::move(ticks), link);
    worker.setDates(dates);
    TesterWindow window(worker, bars, options.symbol, options.account.startBalance);
    window.setDates(dates);
    window.setSessionRun(keeper.run(), QString::fromStdString(options.resumeFile));
    window.setShotsFolder(QString::fromStdString(TradeShots::folderFor(keeper.autosavePath())), options.shots);
    if (resumed)
        window.resumeSession(*resumed);
    window.show();
    worker.start();
    if (!resumed && keeper.previous())
        QTimer::singleShot(0, &window, [&] { window.offerPrevious(*keeper.previous()); });

    QTimer signalWatch;
    QObject::connect(&signalWatch, &QTimer::timeout, &app, [&] {
        if (stopRequested)
            app.quit();
    });
    signalWatch.start(100);
    const int status = app.exec();
    std::cout << worker.stop() << std::flush;
    if (window.newBlindSessionAsked())
        startBlindAgain(argc, argv, link);
    return status;
}
