// SPDX-License-Identifier: MIT
// Auto-line boxes, level resets, the reset menu and the reward-to-risk display.
#include "PanelFixture.h"

#include "core/rules/RiskReward.h"
#include "gui/widgets/ClickableLabel.h"
#include "support/TestApp.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using namespace TestApp;

namespace {

struct Level
{
    const char *name;
    QCheckBox *OrderPanelWindow::Controls::*box;
    QDoubleSpinBox *OrderPanelWindow::Controls::*field;
    ClickableLabel *OrderPanelWindow::Controls::*label;
    const char *line; // "SetTP_Line" ...
    const char *resetItem;
};

const Level levels[] = {
    { "TP", &OrderPanelWindow::Controls::takeProfitFollowsLine, &OrderPanelWindow::Controls::takeProfitSpin,
        &OrderPanelWindow::Controls::takeProfitCaption, "SetTP_Line", "Reset TP_Price" },
    { "SL", &OrderPanelWindow::Controls::stopLossFollowsLine, &OrderPanelWindow::Controls::stopLossSpin,
        &OrderPanelWindow::Controls::stopLossCaption, "SetSL_Line", "Reset SL_Price" },
    { "PD", &OrderPanelWindow::Controls::pendingPriceFollowsLine, &OrderPanelWindow::Controls::pendingPriceSpin,
        &OrderPanelWindow::Controls::pendingPriceCaption, "SetPD_Line", "Reset PD_Price" },
};

QString lineCommand(const Level &level, const char *action)
{
    return QString::fromLatin1(level.line) + QLatin1Char(',') + QLatin1String(action);
}

} // namespace

TEST_F(PanelTest, AutoLineBoxLocksTheFieldAndShowsOrHidesItsLine)
{
    commands().toggleOrderMode(); // pending mode, so the PD row is there too
    receivedCommands();
    for (const Level &level : levels) {
        SCOPED_TRACE(level.name);
        QCheckBox *box = panelUi().*level.box;
        QDoubleSpinBox *field = panelUi().*level.field;
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(box->isChecked());
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_EQ(nextCommand(), lineCommand(level, "Show"));
        field->setValue(1.23456); // the line price written by the trade information
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_FALSE(field->isReadOnly());
        EXPECT_EQ(field->value(), 0);
        EXPECT_EQ(nextCommand(), lineCommand(level, "Hide"));
    }
}

// A field that follows its line looks read-only, not white as a field that takes typing;
// typing there changes nothing, and its price can still be selected to copy it. Unticked,
// it looks as it did.
TEST_F(PanelTest, AFieldThatFollowsItsLineLooksReadOnlyAndItsPriceCanBeCopied)
{
    commands().toggleOrderMode();
    for (const Level &level : levels) {
        SCOPED_TRACE(level.name);
        QCheckBox *box = panelUi().*level.box;
        QDoubleSpinBox *field = panelUi().*level.field;
        const QLineEdit *text = field->findChild<QLineEdit *>();
        ASSERT_TRUE(text);
        const QColor writable = field->palette().color(QPalette::Base);
        box->setChecked(true);
        field->setValue(1.23456); // the line price written by the trade information
        EXPECT_NE(field->palette().color(QPalette::Base), writable);
        EXPECT_NE(text->palette().color(QPalette::Base), writable) << "the face the field shows";
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("9"));
        EXPECT_EQ(field->value(), 1.23456);
        field->selectAll();
        EXPECT_EQ(text->selectedText(), QStringLiteral("1.23456"));
        box->setChecked(false);
        EXPECT_EQ(field->palette().color(QPalette::Base), writable);
    }
}

TEST_F(PanelTest, UntickingAnEmptyLevelHidesTheLineWithoutRecomputingTheRatio)
{
    panelUi().ratioLabel->setText(QStringLiteral("unchanged"));
    panelUi().takeProfitFollowsLine->setChecked(true);
    panelUi().takeProfitFollowsLine->setChecked(false);
    EXPECT_EQ(receivedCommands(), QStringList({ "SetTP_Line,Show", "SetTP_Line,Hide" }));
    EXPECT_EQ(panelUi().ratioLabel->text(), QStringLiteral("unchanged"));
}

TEST_F(PanelTest, DoubleClickOnALevelLabelResetsTheLineOrClearsTheField)
{
    commands().toggleOrderMode();
    receivedCommands();
    for (const Level &level : levels) {
        SCOPED_TRACE(level.name);
        QCheckBox *box = panelUi().*level.box;
        QDoubleSpinBox *field = panelUi().*level.field;

        field->setValue(1.5);
        QTest::mouseDClick(panelUi().*level.label, Qt::LeftButton);
        EXPECT_EQ(field->value(), 0);

        box->setChecked(true);
        EXPECT_EQ(nextCommand(), lineCommand(level, "Show"));
        field->setValue(1.5);
        QTest::mouseDClick(panelUi().*level.label, Qt::LeftButton);
        EXPECT_EQ(field->value(), 1.5);
        EXPECT_EQ(nextCommand(), lineCommand(level, "Reset"));
        box->setChecked(false);
        EXPECT_EQ(nextCommand(), lineCommand(level, "Hide"));
    }
    // The unticked double-clicks sent nothing.
    EXPECT_EQ(receivedCommands(), QStringList());
}

TEST_F(PanelTest, ResetMenuNamesTheLabelUnderTheCursorAndRepeatsElsewhere)
{
    commands().toggleOrderMode();
    receivedCommands();
    auto openMenuOver = [](QWidget *widget) {
        QCursor::setPos(widget->mapToGlobal(widget->rect().center()));
        emit panelUi().levelMenu->aboutToShow();
    };
    for (const Level &level : levels) {
        SCOPED_TRACE(level.name);
        openMenuOver(panelUi().*level.label);
        EXPECT_EQ(panelUi().resetLevelAction->text(), QString::fromLatin1(level.resetItem));
        // The menu resets the line even with the box unticked, and leaves the field alone.
        (panelUi().*level.field)->setValue(2);
        panelUi().resetLevelAction->trigger();
        EXPECT_EQ(nextCommand(), lineCommand(level, "Reset"));
        EXPECT_EQ((panelUi().*level.field)->value(), 2);
    }
    // Over a field or a label with another caption the item keeps the last name.
    for (QWidget *elsewhere :
        { static_cast<QWidget *>(panelUi().stopLossSpin), static_cast<QWidget *>(panelUi().ratioTitle) }) {
        openMenuOver(elsewhere);
        EXPECT_EQ(panelUi().resetLevelAction->text(), QStringLiteral("Reset PD_Price"));
        panelUi().resetLevelAction->trigger();
        EXPECT_EQ(nextCommand(), QStringLiteral("SetPD_Line,Reset"));
    }
}

TEST_F(PanelTest, RatioDisplayFollowsTheLevels)
{
    struct Case
    {
        const char *name;
        bool pending;
        double current;
        double pd;
        double tp;
        double sl;
        const char *caption;
    };
    const Case cases[] = {
        { "market buy", false, 1.15, 0, 1.2, 1.1, "[BUY] 1.00:1" },
        { "market sell", false, 1.15, 0, 1.1, 1.2, "[SELL] 1.00:1" },
        { "market buy above tp", false, 1.25, 0, 1.2, 1.1, "[BUY] Error" },
        { "tp equals sl", false, 1.15, 0, 1.2, 1.2, "[BUY] Error" },
        { "no current price", false, 0, 0, 1.2, 1.1, "---" },
        { "no sl", false, 1.15, 0, 1.2, 0, "---" },
        { "pending buy stop", true, 1.15, 1.16, 1.2, 1.1, "[BUY][Stop] 0.67:1" },
        { "pending buy limit", true, 1.15, 1.14, 1.2, 1.1, "[BUY][Limit] 1.50:1" },
        { "pending sell limit", true, 1.15, 1.16, 1.1, 1.2, "[SELL][Limit] 1.50:1" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if ((session().orderMode() == OrderMode::Pending) != c.pending)
            commands().toggleOrderMode();
        for (QDoubleSpinBox *field : { panelUi().takeProfitSpin, panelUi().stopLossSpin, panelUi().pendingPriceSpin })
            field->setValue(0);
        session().setCurrentPrice(c.current);
        panelUi().pendingPriceSpin->setValue(c.pd);
        panelUi().takeProfitSpin->setValue(c.tp);
        panelUi().stopLossSpin->setValue(c.sl);
        EXPECT_EQ(panelUi().ratioLabel->text(), QString::fromLatin1(c.caption));
    }
}

TEST_F(PanelTest, RatioOfTheFieldsHasTheSignOfTheSide)
{
    panelUi().takeProfitSpin->setValue(1.2);
    panelUi().stopLossSpin->setValue(1.1);
    EXPECT_NEAR(
        RiskRewardRatio(1.15, session().level(protocol::Line::TP), session().level(protocol::Line::SL)), 1.0, 1e-9);
    EXPECT_EQ(
        RiskRewardRatio(1.25, session().level(protocol::Line::TP), session().level(protocol::Line::SL)), 99999999);
    panelUi().takeProfitSpin->setValue(1.1);
    panelUi().stopLossSpin->setValue(1.2);
    EXPECT_NEAR(
        RiskRewardRatio(1.15, session().level(protocol::Line::TP), session().level(protocol::Line::SL)), -1.0, 1e-9);
    EXPECT_EQ(
        RiskRewardRatio(1.05, session().level(protocol::Line::TP), session().level(protocol::Line::SL)), -99999999);
}
