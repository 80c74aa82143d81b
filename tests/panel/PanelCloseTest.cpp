// Closing the panel, by "Exit" or by the close sign, takes its link endpoints down.
#include "PanelFixture.h"

#include "link/TForm2.h"
#include "link/lib/korvel_link.h"
#include "orderlist/TForm3.h"
#include "panel/TForm1.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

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
    return Form2->Edit1->text().toInt();
}

// After a close the window may be shown again; its first show has run already,
// so the endpoints are brought back here to have something to take down.
void ensureLinkUp()
{
    if (!endpointRuns(panelServerId())) {
        ServerCreate(panelServerId());
        SetServerActive(1);
        CreateClient(Form2->Edit2->text().toInt());
    }
    Form1->show();
}

} // namespace

TEST_F(PanelTest, ExitClosesThePanelAndTakesItsServerDown)
{
    ensureLinkUp();
    ASSERT_TRUE(endpointRuns(panelServerId()));
    Form3->show();
    Form1->MenuItem19->trigger();
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_FALSE(Form3->isVisible()); // no other window keeps the program alive
    EXPECT_FALSE(endpointRuns(panelServerId()));
}

TEST_F(PanelTest, CloseSignClosesThePanelAndTakesItsServerDown)
{
    ensureLinkUp();
    ASSERT_TRUE(endpointRuns(panelServerId()));
    QTest::mouseClick(Form1->Label11, Qt::LeftButton);
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_FALSE(endpointRuns(panelServerId()));
}
