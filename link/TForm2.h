#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class TuEKnob;

// The connection window: endpoint IDs, start and stop, and the three timers of the link.
class TForm2 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);
    ~TForm2() override;

    QLineEdit *Edit1 = nullptr; // panel server ID
    QLineEdit *Edit2 = nullptr; // MT4 server ID
    QLineEdit *Edit3 = nullptr; // hook-time ID
    QSpinBox *SpinEdit1 = nullptr; // fetch interval
    QLabel *Label3 = nullptr;  // panel server state
    QLabel *Label4 = nullptr;  // MT4 server state
    QLabel *Label8 = nullptr;  // hook-time endpoint state
    QPushButton *Button1 = nullptr; // "Start server" / "Stop server"
    TuEKnob *uEKnob1 = nullptr;

    QTimer *CheckMT4ServerTimer = nullptr;
    QTimer *HookPanelServerTimer = nullptr;
    QTimer *FetchMT4Timer = nullptr;

    int FetchCounter = 0;
    QString RealizedPLText;
};

extern TForm2 *Form2;
