// SPDX-License-Identifier: MIT
#include "gui/widgets/ControllerPage.h"

#include "core/session/TradeSession.h"
#include "core/terminal/TradeCommands.h"
#include "gui/style/Colors.h"
#include "gui/style/WidgetStyle.h"
#include "gui/widgets/GroupCloseBox.h"
#include "gui/widgets/SpeedKnob.h"
#include "gui/widgets/SpeedKnobBinding.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>

namespace {

constexpr int Margin = 2;
constexpr QSize KnobFrameSize { 103, 96 };
constexpr QSize GroupPagesSize { 167, 96 };
// Inside the knob frame the caption lies over the knob's lower edge.
constexpr QRect KnobRect { 2, 0, 98, 96 };
constexpr QRect SpeedCaptionRect { 2, 78, 99, 16 };

} // namespace

ControllerPage::ControllerPage(TradeSession &session, TradeCommands &commands, QWidget *parent)
    : QFrame(parent)
    , m_session(session)
    , m_commands(commands)
{
    WidgetStyle::setBackground(this, Colors::fixedColor(Colors::PanelBody));
    createKnob();
    createGroups();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Margin, Margin, Margin, Margin);
    row->setSpacing(Margin);
    row->addWidget(m_knobFrame, 0, Qt::AlignTop);
    row->addWidget(m_groupPages, 0, Qt::AlignTop);
    row->addStretch(1);

    connect(&m_session, &TradeSession::orderModeChanged, this, &ControllerPage::showOrderMode);
}

void ControllerPage::createKnob()
{
    m_knobFrame = new QFrame(this);
    m_knobFrame->setObjectName(QStringLiteral("knobFrame"));
    m_knobFrame->setFixedSize(KnobFrameSize);
    m_knobFrame->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_knobFrame->setLineWidth(2);
    QPalette bevel = m_knobFrame->palette();
    bevel.setColor(QPalette::WindowText, Colors::design(Colors::SystemCaptionText));
    m_knobFrame->setPalette(bevel);

    m_knob = new SpeedKnob(m_knobFrame);
    m_knob->setObjectName(QStringLiteral("speedKnob"));
    m_knob->setGeometry(KnobRect);
    bindSpeedKnob(*m_knob, m_session, m_commands);

    m_speedCaption = new QLabel(QStringLiteral("Tester speed"), m_knobFrame);
    m_speedCaption->setObjectName(QStringLiteral("speedCaption"));
    QFont underlined = m_speedCaption->font();
    underlined.setUnderline(true);
    m_speedCaption->setFont(underlined);
    WidgetStyle::setTextColor(m_speedCaption, Colors::design(Colors::SystemWindow));
    m_speedCaption->setAlignment(Qt::AlignCenter);
    m_speedCaption->setGeometry(SpeedCaptionRect);
    m_speedCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ControllerPage::createGroups()
{
    m_groupPages = new QStackedWidget(this);
    m_groupPages->setFixedSize(GroupPagesSize);
    using Group = GroupCloseBox::Group;
    const auto stacked = GroupCloseBox::Placement::Stacked;
    m_marketGroup = new GroupCloseBox(Group::Market, stacked, m_session, m_groupPages);
    m_pendingGroup = new GroupCloseBox(Group::Pending, stacked, m_session, m_groupPages);
    m_groupPages->addWidget(m_marketGroup);
    m_groupPages->addWidget(m_pendingGroup);
    m_groupPages->setCurrentIndex(0);
    connect(m_marketGroup, &GroupCloseBox::closeReleased, &m_commands,
        [this](Qt::KeyboardModifiers modifiers) { m_commands.closeMarketGroup(modifiers & Qt::ControlModifier); });
    connect(m_pendingGroup, &GroupCloseBox::closeReleased, &m_commands,
        [this](Qt::KeyboardModifiers modifiers) { m_commands.closePendingGroup(modifiers & Qt::ControlModifier); });
}

void ControllerPage::showOrderMode()
{
    m_groupPages->setCurrentIndex(m_session.orderMode() == OrderMode::Pending ? 1 : 0);
}
