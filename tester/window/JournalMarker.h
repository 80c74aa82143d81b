// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QTabWidget;
class QWidget;

namespace korvel::tester {

// Marks the Journal tab while it holds lines the trader has not seen: "Journal (3 new)" in
// the refusal colour, until the tab is shown.
class JournalMarker : public QObject
{
    Q_OBJECT

public:
    JournalMarker(QTabWidget *tabs, QWidget *journal);

    void linesAdded(int count);
    // The journal was replaced by a replay's, history the trader has seen: nothing is new.
    void reset();
    int unseen() const { return m_unseen; }

private:
    void show();

    QTabWidget *m_tabs;
    QWidget *m_journal;
    int m_unseen = 0;
};

} // namespace korvel::tester
