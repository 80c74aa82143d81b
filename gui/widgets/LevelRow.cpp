// SPDX-License-Identifier: MIT
#include "gui/widgets/LevelRow.h"

#include "core/session/TradeSession.h"
#include "core/terminal/TradeCommands.h"
#include "gui/style/WidgetStyle.h"
#include "gui/widgets/ClickableLabel.h"
#include "gui/widgets/PriceSpinBox.h"

#include <QCheckBox>
#include <QHBoxLayout>

using protocol::Line;

namespace {

// Builds a row of check box, caption and price field for one line and ties it to the session.
// Typed prices go straight to the session, while the box and a double click on the caption go to
// the trade commands. The session's signals come back to set the field, the box and the field's
// read-only state; those that name another line are ignored, so rows can share a session.
constexpr int LeftMargin = 8;
constexpr int RightMargin = 6;
constexpr int Spacing = 4;
constexpr int BoxSide = 18;
constexpr int CaptionWidth = 78;

struct RowText
{
    const char *name; // object names start with it
    QString caption;
    QString boxHint;
};

RowText rowText(Line line)
{
    switch (line) {
    case Line::TP:
        return { "takeProfit", QStringLiteral("TP Price"),
            QStringLiteral(
                "[Auto TP by H Line]\r\n- TP will automatically set by placing H line name TP_Line in MT4") };
    case Line::SL:
        return { "stopLoss", QStringLiteral("SL Price"),
            QStringLiteral(
                "[Auto SL by H Line]\r\n- SL will automatically set by placing H line name SL_Line in MT4") };
    case Line::PD: return { "pendingPrice", QStringLiteral("PD Price"), QString() };
    }
    // Reached only for a value outside the three cases; name is then null and gives an empty
    // object-name prefix.
    return {};
}

PriceSpinBox *makePriceField(QWidget *parent)
{
    auto *field = new PriceSpinBox(parent);
    field->setRange(0, TradeSession::MaximumLevel);
    field->setSingleStep(0.01);
    // Five decimals hold until priceDigitsChanged brings another count.
    field->setDecimals(5);
    field->setValue(0);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Keyboard tracking stays on: the value follows every keystroke, so an order
    // always carries the price the trader sees in the field.
    field->setKeyboardTracking(true);
    QPalette p = field->palette();
    p.setColor(QPalette::Text, Qt::blue);
    field->setPalette(p);
    return field;
}

} // namespace

LevelRow::LevelRow(Line line, TradeSession &session, TradeCommands &commands, QWidget *parent)
    : QWidget(parent)
    , m_line(line)
    , m_session(session)
    , m_commands(commands)
{
    setFixedHeight(Height);
    createParts();
    // Needs the widgets from createParts(), and comes after the field's starting value so that
    // this 0 is not sent to the session as a level.
    bindSession();
}

void LevelRow::createParts()
{
    const RowText text = rowText(m_line);
    const QString name = QString::fromLatin1(text.name);

    m_followsLine = new QCheckBox(this);
    m_followsLine->setObjectName(name + QStringLiteral("FollowsLine"));
    m_followsLine->setToolTip(text.boxHint);
    m_followsLine->setCursor(Qt::PointingHandCursor);
    m_followsLine->setFixedSize(BoxSide, BoxSide);

    m_caption = new ClickableLabel(text.caption, this);
    m_caption->setObjectName(name + QStringLiteral("Caption"));
    m_caption->setToolTip(QStringLiteral("[DbClick] to reset"));
    // Makes a context-menu press arrive as customContextMenuRequested, which bindSession()
    // forwards as menuRequested.
    m_caption->setContextMenuPolicy(Qt::CustomContextMenu);
    m_caption->setFixedSize(CaptionWidth, Height);
    WidgetStyle::setTextColor(m_caption, QColor(0xE0, 0xE0, 0xE0));

    m_field = makePriceField(this);
    m_field->setObjectName(name + QStringLiteral("Spin"));
    m_field->setFixedHeight(Height);
    m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(LeftMargin, 0, RightMargin, 0);
    row->setSpacing(Spacing);
    row->addWidget(m_followsLine, 0, Qt::AlignVCenter);
    row->addWidget(m_caption);
    // The only stretch in the row, so the field takes what is left: 8 + 18 + 4 + 78 + 4 + 6 = 118
    // pixels are fixed, and a row 280 wide gives it 162.
    row->addWidget(m_field, 1);
}

void LevelRow::bindSession()
{
    connect(m_field, &QDoubleSpinBox::valueChanged, &m_session,
        [this](double value) { m_session.setLevel(m_line, value); });
    connect(m_followsLine, &QCheckBox::toggled, &m_commands,
        [this](bool ticked) { m_commands.setFollowsLine(m_line, ticked); });
    connect(
        m_caption, &ClickableLabel::doubleClicked, &m_commands, [this] { m_commands.resetLineOrClearLevel(m_line); });
    connect(m_caption, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { emit menuRequested(m_caption->mapToGlobal(pos)); });

    connect(&m_session, &TradeSession::levelChanged, this, [this](Line line, double value) {
        if (line == m_line)
            m_field->showValue(value);
    });
    connect(&m_session, &TradeSession::followsLineChanged, this, [this](Line line, bool follows) {
        if (line != m_line)
            return;
        // Emits toggled when the state differs, so a change that began in the session also passes
        // through setFollowsLine(); an equal state emits nothing.
        m_followsLine->setChecked(follows);
        // While the level follows its line the user cannot type a price; levelChanged still
        // updates the field.
        m_field->setReadOnly(follows);
    });
    // Only a real change of the digits touches the field, and then it keeps its value.
    connect(&m_session, &TradeSession::priceDigitsChanged, this, [this](int digits) {
        // The precision goes first, because the field formats with the decimals in force: at two
        // digits 1.23456 is shown as 1.23.
        m_field->setDecimals(digits);
        m_field->showValue(m_session.level(m_line));
    });
}
