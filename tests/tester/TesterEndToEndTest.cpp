// SPDX-License-Identifier: MIT
// The real panel against the real tester process, headless: a BUY appears in the
// opened-orders table, and closing it moves it to the history with its P/L.
#include "core/orders/OrderSortProxy.h"
#include "core/orders/OrderTableModel.h"
#include "gui/orders/OrderCellText.h"
#include "gui/widgets/ColorButton.h"
#include "gui/widgets/MessageDialog.h"
#include "support/LinkPeer.h"
#include "support/TestApp.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>

using namespace TestApp;

namespace {

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        pumpEvents(20);
    }
    return true;
}

class TesterEndToEnd : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { TestApp::create(); }
    static void TearDownTestSuite() { TestApp::destroy(); }

    void SetUp() override
    {
        MessageDialog::setHandler([this](const QString &text) { dialogs << text; });
        // The tester's autosave and journal stay in a private folder, never in the user's own.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KORVEL_TESTER_AUTOSAVE", autosaveFolder.filePath("autosave.json"));
        tester.setProcessEnvironment(environment);
    }

    void TearDown() override
    {
        MessageDialog::setHandler({});
        if (tester.state() != QProcess::NotRunning) {
            tester.write("quit\n");
            if (!tester.waitForFinished(5000))
                tester.kill();
            tester.waitForFinished(2000);
        }
    }

    // Waits until the tester has written a line containing the text.
    bool testerSaid(const QString &text, int timeoutMs)
    {
        return waitFor(
            [&] {
                journal += QString::fromUtf8(tester.readAllStandardOutput());
                return journal.contains(text);
            },
            timeoutMs);
    }

    // Starts the tester on fresh IDs and links the panel to it; the replay runs.
    void startLinked(const QStringList &extra = {})
    {
        const int panelId = uniqueEndpointId(0);
        const int testerId = uniqueEndpointId(1);
        connectionUi().panelServerIdEdit->setText(QString::number(panelId));
        connectionUi().mt4ServerIdEdit->setText(QString::number(testerId));
        connectionUi().hookTimeIdEdit->setText(QString::number(uniqueEndpointId(2)));
        tester.setProgram(KORVEL_TESTER);
        tester.setArguments(
            QStringList { "--headless", "--id", QString::number(testerId), "--panel-id", QString::number(panelId) }
            + extra);
        tester.setProcessChannelMode(QProcess::SeparateChannels);
        tester.start();
        ASSERT_TRUE(tester.waitForStarted(5000));
        ASSERT_TRUE(testerSaid("waiting for the panel", 5000)) << journal.toStdString();
        panel().show(); // the first show starts the link
        ASSERT_TRUE(testerSaid("Replay started", 10000)) << journal.toStdString();
        ASSERT_TRUE(waitFor([] { return session().currentPrice() > 0; }, 10000))
            << "no trade information reached the panel";
    }

    QTemporaryDir autosaveFolder;
    QProcess tester;
    QString journal;
    QStringList dialogs;
};

// A ticked line's price reaches the panel's field with the tester's answer to the line
// command itself: with the panel's fetches stopped, nothing else could bring it.
TEST_F(TesterEndToEnd, TickedLinePriceReachesThePanelWithoutAFetch)
{
    startLinked();
    tester.write("pause\n");
    ASSERT_TRUE(testerSaid("paused", 5000));
    link().fetchTimer()->stop();
    struct FetchAgain
    {
        ~FetchAgain() { link().fetchTimer()->start(); }
    } fetchAgain; // also when an assertion ends the test early
    QCheckBox *box = panelUi().stopLossFollowsLine;
    QDoubleSpinBox *field = panelUi().stopLossSpin;
    qint64 worstMs = 0;
    for (int round = 0; round < 10; ++round) {
        box->setChecked(false);
        field->setValue(0);
        QElapsedTimer clock;
        clock.start();
        box->setChecked(true); // sends "SetSL_Line,Show"
        while (field->value() == 0 && clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            // The tester's start message, read by the panel after the first trade
            // information, unticks the boxes: tick again and time afresh.
            if (!box->isChecked()) {
                box->setChecked(true);
                clock.restart();
            }
        }
        testerSaid(QStringLiteral("\n"), 0);
        ASSERT_GT(field->value(), 0) << "round " << round << ": the line's price did not reach the field (box "
                                     << (box->isChecked() ? "ticked" : "not ticked") << ")\n"
                                     << journal.toStdString();
        worstMs = std::max(worstMs, clock.elapsed());
    }
    // The panel reads its slots on its 100 ms hook tick, so that is the expected bound.
    std::cout << "worst delay from a line command to the panel's field: " << worstMs << " ms" << std::endl;
}

// The lines are the trader's tools, not history: after a rewind to a bar before they were
// ticked, the panel's fields still show their prices and the next BUY carries them.
TEST_F(TesterEndToEnd, RewindKeepsTheLinesAndTheNextBuyCarriesTheirPrices)
{
    startLinked();
    tester.write("pause\nbar\nbar\nbar\n"); // three bars closed before the lines are ticked
    ASSERT_TRUE(testerSaid("paused", 5000));
    struct Row
    {
        QCheckBox *box;
        QDoubleSpinBox *field;
    } rows[] = { { panelUi().takeProfitFollowsLine, panelUi().takeProfitSpin },
        { panelUi().stopLossFollowsLine, panelUi().stopLossSpin } };
    for (const Row &row : rows) {
        row.box->setChecked(true); // sends "SetTP_Line,Show" / "SetSL_Line,Show"
        // The tester's start message, read after the first trade information, unticks the
        // boxes: tick again until the line's price is in the field.
        ASSERT_TRUE(waitFor(
            [&] {
                if (!row.box->isChecked())
                    row.box->setChecked(true);
                return row.field->value() > 0;
            },
            10000))
            << journal.toStdString();
    }
    tester.write("bar\nbar\nrewind 2024.01.15 00:01\nstatus\n");
    ASSERT_TRUE(testerSaid("rewound to the close of the bar of 2024.01.15 00:01:00", 5000)) << journal.toStdString();
    ASSERT_TRUE(testerSaid("lines kept at their prices", 5000)) << journal.toStdString();
    ASSERT_TRUE(testerSaid(" open 0 ", 5000)) << journal.toStdString();
    // The rewound quote reaches the panel with a trade information sent after the rewind.
    const qsizetype status = journal.indexOf(QStringLiteral("2024.01.15 00:01:59  bid "));
    ASSERT_GE(status, 0) << journal.toStdString();
    const double rewoundBid = journal.mid(status + 25, 7).toDouble();
    ASSERT_TRUE(waitFor([&] { return session().currentPrice() == rewoundBid; }, 10000)) << rewoundBid;
    const QString tp = panelUi().takeProfitSpin->text();
    const QString sl = panelUi().stopLossSpin->text();
    EXPECT_TRUE(panelUi().takeProfitFollowsLine->isChecked() && panelUi().stopLossFollowsLine->isChecked());
    ASSERT_NE(panelUi().takeProfitSpin->value(), 0) << journal.toStdString();
    ASSERT_NE(panelUi().stopLossSpin->value(), 0) << journal.toStdString();

    panelUi().lotSpin->setValue(0.10);
    panelUi().buyButton->click();
    ASSERT_TRUE(testerSaid("order #1 Buy", 10000)) << journal.toStdString() << dialogs.join('|').toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral(" tp %1 sl %2").arg(tp, sl))) << journal.toStdString();
}

TEST_F(TesterEndToEnd, BuyAppearsInOpenedOrdersAndClosesIntoHistory)
{
    const int panelId = uniqueEndpointId(0);
    const int testerId = uniqueEndpointId(1);
    const int hookId = uniqueEndpointId(2);
    connectionUi().panelServerIdEdit->setText(QString::number(panelId));
    connectionUi().mt4ServerIdEdit->setText(QString::number(testerId));
    connectionUi().hookTimeIdEdit->setText(QString::number(hookId));

    tester.setProgram(KORVEL_TESTER);
    tester.setArguments({ "--headless", "--id", QString::number(testerId), "--panel-id", QString::number(panelId) });
    tester.setProcessChannelMode(QProcess::SeparateChannels);
    tester.start();
    ASSERT_TRUE(tester.waitForStarted(5000));
    ASSERT_TRUE(testerSaid("waiting for the panel", 5000)) << journal.toStdString();

    panel().show(); // the first show starts the link
    ASSERT_TRUE(testerSaid("Replay started", 10000)) << journal.toStdString();
    ASSERT_TRUE(waitFor([] { return session().currentPrice() > 0; }, 10000))
        << "no trade information reached the panel";

    // Freeze the market so the only cost of the round trip is the spread.
    tester.write("pause\n");
    ASSERT_TRUE(testerSaid("paused", 5000));
    panelUi().lotSpin->setValue(0.10);
    panelUi().buyButton->click();

    OrderTableModel *opened = session().openedOrders();
    ASSERT_TRUE(waitFor([&] { return opened->count() == 1 && opened->row(0).ticket == "001"; }, 10000))
        << journal.toStdString() << dialogs.join('|').toStdString();
    const OrderRecord buy = opened->row(0);
    EXPECT_EQ(buy.type, "Buy");
    EXPECT_EQ(OrderCellText::number(buy.lots), "0.10");
    EXPECT_EQ(OrderCellText::number(buy.profit), "-1.00"); // 10 points of spread on 0.1 lot

    orderListUi().openedTable->selectionModel()->select(
        orderListUi().openedSorted->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(waitFor([] { return orderListUi().closeOrderAction->isEnabled(); }, 5000));
    orderListUi().closeOrderAction->trigger();

    OrderTableModel *history = session().historyOrders();
    ASSERT_TRUE(waitFor([&] { return opened->count() == 0 && history->count() == 1; }, 10000)) << journal.toStdString();
    const OrderRecord closed = history->row(0);
    EXPECT_EQ(closed.ticket, "001");
    EXPECT_EQ(closed.type, "Buy");
    EXPECT_EQ(closed.openPrice, buy.openPrice);
    EXPECT_EQ(OrderCellText::number(closed.profit), "-1.00");
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join('|').toStdString();
}

// A tester resumed from a saved session announces its start, which puts the panel's knob at
// its start position without sending a speed: the tester plays at that position too, not at
// the speed its saved log last set.
TEST_F(TesterEndToEnd, AResumedTesterPlaysAtTheSpeedThePanelsKnobShows)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KORVEL_TESTER_AUTOSAVE", folder.filePath("autosave.json")); // never the user's own
    tester.setProcessEnvironment(environment);
    startLinked();
    commands().setSpeedFromKnob(4);
    commands().sendSpeed(); // Speed,15
    ASSERT_TRUE(testerSaid("speed 4", 5000)) << journal.toStdString();
    const QString saved = folder.filePath("session.json");
    tester.write(("save " + saved + "\n").toUtf8());
    ASSERT_TRUE(testerSaid("session saved to", 5000)) << journal.toStdString();
    tester.write("quit\n");
    ASSERT_TRUE(tester.waitForFinished(5000));

    journal.clear();
    tester.setArguments(tester.arguments() + QStringList { "--resume", saved });
    tester.start();
    ASSERT_TRUE(tester.waitForStarted(5000));
    ASSERT_TRUE(testerSaid("Replay started", 10000)) << journal.toStdString();
    ASSERT_TRUE(waitFor([] { return session().speedPosition() == 5; }, 5000))
        << "the knob stands at " << session().speedPosition();
    tester.write("status\n");
    ASSERT_TRUE(testerSaid("  speed ", 5000)) << journal.toStdString();
    const QString status = journal.mid(journal.lastIndexOf("  speed "));
    EXPECT_TRUE(status.startsWith("  speed 5")) << journal.toStdString();
}

} // namespace
