#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The debug console: shows everything the process writes to standard output.
class TMyConsoleForm : public QWidget
{
    Q_OBJECT
public:
    explicit TMyConsoleForm(QWidget *parent = nullptr);
    ~TMyConsoleForm() override;

    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button1 = nullptr; // "Clear"
};

extern TMyConsoleForm *MyConsoleForm;
