// SPDX-License-Identifier: MIT
// Typing into the lot and price fields while trade information keeps arriving.
#include "PanelFixture.h"

#include "support/TestApp.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTest>

using namespace TestApp;

namespace {

QString tradeInfo(const char *digits)
{
    return QStringLiteral("1.10000,1,2,3,4,5,6,7,%1,x,1.09990,1.10010,0,0,0,HT").arg(QLatin1String(digits));
}

QLineEdit *editorOf(QDoubleSpinBox *field)
{
    return field->findChild<QLineEdit *>();
}

void typeInto(QDoubleSpinBox *field, const QString &text)
{
    field->setFocus();
    editorOf(field)->selectAll();
    QTest::keyClicks(editorOf(field), text);
}

} // namespace

// Messages between keystrokes leave the text being typed alone.
TEST_F(PanelTest, TradeInformationNeverRewritesATypedPrice)
{
    link().applyTradeInfo(tradeInfo("5"));
    QDoubleSpinBox *field = panelUi().takeProfitSpin;
    field->setFocus();
    editorOf(field)->selectAll();
    for (const QChar c : QStringLiteral("1.0866")) {
        QTest::keyClicks(editorOf(field), QString(c));
        link().applyTradeInfo(tradeInfo("5"));
    }
    EXPECT_EQ(editorOf(field)->text(), QStringLiteral("1.0866"));
    EXPECT_DOUBLE_EQ(session().level(protocol::Line::TP), 1.0866);

    // A real change of the digits keeps the value.
    link().applyTradeInfo(tradeInfo("4"));
    EXPECT_DOUBLE_EQ(field->value(), 1.0866);
    EXPECT_DOUBLE_EQ(session().level(protocol::Line::TP), 1.0866);
    link().applyTradeInfo(tradeInfo("5"));
    EXPECT_DOUBLE_EQ(field->value(), 1.0866);
}

// A comma is the decimal separator in the lot and price fields, never a grouping.
TEST_F(PanelTest, TypedCommaIsADecimalSeparator)
{
    const struct
    {
        QDoubleSpinBox *field;
        const char *typed;
        double value;
    } cases[] = {
        { panelUi().lotSpin, "0,5", 0.5 },
        { panelUi().lotSpin, "2.25", 2.25 },
        { panelUi().takeProfitSpin, "1,08661", 1.08661 },
        { panelUi().stopLossSpin, "1,5", 1.5 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(c.field, QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(c.field->value(), c.value);
    }
    EXPECT_DOUBLE_EQ(session().lots(), 2.25);
    // What the fields show uses a point and no grouping.
    panelUi().lotSpin->setValue(100);
    EXPECT_EQ(editorOf(panelUi().lotSpin)->text(), QStringLiteral("100.00"));
}
