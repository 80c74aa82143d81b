// SPDX-License-Identifier: MIT
#include "window/JournalMarker.h"

#include <QTabBar>
#include <QTabWidget>

namespace korvel::tester {

JournalMarker::JournalMarker(QTabWidget *tabs, QWidget *journal)
    : QObject(tabs)
    , m_tabs(tabs)
    , m_journal(journal)
{
    connect(tabs, &QTabWidget::currentChanged, this, [this] {
        if (m_tabs->currentWidget() == m_journal) {
            m_unseen = 0;
            show();
        }
    });
}

void JournalMarker::linesAdded(int count)
{
    if (count <= 0 || (m_tabs->currentWidget() == m_journal && m_tabs->isVisible()))
        return;
    m_unseen += count;
    show();
}

void JournalMarker::reset()
{
    m_unseen = 0;
    show();
}

void JournalMarker::show()
{
    const int index = m_tabs->indexOf(m_journal);
    if (index < 0)
        return;
    m_tabs->setTabText(index, m_unseen > 0 ? tr("Journal (%1 new)").arg(m_unseen) : tr("Journal"));
    m_tabs->tabBar()->setTabTextColor(index, m_unseen > 0 ? QColor(0xc6, 0x28, 0x28) : QColor());
}

} // namespace korvel::tester
