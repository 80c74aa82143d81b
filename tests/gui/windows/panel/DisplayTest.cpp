// SPDX-License-Identifier: MIT
// What the windows show at their design sizes: nothing cut or scrolled, whole times, buttons
// in their assigned colours.
#include "PanelFixture.h"

#include "support/TestApp.h"

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>

using namespace TestApp;

// Checks that the controls have enough room, by comparing widget geometry and text widths with the
// space available, and that a disabled button keeps its colours. The panel tests use the shared
// windows in the state the fixture leaves them, with tab 1 in front. The button test needs no
// fixture and paints a button of its own.
TEST_F(PanelTest, ControllerTabShowsTheKnobAndGroupPanelsWhole)
{
    QWidget *page = panelUi().tabs->widget(1);
    ASSERT_EQ(panelUi().tabs->currentWidget(), page);
    for (const bool pending : { false, true }) {
        SCOPED_TRACE(pending ? "pending" : "market");
        if (pending)
            commands().toggleOrderMode();
        GroupCloseBox *group = pending ? panelUi().pendingGroup : panelUi().marketGroup;
        for (QWidget *part :
            std::initializer_list<QWidget *> { panelUi().knobFrame, group->boxPanel(), group->closeButton() }) {
            // Parts may sit inside nested containers, so their position is mapped to the page
            // before the rectangles are compared.
            const QRect onPage(part->mapTo(page, QPoint(0, 0)), part->size());
            EXPECT_TRUE(page->rect().contains(onPage)) << part->metaObject()->className();
        }
    }
}

TEST_F(PanelTest, TradeInfoListNeedsNoSidewaysScrolling)
{
    // The fixture selects tab 1, so the list's tab has to be brought forward before its scroll bar
    // and viewport are measured.
    panelUi().tabs->setCurrentIndex(0);
    QTreeWidget *list = panelUi().tradeInfoList;
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    EXPECT_LE(list->header()->length(), list->viewport()->width());
    EXPECT_GE(list->columnWidth(1), list->fontMetrics().horizontalAdvance(QStringLiteral("10000.00")));
}

TEST_F(PanelTest, OrderTablesShowWholeTimes)
{
    const int whole = orderListUi().openedTable->fontMetrics().horizontalAdvance(QStringLiteral("2024.01.15 00:03:15"));
    // Strictly greater, because a section exactly as wide as the text leaves no room for cell
    // margins.
    EXPECT_GT(orderListUi().openedTable->header()->sectionSize(5), whole);
    EXPECT_GT(orderListUi().historyTable->header()->sectionSize(6), whole);
    EXPECT_GT(orderListUi().historyTable->header()->sectionSize(7), whole);
}

TEST(ColorButtonLook, DisabledButtonKeepsItsAssignedColours)
{
    ColorButton button(QStringLiteral("Buy Stop"));
    button.resize(94, 23);
    button.setColor(QColor(0xFF, 0x00, 0xFF));
    button.setFontColor(QColor(0x80, 0x80, 0x80));
    button.setEnabled(false);
    const QImage image = button.grab().toImage();
    // The pixel near the corner shows the painted background, away from the centred caption. The
    // caption's colour is read from the palette, since smoothed text has blended pixels.
    EXPECT_EQ(QColor(image.pixel(6, 6)), QColor(0xFF, 0x00, 0xFF));
    EXPECT_EQ(button.palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(0x80, 0x80, 0x80));
}
