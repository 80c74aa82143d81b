// SPDX-License-Identifier: MIT
#include "gui/widgets/MessageDialog.h"

#include <QApplication>
#include <QMessageBox>

namespace MessageDialog {
namespace {
// Keeps one handler for the whole process in a function-local static. show() passes the text to it
// if one is set, and otherwise blocks in a modal box until the user closes it.
Handler &currentHandler()
{
    static Handler handler;
    return handler;
}
} // namespace

void show(const QString &text)
{
    if (currentHandler()) {
        currentHandler()(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
        QApplication::activeWindow());
    box.exec();
}

Handler setHandler(Handler handler)
{
    // Taken out before the new handler overwrites it, so the caller can put it back later.
    Handler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

} // namespace MessageDialog
