// SPDX-License-Identifier: MIT
#include "StopSignals.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "gui/windows/OrderPanelWindow.h"

#include <QApplication>
#include <QSocketNotifier>
#include <iostream>
#include <memory>

int main(int argc, char *argv[])
{
    if (const int status = answerCommandLine(argc, argv); status >= 0)
        return status;
    // Qt 6 scales the windows to the screen's resolution by itself.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvel-remote"));
    QApplication::setApplicationDisplayName(QStringLiteral("Korvel Remote"));
    QApplication::setApplicationVersion(QStringLiteral(KORVEL_VERSION));

    Application program({ .singleInstanceGuard = true, .captureStandardOutput = true });
    // A second copy shows nothing and ends at once; in particular the order panel's
    // first show, which opens the link endpoints, must not run.
    if (program.anotherInstanceRunning())
        return 0;
    if (!program.startRefusal().isEmpty()) {
        std::cerr << "korvel-remote: not started: " << program.startRefusal().toStdString() << std::endl;
        return 1;
    }
    // SIGTERM, SIGINT and SIGHUP end the panel through its normal quit, which removes its
    // link files.
    korvel::catchStopSignals();
    std::unique_ptr<QSocketNotifier> stopSignal;
    if (korvel::stopSignalHandle() >= 0) { // none on Windows
        stopSignal = std::make_unique<QSocketNotifier>(korvel::stopSignalHandle(), QSocketNotifier::Read);
        QObject::connect(stopSignal.get(), &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    }
    program.orderPanel().show();
    return QApplication::exec();
}
