// SPDX-License-Identifier: MIT
#include "gui/widgets/PanelTitleBar.h"

#include "gui/style/WidgetStyle.h"
#include "gui/widgets/ClickableLabel.h"
#include "gui/widgets/GearSignLabel.h"

#include <QHBoxLayout>

namespace {

// Lays out a title and three signs in a bar of fixed height and turns the signs' mouse signals
// into requests for the window. The options sign has two ways in, a click and a context-menu
// press, which end in the same signal with a global position. The bar itself opens no menu and
// closes nothing.
constexpr int SideMargin = 8;
constexpr int SignSpacing = 10;
constexpr int TitleTop = 8; // the title sits a pixel above the centre line

} // namespace

PanelTitleBar::PanelTitleBar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("titleBar"));
    setFixedHeight(Height);

    m_title = new ClickableLabel(QStringLiteral("Korvel Vorero zevav evodo"), this);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = m_title->font();
    titleFont.setItalic(true);
    titleFont.setUnderline(true);
    m_title->setFont(titleFont);

    m_options = new GearSignLabel(this);
    m_options->setObjectName(QStringLiteral("optionsSign"));
    m_options->setToolTip(QStringLiteral("Options"));
    m_options->setContextMenuPolicy(Qt::CustomContextMenu);
    // A click reports the sign's lower left corner, (0, height), so a menu opened there hangs
    // beneath the sign.
    connect(m_options, &ClickableLabel::clicked, this,
        [this] { emit optionsRequested(m_options->mapToGlobal(QPoint(0, m_options->height()))); });
    // Here pos is the place of the press in the sign's own coordinates, hence the mapping. The
    // signal depends on the CustomContextMenu policy set above.
    connect(m_options, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { emit optionsRequested(m_options->mapToGlobal(pos)); });

    m_minimise = new ClickableLabel(QStringLiteral("—"), this);
    m_minimise->setObjectName(QStringLiteral("minimiseSign"));
    connect(m_minimise, &ClickableLabel::clicked, this, &PanelTitleBar::minimiseRequested);

    m_close = new ClickableLabel(QStringLiteral("×"), this);
    m_close->setObjectName(QStringLiteral("closeSign"));
    QFont closeFont = m_close->font();
    closeFont.setPointSize(closeFont.pointSize() + 6);
    m_close->setFont(closeFont);
    connect(m_close, &ClickableLabel::clicked, this, &PanelTitleBar::closeRequested);

    for (ClickableLabel *label : { m_title, m_options, m_minimise, m_close })
        WidgetStyle::setTextColor(label, Qt::white);
    // The title is left out, as a click on it triggers nothing here.
    for (ClickableLabel *sign : { m_options, m_minimise, m_close })
        sign->setCursor(Qt::PointingHandCursor);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(SideMargin, 0, SideMargin, 0);
    row->setSpacing(SignSpacing);
    auto *titleColumn = new QVBoxLayout;
    // The top margin together with AlignTop starts the title at 8 pixels whatever its font height,
    // while the signs are centred.
    titleColumn->setContentsMargins(0, TitleTop, 0, 0);
    titleColumn->addWidget(m_title, 0, Qt::AlignTop);
    row->addLayout(titleColumn);
    // Takes the spare width, which keeps the title at the left edge and the signs at the right.
    row->addStretch(1);
    for (ClickableLabel *sign : { m_options, m_minimise, m_close })
        row->addWidget(sign, 0, Qt::AlignVCenter);
}
