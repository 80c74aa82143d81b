// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace korvel::tester {

// The tester window's dialogs, through one seam: tests answer them instead of a person.
namespace TesterDialogs {

using SavePathHandler = std::function<QString(const QString &title, const QString &suggestedName)>;
using WarningHandler = std::function<void(const QString &title, const QString &text)>;
using ConfirmHandler = std::function<bool(const QString &title, const QString &text)>;

// The file to save to, or an empty string when the user cancels.
QString askSavePath(QWidget *parent, const QString &title, const QString &suggestedName, const QString &filter);
// A warning the user must acknowledge, over the given window.
void warn(QWidget *parent, const QString &title, const QString &text);

// A question with two answers: true for `accept`, false for `reject` (or the dialog closed).
bool confirm(QWidget *parent, const QString &title, const QString &text, const QString &accept, const QString &reject);

// Empty handlers restore the real dialogs.
void setSavePathHandler(SavePathHandler handler);
void setWarningHandler(WarningHandler handler);
void setConfirmHandler(ConfirmHandler handler);

} // namespace TesterDialogs

} // namespace korvel::tester
