// SPDX-License-Identifier: MIT
// Closing the panel, by "Exit" or by the close sign, takes its link endpoints down.
#include "PanelFixture.h"

#include "korvel_link.h"
#include "support/TestApp.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

using namespace TestApp;

namespace {

bool endpointRuns(int id)
{
    QProcess ping;
    ping.start(QStringLiteral(KORVEL_LINK_TOOL), { QStringLiteral("ping"), QString::number(id) });
    ping.waitForFinished(5000);
    return ping.exitStatus() == QProcess::NormalExit && ping.exitCode() == 0;
}

int panelServerId()
{
    return connectionUi().panelServerIdEdit->text().toInt();
}

// After a close the window may be shown again; its first show has run already,
// so the endpoints are brought back here to have something to take down.
void ensureLinkUp()
{
    if (!endpointRuns(panelServerId())) {
        ServerCreate(panelServerId());
        SetServerActive(1);
        CreateClient(connectionUi().mt4ServerIdEdit->text().toInt());
    }
    panel().show();
}

} // namespace

TEST_F(PanelTest, ExitClosesThePanelAndTakesItsServerDown)
{
    ensureLinkUp();
    ASSERT_TRUE(endpointRuns(panelServerId()));
    orderList().show();
    panelUi().exitAction->trigger();
    EXPECT_FALSE(panel().isVisible());
    EXPECT_FALSE(orderList().isVisible()); // no other window keeps the program alive
    EXPECT_FALSE(endpointRuns(panelServerId()));
}

TEST_F(PanelTest, CloseSignClosesThePanelAndTakesItsServerDown)
{
    ensureLinkUp();
    ASSERT_TRUE(endpointRuns(panelServerId()));
    QTest::mouseClick(panelUi().closeSign, Qt::LeftButton);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_FALSE(endpointRuns(panelServerId()));
}
