// SPDX-License-Identifier: MIT
#pragma once

#include <QDoubleSpinBox>

// A number field for prices and lots: it shows a point as decimal separator and no grouping,
// whatever the user's locale, and takes a typed comma as the decimal separator too ("0,5" is
// 0.50), never as a grouping.
class PriceSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit PriceSpinBox(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
    double valueFromText(const QString &text) const override;
    QString textFromValue(double value) const override;
    void fixup(QString &input) const override;

    // Shows a value from the session. Setting a spin box's value rewrites its text even when
    // the value stays, which would undo what the user is typing, so a value the field already
    // holds is left alone.
    void showValue(double value);

protected:
    // A read-only field looks it: a grey face instead of the white of a field that takes
    // typing. Its text can still be selected and copied.
    void changeEvent(QEvent *event) override;
};

// The lot field: Ctrl+wheel moves the lot by exactly 1.00 per notch, within its limits.
class LotSpinBox : public PriceSpinBox
{
    Q_OBJECT
public:
    using PriceSpinBox::PriceSpinBox;

protected:
    void wheelEvent(QWheelEvent *event) override;
};
