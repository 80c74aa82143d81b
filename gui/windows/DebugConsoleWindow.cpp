// SPDX-License-Identifier: MIT
#include "gui/windows/DebugConsoleWindow.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>

namespace {
constexpr int kClientSize = 300;
constexpr int kMargin = 5;
constexpr int kBottomBand = 55;
constexpr int kButtonWidth = 55;
constexpr int kButtonHeight = 32;
constexpr int kButtonBottomGap = 10;
} // namespace

DebugConsoleWindow::DebugConsoleWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("debugConsole"));
    setWindowTitle(QStringLiteral("Debugger"));
    // Only the order panel ends the program when closed; this window just hides.
    setAttribute(Qt::WA_QuitOnClose, false);
    setMinimumSize(kClientSize, kClientSize);
    resize(kClientSize, kClientSize);

    m_ui.outputBox = new QPlainTextEdit(this);
    m_ui.outputBox->setObjectName(QStringLiteral("outputBox"));
    m_ui.outputBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_ui.outputBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_ui.outputBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(m_ui.outputBox, &QPlainTextEdit::textChanged, this, &DebugConsoleWindow::followEnd);
    // The text box lays out new lines after textChanged: follow the grown range while the
    // caret sits at the end, so the last line stays in view.
    connect(m_ui.outputBox->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (m_ui.outputBox->textCursor().atEnd())
            m_ui.outputBox->verticalScrollBar()->setValue(maximum);
    });

    m_ui.clearButton = new QPushButton(QStringLiteral("Clear"), this);
    m_ui.clearButton->setObjectName(QStringLiteral("clearButton"));
    connect(m_ui.clearButton, &QPushButton::clicked, this, [this] {
        m_ui.outputBox->clear();
        emit cleared();
    });
    layoutControls();
}

DebugConsoleWindow::~DebugConsoleWindow() = default;

void DebugConsoleWindow::appendOutput(const QString &text)
{
    if (text.isEmpty())
        return;
    if (!isVisible())
        show();
    // Appending gives the same box as replacing the whole text with everything captured,
    // without copying the whole text on every write.
    QTextCursor cursor(m_ui.outputBox->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

void DebugConsoleWindow::followEnd()
{
    m_ui.outputBox->moveCursor(QTextCursor::End);
    m_ui.outputBox->ensureCursorVisible();
    m_ui.outputBox->verticalScrollBar()->setValue(m_ui.outputBox->verticalScrollBar()->maximum());
}

void DebugConsoleWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        // Changing the state and the window flags inside the state change itself is not safe.
        QMetaObject::invokeMethod(this, &DebugConsoleWindow::hideWhenMinimised, Qt::QueuedConnection);
    }
}

void DebugConsoleWindow::hideWhenMinimised()
{
    if (!isMinimized())
        return;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    hide();
    // A tool window has no taskbar entry; it stays one from now on.
    setWindowFlag(Qt::Tool, true);
}

void DebugConsoleWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void DebugConsoleWindow::layoutControls()
{
    m_ui.outputBox->setGeometry(kMargin, kMargin, width() - 2 * kMargin, height() - kMargin - kBottomBand);
    m_ui.clearButton->setGeometry(
        width() - kMargin - kButtonWidth, height() - kButtonBottomGap - kButtonHeight, kButtonWidth, kButtonHeight);
}
