// SPDX-License-Identifier: MIT
#include "TesterWindowApp.h"

#include "ReplayWorker.h"
#include "TesterWindow.h"
#include "report/TradeShots.h"

#include <QApplication>
#include <QTimer>

#include <iostream>

int runTesterWindow(int argc, char **argv, const TesterOptions &options, std::shared_ptr<const std::vector<Bar>> bars,
    std::size_t historyBars, std::shared_ptr<const ReplayTicks> ticks, SessionKeeper &keeper,
    const std::optional<SessionFile::Session> &resumed, const volatile int &stopRequested, PanelLink link)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvel-tester"));
    ReplayWorker worker(
        bars, options.symbol, options.account, options.waitForPanel, &keeper, historyBars, std::move(ticks), link);
    TesterWindow window(worker, bars, options.symbol, options.account.startBalance);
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
    return status;
}
