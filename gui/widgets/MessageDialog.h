// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>

// The one place where the program shows a modal message box with an OK button.
// Tests install a handler to read the text instead of blocking on a dialog.
namespace MessageDialog {

using Handler = std::function<void(const QString &text)>;

void show(const QString &text);

// Replaces the dialog; returns the previous handler. An empty handler restores the dialog.
Handler setHandler(Handler handler);

} // namespace MessageDialog
