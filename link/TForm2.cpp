#include "link/TForm2.h"

#include "panel/TuEKnob.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

TForm2 *Form2 = nullptr;

TForm2::TForm2(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Connection"));
    Edit1 = new QLineEdit(QStringLiteral("200"), this);
    Edit2 = new QLineEdit(QStringLiteral("100"), this);
    Edit3 = new QLineEdit(QStringLiteral("300"), this);
    SpinEdit1 = new QSpinBox(this);
    Label3 = new QLabel(QStringLiteral("Inactive"), this);
    Label4 = new QLabel(QStringLiteral("Inactive"), this);
    Label8 = new QLabel(QStringLiteral("Inactive"), this);
    Button1 = new QPushButton(QStringLiteral("Start server"), this);
    uEKnob1 = new TuEKnob(this);
    CheckMT4ServerTimer = new QTimer(this);
    HookPanelServerTimer = new QTimer(this);
    FetchMT4Timer = new QTimer(this);
}

TForm2::~TForm2() = default;
