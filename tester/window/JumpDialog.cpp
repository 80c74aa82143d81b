// SPDX-License-Identifier: MIT
#include "JumpDialog.h"

#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QTimeZone>

std::optional<std::int64_t> askJumpTime(QWidget *parent, std::int64_t earliest, std::int64_t latest)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("Jump to"));
    auto *edit = new QDateTimeEdit(&dialog);
    edit->setTimeSpec(Qt::UTC);
    edit->setDisplayFormat(QStringLiteral("yyyy.MM.dd hh:mm"));
    edit->setCalendarPopup(true);
    const QDateTime first = QDateTime::fromSecsSinceEpoch(earliest, QTimeZone::utc());
    const QDateTime last = QDateTime::fromSecsSinceEpoch(std::max(earliest, latest), QTimeZone::utc());
    edit->setDateTimeRange(first, last);
    edit->setDateTime(first);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *form = new QFormLayout(&dialog);
    form->addRow(new QLabel(QObject::tr("Every tick up to this time is played at once,\n"
                                        "so orders fill and close on the way; then the replay pauses."),
        &dialog));
    form->addRow(QObject::tr("Date and time (UTC):"), edit);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return edit->dateTime().toSecsSinceEpoch();
}
