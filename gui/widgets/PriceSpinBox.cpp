// SPDX-License-Identifier: MIT
#include "gui/widgets/PriceSpinBox.h"

#include "gui/style/Colors.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QWheelEvent>

namespace {

// The field's text without prefix, suffix and blanks, with a comma read as the decimal point.
QString normalised(const QString &text, const QString &prefix, const QString &suffix)
{
    QString core = text;
    if (!prefix.isEmpty() && core.startsWith(prefix))
        core.remove(0, prefix.size());
    if (!suffix.isEmpty() && core.endsWith(suffix))
        core.chop(suffix.size());
    core = core.trimmed();
    core.replace(QLatin1Char(','), QLatin1Char('.'));
    return core;
}

} // namespace

PriceSpinBox::PriceSpinBox(QWidget *parent)
    : QDoubleSpinBox(parent)
{
    QLocale plain = QLocale::c();
    plain.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    setLocale(plain);
}

QValidator::State PriceSpinBox::validate(QString &input, int &) const
{
    const QString core = normalised(input, prefix(), suffix());
    if (core.isEmpty() || core == QLatin1String("."))
        return QValidator::Intermediate;
    if (core.count(QLatin1Char('.')) > 1)
        return QValidator::Invalid;
    for (const QChar c : core) {
        if (!c.isDigit() && c != QLatin1Char('.'))
            return QValidator::Invalid;
    }
    const qsizetype point = core.indexOf(QLatin1Char('.'));
    if (point >= 0 && core.size() - point - 1 > decimals())
        return QValidator::Invalid;
    bool ok = false;
    const double value = core.toDouble(&ok);
    if (!ok)
        return QValidator::Intermediate;
    if (value > maximum())
        return QValidator::Invalid;
    return value < minimum() ? QValidator::Intermediate : QValidator::Acceptable;
}

double PriceSpinBox::valueFromText(const QString &text) const
{
    bool ok = false;
    const double value = normalised(text, prefix(), suffix()).toDouble(&ok);
    return ok ? value : minimum();
}

QString PriceSpinBox::textFromValue(double value) const
{
    return QString::number(value, 'f', decimals());
}

void PriceSpinBox::fixup(QString &input) const
{
    input = textFromValue(valueFromText(input));
}

void LotSpinBox::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        PriceSpinBox::wheelEvent(event);
        return;
    }
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta != 0)
        setValue(value() + (delta > 0 ? 1.0 : -1.0));
    event->accept();
}

void PriceSpinBox::showValue(double value)
{
    if (this->value() != value)
        setValue(value);
}

void PriceSpinBox::changeEvent(QEvent *event)
{
    QDoubleSpinBox::changeEvent(event);
    if (event->type() != QEvent::ReadOnlyChange)
        return;
    QPalette p = palette();
    const QPalette writable = QApplication::palette(this);
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        p.setColor(group, QPalette::Base,
            isReadOnly() ? Colors::fixedColor(Colors::ReadOnlyField) : writable.color(group, QPalette::Base));
    setPalette(p);
}
