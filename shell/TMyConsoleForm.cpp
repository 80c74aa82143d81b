#include "shell/TMyConsoleForm.h"

#include "shell/StdoutCapture.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>

TMyConsoleForm *MyConsoleForm = nullptr;

namespace {
constexpr int kClientSize = 300;
constexpr int kMargin = 5;
constexpr int kBottomBand = 55;
constexpr int kButtonWidth = 55;
constexpr int kButtonHeight = 32;
constexpr int kButtonBottomGap = 10;
} // namespace

TMyConsoleForm::TMyConsoleForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MyConsoleForm"));
    setWindowTitle(QStringLiteral("Debugger"));
    // Only the order panel ends the program when closed; this window just hides.
    setAttribute(Qt::WA_QuitOnClose, false);
    setMinimumSize(kClientSize, kClientSize);
    resize(kClientSize, kClientSize);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TMyConsoleForm::Memo1Change);
    // The text box lays out new lines after textChanged: follow the grown range while the
    // caret sits at the end, so the last line stays in view.
    connect(Memo1->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (Memo1->textCursor().atEnd())
            Memo1->verticalScrollBar()->setValue(maximum);
    });

    Button1 = new QPushButton(QStringLiteral("Clear"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, &TMyConsoleForm::Button1Click);
    layoutControls();

    m_capture = new StdoutCapture(this);
    connect(m_capture, &StdoutCapture::textAvailable, this, &TMyConsoleForm::ShowCapturedOutput);
    if (!m_capture->start())
        qWarning("Debugger: standard output could not be redirected");
}

TMyConsoleForm::~TMyConsoleForm()
{
    // Gives standard output back before the text box goes away.
    m_capture->stop();
}

bool TMyConsoleForm::IsCapturing() const
{
    return m_capture->isActive();
}

void TMyConsoleForm::ShowCapturedOutput()
{
    const QString text = m_capture->takeText();
    if (text.isEmpty())
        return;
    if (!isVisible())
        show();
    // Appending gives the same box as replacing the whole text with everything captured,
    // without copying the whole text on every write.
    QTextCursor cursor(Memo1->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
}

void TMyConsoleForm::Button1Click()
{
    Memo1->clear();
    RestartCapture();
}

void TMyConsoleForm::RestartCapture()
{
    // Whatever was written before "Clear" is dropped: the next text starts an empty buffer.
    m_capture->takeText();
}

void TMyConsoleForm::Memo1Change()
{
    Memo1->moveCursor(QTextCursor::End);
    Memo1->ensureCursorVisible();
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
}

void TMyConsoleForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        // Changing the state and the window flags inside the state change itself is not safe.
        QMetaObject::invokeMethod(this, &TMyConsoleForm::FormWindowStateChange, Qt::QueuedConnection);
    }
}

void TMyConsoleForm::FormWindowStateChange()
{
    if (!isMinimized())
        return;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    hide();
    // A tool window has no taskbar entry; it stays one from now on.
    setWindowFlag(Qt::Tool, true);
}

void TMyConsoleForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void TMyConsoleForm::layoutControls()
{
    Memo1->setGeometry(kMargin, kMargin, width() - 2 * kMargin, height() - kMargin - kBottomBand);
    Button1->setGeometry(
        width() - kMargin - kButtonWidth, height() - kButtonBottomGap - kButtonHeight, kButtonWidth, kButtonHeight);
}
