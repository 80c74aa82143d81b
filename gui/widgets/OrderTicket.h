// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class ClickableLabel;
class ColorButton;
class LotSpinBox;
class QFrame;
class QLayout;
class TradeCommands;
class TradeSession;

// The order panel's ticket: the quotes, the order mode, BUY and SELL with the lot between them,
// and in pending mode the four pending-order buttons over BUY and SELL. It shows what the
// session holds and hands every order to the trade commands; a refused order is told through
// the message box.
class OrderTicket : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Height = 88;

    OrderTicket(TradeSession &session, TradeCommands &commands, QWidget *parent = nullptr);

    ClickableLabel *bidLabel() const { return m_bid; }
    ClickableLabel *askLabel() const { return m_ask; }
    ClickableLabel *modeLabel() const { return m_mode; }
    ColorButton *buyButton() const { return m_buy; }
    ColorButton *sellButton() const { return m_sell; }
    QFrame *buyPendingPanel() const { return m_buyPending; }
    QFrame *sellPendingPanel() const { return m_sellPending; }
    ColorButton *buyStopButton() const { return m_buyStop; }
    ColorButton *buyLimitButton() const { return m_buyLimit; }
    ColorButton *sellLimitButton() const { return m_sellLimit; }
    ColorButton *sellStopButton() const { return m_sellStop; }
    LotSpinBox *lotSpin() const { return m_lot; }

private:
    QLayout *createQuoteRow();
    QLayout *createOrderRow();
    void createPendingPanels();
    void bindSession();
    void placeOrder(const ColorButton *button);
    void showQuote();
    void showOrderMode();
    void showPendingButtons();
    void showLinkState();
    void restyleButtons();

    TradeSession &m_session;
    TradeCommands &m_commands;
    ClickableLabel *m_bid = nullptr;
    ClickableLabel *m_ask = nullptr;
    ClickableLabel *m_mode = nullptr;
    ColorButton *m_buy = nullptr;
    ColorButton *m_sell = nullptr;
    LotSpinBox *m_lot = nullptr;
    QFrame *m_buyPending = nullptr; // Buy Stop and Buy Limit, over BUY
    QFrame *m_sellPending = nullptr; // Sell Limit and Sell Stop, over SELL
    ColorButton *m_buyStop = nullptr;
    ColorButton *m_buyLimit = nullptr;
    ColorButton *m_sellLimit = nullptr;
    ColorButton *m_sellStop = nullptr;
};
