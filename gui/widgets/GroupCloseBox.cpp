// SPDX-License-Identifier: MIT
#include "gui/widgets/GroupCloseBox.h"

#include "gui/style/Colors.h"
#include "gui/style/WidgetStyle.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Builds four check boxes and a close button for either market or pending orders, taking kinds,
// captions and hints from one of two tables. A toggled box writes to the session, and the
// session's change signal sets the box again, so widgets on one session stay in step. The close
// button reports through an event filter that emits closeReleased with the keyboard modifiers; the
// closing itself is left to the listener.
struct BoxDesign
{
    GroupBox kind;
    const char *caption;
    const char *hint;
};

// In reading order: two rows of two boxes.
constexpr BoxDesign MarketBoxes[] = {
    { GroupBox::AllBuy, "All Buy", "" },
    { GroupBox::AllSell, "All Sell", "" },
    { GroupBox::AllProfit, "All Profit", "" },
    { GroupBox::AllLoss, "All Loss", "" },
};
// SL here means sell limit, as the hint says, not stop loss. An entry's index fixes its place:
// index 2, All BL, starts the second row.
constexpr BoxDesign PendingBoxes[] = {
    { GroupBox::AllBuyStop, "All BS", "Close all buy stop orders" },
    { GroupBox::AllSellLimit, "All SL", "Close all sell limit  orders" },
    { GroupBox::AllBuyLimit, "All BL", "Close all buy limit orders" },
    { GroupBox::AllSellStop, "All SS", "Close all sell stop orders" },
};

constexpr std::uint32_t MarketPanelBgr = 0x9999FF;
constexpr QSize StackedPanelSize { 167, 64 };
// Starts 2 pixels beneath the 64-pixel panel and ends at 66 + 28 = 94, which leaves 2 pixels of
// the fixed height of 96.
constexpr QRect StackedButtonGeometry { 3, 66, 161, 28 };
constexpr QPoint StackedBoxPlaces[] = { { 8, 8 }, { 88, 8 }, { 8, 36 }, { 88, 36 } };

} // namespace

GroupCloseBox::GroupCloseBox(Group group, Placement placement, TradeSession &session, QWidget *parent)
    : QFrame(parent)
    , m_session(session)
{
    const bool market = group == Group::Market;
    setObjectName(market ? QStringLiteral("marketGroupClose") : QStringLiteral("pendingGroupClose"));
    m_boxPanel = new QFrame(this);
    m_boxPanel->setObjectName(QStringLiteral("boxPanel"));
    WidgetStyle::setBackground(m_boxPanel,
        market ? Colors::fixedColor(MarketPanelBgr) : Colors::design(Colors::SystemInactiveCaptionGradient));
    const auto &designs = market ? MarketBoxes : PendingBoxes;
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        const BoxDesign &design = designs[i];
        m_kinds[i] = design.kind;
        QCheckBox *box = WidgetStyle::makeGroupCloseBox(
            QString::fromLatin1(design.caption), QString::fromLatin1(design.hint), m_boxPanel);
        box->setChecked(session.groupBoxTicked(design.kind));
        connect(box, &QCheckBox::toggled, this,
            [this, kind = design.kind](bool ticked) { m_session.setGroupBoxTicked(kind, ticked); });
        m_boxes[i] = box;
    }
    connect(&session, &TradeSession::groupBoxChanged, this, [this](GroupBox kind, bool ticked) {
        if (QCheckBox *changed = box(kind))
            changed->setChecked(ticked);
    });

    m_closeButton
        = new QPushButton(market ? QStringLiteral("Close market orders") : QStringLiteral("Close pending orders"),
            placement == Placement::Stacked ? static_cast<QWidget *>(this) : m_boxPanel);
    m_closeButton->setObjectName(market ? QStringLiteral("closeMarketButton") : QStringLiteral("closePendingButton"));
    m_closeButton->setCursor(Qt::PointingHandCursor);
    // The group close is a trade command: a key never presses it, only the mouse.
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setAutoDefault(false);
    m_closeButton->setToolTip(market ? QStringLiteral("[Ctrl+Click] to Close all market orders")
                                     : QStringLiteral("[Ctrl+Click] to close all pending orders"));
    m_closeButton->installEventFilter(this);
    placement == Placement::Stacked ? placeStacked() : placeInside();
}

QCheckBox *GroupCloseBox::box(GroupBox which) const
{
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        if (m_kinds[i] == which)
            return m_boxes[i];
    }
    return nullptr;
}

void GroupCloseBox::placeStacked()
{
    m_boxPanel->setGeometry(QRect(QPoint(0, 0), StackedPanelSize));
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->move(StackedBoxPlaces[i]);
    m_closeButton->setGeometry(StackedButtonGeometry);
    setFixedSize(StackedPanelSize.width(), 96);
}

void GroupCloseBox::placeInside()
{
    auto *grid = new QGridLayout(m_boxPanel);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(2);
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        grid->addWidget(m_boxes[i], int(i / 2), int(i % 2));
    grid->addWidget(m_closeButton, 2, 0, 1, 2);
    auto *outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_boxPanel);
}

void GroupCloseBox::mousePressEvent(QMouseEvent *event)
{
    // A plain QWidget ignores a press, which then travels on to its parent; a press on the box
    // panel arrives here that way and stops.
    event->accept();
}

bool GroupCloseBox::eventFilter(QObject *watched, QEvent *event)
{
    // Qt keeps sending mouse events to the pressed button even after the pointer leaves it, so the
    // position test drops a release made elsewhere.
    if (watched == m_closeButton && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_closeButton->rect().contains(mouse->position().toPoint()))
            emit closeReleased(mouse->modifiers());
    }
    // The release is not swallowed: the button still gets it afterwards and ends its pressed
    // state.
    return QFrame::eventFilter(watched, event);
}
