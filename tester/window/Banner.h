// SPDX-License-Identifier: MIT
#pragma once

#include "engine/TesterEngine.h"

#include <QElapsedTimer>
#include <QWidget>

#include <vector>

class QTimer;

namespace korvel::tester {

// Plain-words messages laid over the top of another widget (the chart): refusals and
// margin warnings for a few seconds, the end of the data until the test is over. It never
// takes the mouse, so the chart under it stays usable.
class Banner : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ShownMs = 6000;
    static constexpr int MostShown = 3;

    explicit Banner(QWidget *over);

    void showNotice(const Notice &notice);
    // Takes every notice down, the end of the data too (the replay went back before it).
    void clear();
    // The texts shown now, newest last.
    QStringList texts() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Entry
    {
        Notice::Kind kind;
        QString text;
        qint64 until; // on m_clock; -1 stays
    };

    void expire();
    void place();
    QRectF boxOf(const QString &text, double top) const;

    std::vector<Entry> m_entries;
    QElapsedTimer m_clock;
    QTimer *m_timer;
};

} // namespace korvel::tester
