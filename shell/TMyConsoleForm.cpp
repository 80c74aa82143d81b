#include "shell/TMyConsoleForm.h"

#include <QPlainTextEdit>
#include <QPushButton>

TMyConsoleForm *MyConsoleForm = nullptr;

TMyConsoleForm::TMyConsoleForm(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Debugger"));
    Memo1 = new QPlainTextEdit(this);
    Button1 = new QPushButton(QStringLiteral("Clear"), this);
}

TMyConsoleForm::~TMyConsoleForm() = default;
