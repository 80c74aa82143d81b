// SPDX-License-Identifier: MIT
#include "window/StartupError.h"

#include <QApplication>
#include <QMessageBox>

#include <iostream>

namespace korvel::tester {

void reportStartupError(int argc, char **argv, const std::string &message, bool withWindow)
{
    std::cerr << "korvel-tester: " << message << std::endl;
    if (!withWindow)
        return;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korvel-tester"));
    QMessageBox box(QMessageBox::Critical, QObject::tr("Korvel Tester cannot start"),
        QObject::tr("The tester cannot start."), QMessageBox::Ok);
    box.setInformativeText(QString::fromStdString(message));
    box.exec();
}

} // namespace korvel::tester
