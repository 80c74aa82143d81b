#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class TuEKnob;

// The connection window: endpoint IDs, start and stop, and the three timers of the link.
// The status tick watches the endpoints and restyles the order panel and the order list
// window; the hook tick reads the panel server's slots and applies the terminal agent's
// messages; the fetch tick asks the terminal agent for data.
class TForm2 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    QFrame *Panel1 = nullptr; // tester speed knob
    QFrame *Panel2 = nullptr; // IDs, state and start button
    QLabel *Label1 = nullptr; // "Panel Server ID"
    QLabel *Label2 = nullptr; // "MT4 Server ID"
    QLabel *Label7 = nullptr; // "Hook time  ID"
    QLabel *Label11 = nullptr; // "Fetch interval"
    QLabel *Label5 = nullptr; // "Tester speed"
    QLabel *Label9 = nullptr; // hide
    QLabel *Label10 = nullptr; // minimise toggle
    QLineEdit *Edit1 = nullptr; // panel server ID
    QLineEdit *Edit2 = nullptr; // MT4 server ID
    QLineEdit *Edit3 = nullptr; // hook-time ID
    QSpinBox *SpinEdit1 = nullptr; // fetch interval
    QLabel *Label3 = nullptr; // panel server state
    QLabel *Label4 = nullptr; // MT4 server state
    QLabel *Label8 = nullptr; // hook-time endpoint state
    QPushButton *Button1 = nullptr; // "Start server" / "Stop server"
    TuEKnob *uEKnob1 = nullptr;

    QTimer *CheckMT4ServerTimer = nullptr;
    QTimer *HookPanelServerTimer = nullptr;
    QTimer *FetchMT4Timer = nullptr;

    int FetchCounter = 0;
    QString RealizedPLText;

    // An endpoint ID typed in an ID field: plain digits, a 32-bit integer of at least 1.
    static std::optional<int> endpointIdFromText(const QString &text);
    // The IDs as they stand in the fields now (a field always holds a valid ID).
    int panelServerId() const;
    int mt4ServerId() const;
    int hookTimeId() const;

    // Handlers of the terminal agent's messages, in the order the hook tick calls them.
    void ApplyOpenedOrders(const QString &text);
    void ApplyHistoryOrders(const QString &text);
    void ApplyTradeInfo(const QString &text);
    void ApplyLinePrices(const QString &text);
    void ApplyTerminalStatus(const QString &text);
    void UpdatePendingButtons();

public slots:
    void Button1Click();
    void CheckMT4ServerTimerTimer();
    void HookPanelServerTimerTimer();
    void FetchMT4TimerTimer();
    void SpinEdit1Change(int value);
    void Edit1Change();
    void Edit2Change();
    void Edit3Change();
    void Label9Click();
    void Label10Click();
    void FormClick();
    void uEKnob1Change();
    void uEKnob1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void uEKnob1MouseWheel(int delta, Qt::KeyboardModifiers modifiers, bool *handled);
    void uEKnob1EndDrag() { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createControls();
    void placeControls();
    void startDrag();
    void styleMt4ServerState(bool running);
    void updateHints();
    void applyLinkState();
    // Prints why a trade information message was not applied, once per run of bad messages
    // with the same reason.
    void reportBadTradeInfo(const QString &reason);

    QString m_lastBadTradeInfoReason;
};

extern TForm2 *Form2;
