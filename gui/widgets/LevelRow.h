// SPDX-License-Identifier: MIT
#pragma once

#include "gui/widgets/PriceSpinBox.h"
#include "protocol/Commands.h"

#include <QWidget>

class ClickableLabel;
class QCheckBox;
class TradeCommands;
class TradeSession;

// One price level of the order panel (TP, SL or the pending price): a box that makes the
// level follow its chart line, the caption, and the price field. The row shows the session's
// level and hands the user's changes to the session and the trade commands.
class LevelRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Height = 26;

    LevelRow(protocol::Line line, TradeSession &session, TradeCommands &commands, QWidget *parent = nullptr);

    protocol::Line line() const { return m_line; }
    ClickableLabel *caption() const { return m_caption; }
    QCheckBox *followsLineBox() const { return m_followsLine; }
    QDoubleSpinBox *field() const { return m_field; }

signals:
    // A context-menu press on the caption, at globalPosition.
    void menuRequested(const QPoint &globalPosition);

private:
    void createParts();
    void bindSession();

    const protocol::Line m_line;
    TradeSession &m_session;
    TradeCommands &m_commands;
    ClickableLabel *m_caption = nullptr;
    QCheckBox *m_followsLine = nullptr;
    PriceSpinBox *m_field = nullptr;
};
