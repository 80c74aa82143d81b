// SPDX-License-Identifier: MIT
#include "window/JumpDialog.h"

#include "replay/ReplayDates.h"
#include "window/TesterDialogs.h"

#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTimeZone>

#include <iostream>

namespace korvel::tester {

namespace {

constexpr std::int64_t daySeconds = 86400;

// The time field of the dialog: a date and time, or while the dates are hidden a day
// number with its weekday and a time of day.
class JumpField
{
public:
    JumpField(QDialog *dialog, std::int64_t now, std::int64_t first, std::int64_t last, const BlindDates::Shield &dates)
        : m_dates(dates)
    {
        // To the minute, as shown, so no hidden seconds move the target.
        const std::int64_t minute = now - ((now % 60) + 60) % 60;
        if (!dates.hides()) {
            auto *edit = new QDateTimeEdit(dialog);
            edit->setTimeSpec(Qt::UTC);
            edit->setDisplayFormat(QStringLiteral("yyyy.MM.dd hh:mm"));
            edit->setCalendarPopup(true);
            // No range on the field: a year typed past the data is taken, and refused on OK
            // with the data's range.
            edit->setDateTime(QDateTime::fromSecsSinceEpoch(minute, QTimeZone::utc()));
            m_edit = edit;
            m_widget = edit;
            return;
        }
        m_widget = new QWidget(dialog);
        auto *row = new QHBoxLayout(m_widget);
        row->setContentsMargins(0, 0, 0, 0);
        m_day = new QSpinBox(m_widget);
        m_day->setPrefix(QObject::tr("Day "));
        // One day on either side of the data: a day outside is refused on OK as a date is.
        m_day->setRange(int(dates.dayOf(first) - 1), int(dates.dayOf(last) + 1));
        m_day->setValue(int(dates.dayOf(minute)));
        m_weekday = new QLabel(m_widget);
        m_clock = new QTimeEdit(m_widget);
        m_clock->setDisplayFormat(QStringLiteral("HH:mm"));
        const std::int64_t ofDay = minute - (minute / daySeconds - (minute % daySeconds < 0)) * daySeconds;
        m_clock->setTime(QTime(0, 0).addSecs(int(ofDay)));
        row->addWidget(m_day);
        row->addWidget(m_weekday);
        row->addWidget(m_clock);
        QObject::connect(m_day, &QSpinBox::valueChanged, m_weekday, [this] { showWeekday(); });
        showWeekday();
    }

    QWidget *widget() const { return m_widget; }

    std::int64_t time() const
    {
        if (m_edit)
            return m_edit->dateTime().toSecsSinceEpoch();
        return m_dates.timeOf(m_day->value(), QTime(0, 0).secsTo(m_clock->time()));
    }

private:
    void showWeekday()
    {
        // The rule's text of the day's midnight, without its day count: the weekday.
        const std::string text = m_dates.text(m_dates.timeOf(m_day->value(), 0), BlindDates::Detail::Day);
        m_weekday->setText(QString::fromStdString(text.substr(text.rfind(' ') + 1)));
    }

    BlindDates::Shield m_dates;
    QWidget *m_widget = nullptr;
    QDateTimeEdit *m_edit = nullptr;
    QSpinBox *m_day = nullptr;
    QLabel *m_weekday = nullptr;
    QTimeEdit *m_clock = nullptr;
};

} // namespace

std::optional<std::int64_t> askJumpTime(
    QWidget *parent, std::int64_t now, std::int64_t first, std::int64_t last, const BlindDates::Shield &dates)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("Jump to"));
    const JumpField field(&dialog, now, first, last, dates);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, &field, &dates, first, last] {
        const std::string outside = ReplayDates::outsideData(first, last, field.time());
        if (outside.empty()) {
            dialog.accept();
            return;
        }
        const QString text = QObject::tr("Jump refused: %1").arg(QString::fromStdString(dates.hideIn(outside)));
        std::cout << text.toStdString() << std::endl; // standard output is the diagnostic channel
        TesterDialogs::warn(&dialog, QObject::tr("Jump refused"), text);
    });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *form = new QFormLayout(&dialog);
    form->addRow(new QLabel(QObject::tr("Every tick before the bar of this time is played at once,\n"
                                        "so orders fill and close on the way; then the replay pauses\n"
                                        "at the bar's open."),
        &dialog));
    form->addRow(
        dates.hides() ? QObject::tr("Day and time (UTC):") : QObject::tr("Date and time (UTC):"), field.widget());
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return field.time();
}

} // namespace korvel::tester
