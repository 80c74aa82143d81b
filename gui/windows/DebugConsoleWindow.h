// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// The debug console: shows the text the program writes to standard output, as the
// application hands it over. It opens itself at the first text; closing or minimising
// only hides it.
class DebugConsoleWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DebugConsoleWindow(QWidget *parent = nullptr);
    ~DebugConsoleWindow() override;

    struct Controls
    {
        QPlainTextEdit *outputBox = nullptr;
        QPushButton *clearButton = nullptr; // "Clear"
    };
    const Controls &controls() const { return m_ui; }

public slots:
    // Appends text at the end, showing the window if it is hidden.
    void appendOutput(const QString &text);

signals:
    // "Clear" was pressed: whatever was written before it is dropped by the source too.
    void cleared();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void hideWhenMinimised();
    void followEnd();
    void layoutControls();

    Controls m_ui;
};
