// SPDX-License-Identifier: MIT
#pragma once

#include "gui/widgets/ClickableLabel.h"

// The options sign of the title bar. Its caption is the gear character; where no
// installed font has that character, it paints a gear of its own instead of the
// empty box a missing glyph would show.
class GearSignLabel : public ClickableLabel
{
    Q_OBJECT
public:
    explicit GearSignLabel(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool fontsHaveGlyph() const;

    mutable int m_glyphKnown = -1; // -1 not yet looked up, 0 missing, 1 present
};
