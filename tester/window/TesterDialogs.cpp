// SPDX-License-Identifier: MIT
#include "TesterDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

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

void setSavePathHandler(SavePathHandler handler)
{
    savePathHandler() = std::move(handler);
}

void setWarningHandler(WarningHandler handler)
{
    warningHandler() = std::move(handler);
}

} // namespace TesterDialogs
