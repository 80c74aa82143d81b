// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;

namespace korvel::tester {

// The Results tab's figures, each a caption with its value right-aligned beside it, in
// groups of up to five. Where there is room the groups stand in two blocks side by side,
// else in one block, one group under the other, so no value is ever cut.
class FigureGrid : public QWidget
{
    Q_OBJECT

public:
    explicit FigureGrid(QWidget *parent = nullptr);

    // A figure of the given group (0 to 3) at the given row within it (0 to 4); its value
    // label, whose text the caller writes.
    QLabel *addFigure(const QString &name, int group, int row);

    // The width the figures need in two blocks and in one, with every text whole.
    int twoBlockWidth() const;
    int oneBlockWidth() const;
    void setTwoBlocks(bool two);
    bool twoBlocks() const { return m_twoBlocks; }

private:
    struct Figure
    {
        QLabel *caption;
        QLabel *value;
        int group;
        int row;
    };
    void place();
    // The width of one block holding the given groups, with that space between caption and value.
    int blockWidth(int firstGroup, int lastGroup, int spacing) const;

    QGridLayout *m_grid;
    std::vector<Figure> m_figures;
    bool m_twoBlocks = true;
};

} // namespace korvel::tester
