// SPDX-License-Identifier: MIT
#pragma once

#include <QTreeWidget>

class TradeSession;

// The order panel's Trade-Info tab: the account's seven figures, named on the left and valued
// on the right, in rows of alternating colour. It shows the session's latest figures.
class TradeInfoList : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TradeInfoList(const TradeSession &session, QWidget *parent = nullptr);

private:
    void showValues(const QStringList &values);

    const TradeSession &m_session;
};
