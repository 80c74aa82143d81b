// SPDX-License-Identifier: MIT
// Closing the panel, by "Exit" or by the close sign, takes its link endpoints down.
#include "PanelFixture.h"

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

// Each test closes the panel, which takes the link down. The next one brings the endpoints
// back first (the first show has run already), so its fixture starts with the link up.
void ensureLinkUp()
{
    if (!endpointRuns(panelServerId()))
        link().openEndpoints();
}

class PanelCloseTest : public PanelTest
{
protected:
    void SetUp() override
    {
        ensureLinkUp();
        PanelTest::SetUp();
    }
};

} // namespace

TEST_F(PanelCloseTest, ExitClosesThePanelAndTakesItsServerDown)
{
    ASSERT_TRUE(endpointRuns(panelServerId()));
    orderList().show();
    panelUi().exitAction->trigger();
    EXPECT_FALSE(panel().isVisible());
    EXPECT_FALSE(orderList().isVisible()); // no other window keeps the program alive
    EXPECT_FALSE(endpointRuns(panelServerId()));
}

TEST_F(PanelCloseTest, CloseSignClosesThePanelAndTakesItsServerDown)
{
    ASSERT_TRUE(endpointRuns(panelServerId()));
    QTest::mouseClick(panelUi().closeSign, Qt::LeftButton);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_FALSE(endpointRuns(panelServerId()));
}
