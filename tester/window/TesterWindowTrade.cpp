// SPDX-License-Identifier: MIT
// The tester window's Trade menu: the trading hotkeys and the Keys dialog that sets them.
#include "window/TesterWindow.h"
#include "window/TradingHotkeys.h"

#include <QMenuBar>

namespace korvel::tester {

void TesterWindow::buildTradeControls()
{
    // After the other menus and shortcuts: a stored key one of them uses is dropped.
    QMenu *trade = menuBar()->addMenu(tr("&Trade"));
    m_hotkeys = new TradingHotkeys(
        m_worker, [this]() -> const TesterSnapshot & { return m_snapshot; }, m_digits, this);
    m_hotkeys->install(this, m_chart, trade);
    trade->addSeparator();
    trade->addAction(tr("&Keys…"), this, [this] { m_hotkeys->editKeys(this); });
}

} // namespace korvel::tester
