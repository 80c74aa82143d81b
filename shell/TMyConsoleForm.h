#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class StdoutCapture;

// The debug console: shows everything the process writes to standard output.
// The capture runs from construction to destruction; the window opens itself at
// the first write, closing or minimising only hides it.
class TMyConsoleForm : public QWidget
{
    Q_OBJECT
public:
    explicit TMyConsoleForm(QWidget *parent = nullptr);
    ~TMyConsoleForm() override;

    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button1 = nullptr; // "Clear"

    // True while standard output is redirected into this window.
    bool IsCapturing() const;

public slots:
    // Shows at once everything written so far (normally delivered by the event loop).
    void ShowCapturedOutput();
    void Button1Click();
    void Memo1Change();
    void RestartCapture();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void FormWindowStateChange();

private:
    void layoutControls();

    StdoutCapture *m_capture = nullptr;
};

extern TMyConsoleForm *MyConsoleForm;
