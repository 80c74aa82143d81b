// SPDX-License-Identifier: MIT
#include "window/FigureGrid.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace korvel::tester {

namespace {

constexpr int GroupRows = 5;
constexpr int Spacing = 18; // between two blocks, and between caption and value in two blocks
constexpr int NarrowSpacing = 12; // between caption and value in one block
constexpr int ValueMinimum = 90; // room for an account's figures before they grow

} // namespace

FigureGrid::FigureGrid(QWidget *parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(Spacing);
    m_grid->setVerticalSpacing(4);
    m_grid->setColumnStretch(4, 1);
}

QLabel *FigureGrid::addFigure(const QString &name, int group, int row)
{
    auto *caption = new QLabel(name + ':', this);
    caption->setProperty("row", row);
    caption->setProperty("column", group * 2);
    caption->setStyleSheet(QStringLiteral("color: palette(mid);"));
    auto *value = new QLabel(this);
    value->setProperty("row", row);
    value->setProperty("column", group * 2 + 1);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_figures.push_back({ caption, value, group, row });
    place();
    return value;
}

int FigureGrid::blockWidth(int firstGroup, int lastGroup, int spacing) const
{
    int caption = 0;
    int value = ValueMinimum;
    for (const Figure &f : m_figures) {
        if (f.group < firstGroup || f.group > lastGroup)
            continue;
        caption = std::max(caption, f.caption->sizeHint().width());
        value = std::max(value, f.value->sizeHint().width());
    }
    return caption + spacing + value;
}

int FigureGrid::twoBlockWidth() const
{
    return blockWidth(0, 1, Spacing) + Spacing + blockWidth(2, 3, Spacing);
}

int FigureGrid::oneBlockWidth() const
{
    return blockWidth(0, 3, NarrowSpacing);
}

void FigureGrid::setTwoBlocks(bool two)
{
    if (two == m_twoBlocks)
        return;
    m_twoBlocks = two;
    place();
}

// Two blocks: groups 0 and 1 one under the other at the left, 2 and 3 at the right, so the
// figures are ten rows high; one block: all four groups one under the other.
void FigureGrid::place()
{
    for (const Figure &f : m_figures) {
        m_grid->removeWidget(f.caption);
        m_grid->removeWidget(f.value);
    }
    for (const Figure &f : m_figures) {
        const int block = m_twoBlocks ? f.group / 2 : 0;
        const int row = f.row + GroupRows * (m_twoBlocks ? f.group % 2 : f.group);
        m_grid->addWidget(f.caption, row, 2 * block);
        m_grid->addWidget(f.value, row, 2 * block + 1);
    }
    m_grid->setHorizontalSpacing(m_twoBlocks ? Spacing : NarrowSpacing);
    m_grid->setColumnMinimumWidth(1, ValueMinimum);
    m_grid->setColumnMinimumWidth(3, m_twoBlocks ? ValueMinimum : 0);
}

} // namespace korvel::tester
