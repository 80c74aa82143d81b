// SPDX-License-Identifier: MIT
#include "JumpDialog.h"

#include "TesterDialogs.h"
#include "replay/ReplayDates.h"

#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QTimeZone>

#include <iostream>

std::optional<std::int64_t> askJumpTime(QWidget *parent, std::int64_t now, std::int64_t first, std::int64_t last)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("Jump to"));
    auto *edit = new QDateTimeEdit(&dialog);
    edit->setTimeSpec(Qt::UTC);
    edit->setDisplayFormat(QStringLiteral("yyyy.MM.dd hh:mm"));
    edit->setCalendarPopup(true);
    // No range on the field: a year typed past the data is taken, and refused on OK with the
    // data's range. To the minute, as shown, so no hidden seconds move the target.
    edit->setDateTime(QDateTime::fromSecsSinceEpoch(now - ((now % 60) + 60) % 60, QTimeZone::utc()));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, edit, first, last] {
        const std::string outside = ReplayDates::outsideData(first, last, edit->dateTime().toSecsSinceEpoch());
        if (outside.empty()) {
            dialog.accept();
            return;
        }
        const QString text = QObject::tr("Jump refused: %1").arg(QString::fromStdString(outside));
        std::cout << text.toStdString() << std::endl; // standard output is the diagnostic channel
        TesterDialogs::warn(&dialog, QObject::tr("Jump refused"), text);
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *form = new QFormLayout(&dialog);
    form->addRow(new QLabel(QObject::tr("Every tick before the bar of this time is played at once,\n"
                                        "so orders fill and close on the way; then the replay pauses\n"
                                        "at the bar's open."),
        &dialog));
    form->addRow(QObject::tr("Date and time (UTC):"), edit);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return edit->dateTime().toSecsSinceEpoch();
}
