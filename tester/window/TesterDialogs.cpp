// SPDX-License-Identifier: MIT
#include "window/TesterDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace korvel::tester {

namespace TesterDialogs {

namespace {

SavePathHandler &savePathHandler()
{
    static SavePathHandler handler;
    return handler;
}

WarningHandler &warningHandler()
{
    static WarningHandler handler;
    return handler;
}

ConfirmHandler &confirmHandler()
{
    static ConfirmHandler handler;
    return handler;
}

} // namespace

QString askSavePath(QWidget *parent, const QString &title, const QString &suggestedName, const QString &filter)
{
    if (savePathHandler())
        return savePathHandler()(title, suggestedName);
    return QFileDialog::getSaveFileName(parent, title, suggestedName, filter);
}

void warn(QWidget *parent, const QString &title, const QString &text)
{
    if (warningHandler()) {
        warningHandler()(title, text);
        return;
    }
    QMessageBox::warning(parent, title, text);
}

bool confirm(QWidget *parent, const QString &title, const QString &text, const QString &accept, const QString &reject)
{
    if (confirmHandler())
        return confirmHandler()(title, text);
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QPushButton *yes = box.addButton(accept, QMessageBox::AcceptRole);
    box.addButton(reject, QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
}

void setSavePathHandler(SavePathHandler handler)
{
    savePathHandler() = std::move(handler);
}

void setWarningHandler(WarningHandler handler)
{
    warningHandler() = std::move(handler);
}

void setConfirmHandler(ConfirmHandler handler)
{
    confirmHandler() = std::move(handler);
}

} // namespace TesterDialogs

} // namespace korvel::tester
