/*
 * Creates the application's windows once per test binary and puts a LinkPeer at the other end of
 * the panel's link to collect the commands it sends. The environment records what the first show
 * produces, since that happens only once. Each test then starts from the same reset panel and
 * reads commands from the shared peer through the two waiting functions, which take frames off it,
 * so a command read once is gone for later checks.
 */
#include "PanelFixture.h"

#include "link/TForm2.h"
#include "orderlist/TForm3.h"
#include "panel/TForm1.h"
#include "panel/TuEKnob.h"
#include "shell/AppWindows.h"
#include "gui/widgets/MessageDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <memory>

namespace {
std::unique_ptr<LinkPeer> g_peer;
QStringList g_firstShowCommands;
QString g_ratioCaption;

// Registered before main runs, so every test binary of this folder gets it.
const auto *const g_environment = ::testing::AddGlobalTestEnvironment(new PanelEnvironment);
} // namespace

// The ids must be in the fields and the peer must exist before the panel is shown, because the
// first show already sends commands.
void PanelEnvironment::SetUp()
{
    CreateAppWindows();
    Form2->Edit1->setText(QString::number(uniqueEndpointId(0)));
    Form2->Edit2->setText(QString::number(uniqueEndpointId(1)));
    Form2->Edit3->setText(QString::number(uniqueEndpointId(2)));
    g_peer = std::make_unique<LinkPeer>(uniqueEndpointId(1));
    Form1->show();
    g_ratioCaption = Form1->Label5->text();
    g_firstShowCommands = receivedCommands(800);
}

void PanelEnvironment::TearDown()
{
    if (Form1 && Form1->isVisible())
        Form1->close();
    g_peer.reset();
    DestroyAppWindows();
}

LinkPeer &PanelEnvironment::peer()
{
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

// Runs for the full time even when commands arrive, which makes an empty result proof of silence.
// Frames on slots other than 0 are dropped.
QStringList receivedCommands(int waitMs)
{
    QStringList texts;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < waitMs) {
        const auto frame = g_peer->next(int(waitMs - timer.elapsed()));
        if (frame && frame->slot == 0)
            texts << frame->text;
    }
    return texts;
}

// Returns at the first slot 0 frame; nullopt after the timeout compares unequal to any expected
// text.
std::optional<QString> nextCommand(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        const auto frame = g_peer->next(int(timeoutMs - timer.elapsed()));
        if (frame && frame->slot == 0)
            return frame->text;
    }
    return std::nullopt;
}

void PanelTest::SetUp()
{
    ASSERT_NE(Form1, nullptr);
    if (!Form1->isVisible())
        Form1->show();
    // MenuItem7Click flips the mode, so it may run only when the mode is not Market.
    if (Form1->MenuItem7->text() != QLatin1String("Market"))
        Form1->MenuItem7Click();
    Form1->PageControl1->setCurrentIndex(1);
    for (QCheckBox *box :
        { Form1->CheckBox1, Form1->CheckBox2, Form1->CheckBox3, Form1->CheckBox4, Form1->CheckBox5, Form1->CheckBox6,
            Form1->CheckBox7, Form1->CheckBox8, Form1->CheckBox9, Form1->CheckBox10, Form1->CheckBox11 })
        box->setChecked(false);
    Form1->CurrentPrice = 0;
    Form1->PriceDigits = 5;
    for (QDoubleSpinBox *field : { Form1->FloatSpinEdit2, Form1->FloatSpinEdit3, Form1->FloatSpinEdit4 }) {
        field->setDecimals(5);
        field->setValue(0);
    }
    Form1->FloatSpinEdit1->setValue(0.01);
    Form1->uEKnob1->setPosition(5);
    MessageDialog::setHandler([this](const QString &text) { messages << text; });
    // Comes last because the resets above can send commands themselves.
    receivedCommands(150);
}

void PanelTest::TearDown()
{
    // The handler holds a pointer to this fixture, so it must go before the fixture does.
    MessageDialog::setHandler({});
}
