// SPDX-License-Identifier: MIT
#include "window/Banner.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace korvel::tester {

namespace {

constexpr int margin = 10;
constexpr int padding = 8;
constexpr int gap = 4;

QColor colourOf(Notice::Kind kind)
{
    switch (kind) {
    case Notice::Refusal: return QColor(0xc6, 0x28, 0x28);
    case Notice::Warning: return QColor(0xe6, 0x5c, 0x00);
    case Notice::EndOfData: return QColor(0x26, 0x32, 0x38);
    }
    return Qt::black;
}

} // namespace

Banner::Banner(QWidget *over)
    : QWidget(over)
    , m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    setFont(bold);
    m_clock.start();
    m_timer->setInterval(250);
    connect(m_timer, &QTimer::timeout, this, &Banner::expire);
    over->installEventFilter(this);
    hide();
}

void Banner::showNotice(const Notice &notice)
{
    const QString text = QString::fromStdString(notice.text);
    const qint64 until = notice.kind == Notice::EndOfData ? -1 : m_clock.elapsed() + ShownMs;
    m_entries.push_back(Entry { notice.kind, text, until });
    // The newest few; an entry that stays (the end of the data) is kept over passing ones.
    while (static_cast<int>(m_entries.size()) > MostShown) {
        const auto passing
            = std::find_if(m_entries.begin(), m_entries.end(), [](const Entry &e) { return e.until >= 0; });
        m_entries.erase(passing != m_entries.end() ? passing : m_entries.begin());
    }
    m_timer->start();
    place();
}

void Banner::clear()
{
    m_entries.clear();
    m_timer->stop();
    place();
}

QStringList Banner::texts() const
{
    QStringList out;
    for (const Entry &entry : m_entries)
        out << entry.text;
    return out;
}

void Banner::expire()
{
    const qint64 now = m_clock.elapsed();
    const auto before = m_entries.size();
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                        [now](const Entry &e) { return e.until >= 0 && e.until <= now; }),
        m_entries.end());
    if (m_entries.size() != before)
        place();
    if (std::none_of(m_entries.begin(), m_entries.end(), [](const Entry &e) { return e.until >= 0; }))
        m_timer->stop();
}

QRectF Banner::boxOf(const QString &text, double top) const
{
    const QFontMetrics metrics(font());
    const double widest = std::max(100, width() - 2 * margin);
    const QRect bounds
        = metrics.boundingRect(QRect(0, 0, int(widest) - 2 * padding, 10000), Qt::AlignCenter | Qt::TextWordWrap, text);
    const double w = bounds.width() + 2 * padding;
    return QRectF((width() - w) / 2, top, w, bounds.height() + 2 * padding);
}

void Banner::place()
{
    QWidget *over = parentWidget();
    if (m_entries.empty() || !over) {
        hide();
        return;
    }
    setGeometry(0, 0, over->width(), over->height());
    raise();
    show();
    update();
}

bool Banner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void Banner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    double top = 28; // below the chart's own header line
    for (const Entry &entry : m_entries) {
        const QRectF box = boxOf(entry.text, top);
        QColor fill = colourOf(entry.kind);
        fill.setAlpha(235);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 6, 6);
        painter.setPen(Qt::white);
        painter.drawText(
            box.adjusted(padding, padding, -padding, -padding), Qt::AlignCenter | Qt::TextWordWrap, entry.text);
        top = box.bottom() + gap;
    }
}

} // namespace korvel::tester
