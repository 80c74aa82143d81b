// SPDX-License-Identifier: MIT
#include "PanelFixture.h"

#include "gui/widgets/MessageDialog.h"
#include "gui/widgets/SpeedKnob.h"
#include "support/TestApp.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <memory>

using namespace TestApp;

namespace {
// Starts the application and one link peer for the whole test binary, and puts the shared windows
// back to a known state before each test. The environment owns the peer and keeps what the first
// show produced, since that happens once per run. Tests act on the windows, and the two reading
// helpers take the resulting commands from the peer. Reading consumes them, so each command is
// seen by one reader.
std::unique_ptr<LinkPeer> g_peer;
QStringList g_firstShowCommands;
QString g_ratioCaption;

// Registered before main runs, so every test binary of this folder gets it.
const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new PanelEnvironment);
} // namespace

void PanelEnvironment::SetUp()
{
    // The order matters: the windows must exist before their fields are filled, and the peer must
    // listen on the same id as the MT4 field before the panel's first show sends anything.
    TestApp::create();
    connectionUi().panelServerIdEdit->setText(QString::number(uniqueEndpointId(0)));
    connectionUi().mt4ServerIdEdit->setText(QString::number(uniqueEndpointId(1)));
    connectionUi().hookTimeIdEdit->setText(QString::number(uniqueEndpointId(2)));
    g_peer = std::make_unique<LinkPeer>(uniqueEndpointId(1));
    panel().show();
    // Both are kept now, because later resets change the fields and read the queue empty.
    g_ratioCaption = panelUi().ratioLabel->text();
    g_firstShowCommands = receivedCommands();
}

void PanelEnvironment::TearDown()
{
    // A test may have closed the panel already. Otherwise it is closed while the peer still
    // exists.
    if (TestApp::exists() && panel().isVisible())
        panel().close();
    g_peer.reset();
    TestApp::destroy();
}

LinkPeer &PanelEnvironment::peer()
{
    // Valid only between the environment's SetUp and TearDown.
    return *g_peer;
}
const QStringList &PanelEnvironment::firstShowCommands()
{
    return g_firstShowCommands;
}
const QString &PanelEnvironment::ratioCaptionAfterFirstShow()
{
    return g_ratioCaption;
}

QStringList receivedCommands()
{
    // Numbered, so a marker left over from an earlier call cannot be taken for this one.
    static int markers = 0;
    const QString marker = QStringLiteral("TestMarker,%1").arg(++markers);
    // An empty answer proves nothing unless the link was up and the marker went through it.
    if (!link().sendCommand(marker)) {
        ADD_FAILURE() << "the link is down: the marker command could not be sent";
        return {};
    }
    // Whatever was sent before the marker arrives before it, so no fixed waiting time is needed.
    const auto frames = g_peer->framesBefore(marker);
    if (!frames) {
        ADD_FAILURE() << "the marker command did not arrive";
        return {};
    }
    QStringList texts;
    for (const LinkPeer::Frame &frame : *frames) {
        // Only slot 0 carries the commands tests compare; frames for other slots are dropped.
        if (frame.slot == 0)
            texts << frame.text;
    }
    return texts;
}

std::optional<QString> nextCommand(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // Waits only for the time left, so skipped frames do not extend the limit: after 300 ms of
        // 1000, the next wait is at most 700.
        const auto frame = g_peer->next(int(timeoutMs - timer.elapsed()));
        if (frame && frame->slot == 0)
            return frame->text;
    }
    return std::nullopt;
}

void PanelTest::SetUp()
{
    ASSERT_TRUE(TestApp::exists());
    if (!panel().isVisible())
        panel().show();
    // There is only a toggle, so the mode is checked first.
    if (session().orderMode() != OrderMode::Market)
        commands().toggleOrderMode();
    panelUi().tabs->setCurrentIndex(1);
    // Cleared while the queue is still to be emptied, since unticking a line box can send a
    // command.
    for (QCheckBox *box :
        { panelUi().takeProfitFollowsLine, panelUi().stopLossFollowsLine, panelUi().pendingPriceFollowsLine,
            panelUi().marketGroup->box(GroupBox::AllBuy), panelUi().pendingGroup->box(GroupBox::AllBuyStop),
            panelUi().pendingGroup->box(GroupBox::AllSellLimit), panelUi().pendingGroup->box(GroupBox::AllBuyLimit),
            panelUi().pendingGroup->box(GroupBox::AllSellStop), panelUi().marketGroup->box(GroupBox::AllSell),
            panelUi().marketGroup->box(GroupBox::AllProfit), panelUi().marketGroup->box(GroupBox::AllLoss) })
        box->setChecked(false);
    session().setCurrentPrice(0);
    session().setPriceDigits(5);
    for (QDoubleSpinBox *field : { panelUi().takeProfitSpin, panelUi().stopLossSpin, panelUi().pendingPriceSpin }) {
        field->setDecimals(5);
        field->setValue(0);
    }
    panelUi().lotSpin->setValue(0.01);
    panelUi().speedKnob->setPosition(5);
    // Captures this fixture, so TearDown has to remove the handler before the object is destroyed.
    MessageDialog::setHandler([this](const QString &text) { messages << text; });
    // Last, to throw away the commands the resets above have caused.
    receivedCommands();
}

void PanelTest::TearDown()
{
    MessageDialog::setHandler({});
}
