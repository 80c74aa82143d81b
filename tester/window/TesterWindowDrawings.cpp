// SPDX-License-Identifier: MIT
// The drawing tools of a window with a chart: the Draw menu and the tool strip beside it.
#include "window/ChartWidget.h"
#include "window/DrawingTools.h"
#include "window/TesterWindow.h"

#include <QActionGroup>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>

namespace korvel::tester {

namespace {

// A small line icon of a tool, in the window's text colour.
QIcon toolIcon(Drawings::Kind kind, const QColor &ink)
{
    constexpr int size = 20;
    // 40 by 40 device pixels at a ratio of 2 give a 20 by 20 drawing area, so the coordinates
    // below run from 0 to 20. The ratio is set before the painter opens, as the painter takes its
    // scale from the pixmap at that point.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
    // The brush goes back to none after each dot, so shapes drawn later stay outlines.
    const auto dot = [&](QPointF at) {
        painter.setBrush(ink);
        painter.drawEllipse(at, 1.8, 1.8);
        painter.setBrush(Qt::NoBrush);
    };
    switch (kind) {
    case Drawings::Kind::HorizontalLine:
        painter.drawLine(QPointF(2, 10), QPointF(18, 10));
        dot(QPointF(10, 10));
        break;
    case Drawings::Kind::TrendLine:
        painter.drawLine(QPointF(4, 16), QPointF(16, 4));
        dot(QPointF(4, 16));
        dot(QPointF(16, 4));
        break;
    case Drawings::Kind::Rectangle: painter.drawRect(QRectF(3.5, 5.5, 13, 9)); break;
    case Drawings::Kind::Fibonacci:
        for (const double y : { 3.5, 7.5, 10.5, 16.5 })
            painter.drawLine(QPointF(3, y), QPointF(17, y));
        break;
    }
    painter.end();
    return QIcon(pixmap);
}

} // namespace

// Menu and strip share the same actions, so a tool's check mark and shortcut exist once. The chart
// holds the chosen tool: a click sets it there, and the chart's signal sets the check marks.
void addDrawingTools(QMainWindow *window, ChartWidget *chart)
{
    QMenu *menu = window->menuBar()->addMenu(QObject::tr("&Draw"));
    auto *strip = new QToolBar(QObject::tr("Drawing tools"), window);
    strip->setMovable(false);
    strip->setIconSize(QSize(20, 20));
    window->addToolBar(Qt::LeftToolBarArea, strip);

    // A key must not be taken by another shortcut of the same window, or Qt reports it as
    // ambiguous and triggers neither. In the tester window R belongs to Rewind; Rectangle has B.
    const struct
    {
        Drawings::Kind kind;
        const char *title;
        const char *key;
    } tools[] = {
        { Drawings::Kind::HorizontalLine, QT_TR_NOOP("&Horizontal line"), "H" },
        { Drawings::Kind::TrendLine, QT_TR_NOOP("&Trend line"), "T" },
        { Drawings::Kind::Rectangle, QT_TR_NOOP("&Rectangle"), "B" },
        { Drawings::Kind::Fibonacci, QT_TR_NOOP("&Fibonacci retracement"), "F" },
    };
    const QColor ink = window->palette().color(QPalette::WindowText);
    auto *group = new QActionGroup(window);
    // At most one tool is checked, and clicking the checked one unchecks it. That click reaches
    // the handler below as false and clears the chart's tool.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const auto &tool : tools) {
        auto *action = new QAction(toolIcon(tool.kind, ink), QObject::tr(tool.title), group);
        action->setCheckable(true);
        action->setShortcut(QKeySequence(QString::fromLatin1(tool.key)));
        // The menu's mnemonic mark is stripped from a copy of the text: "&Trend line" with T reads
        // "Trend line (T): drag on the chart; Esc cancels".
        action->setToolTip(QObject::tr("%1 (%2): drag on the chart; Esc cancels")
                               .arg(action->text().remove(QLatin1Char('&')), QString::fromLatin1(tool.key)));
        action->setData(static_cast<int>(tool.kind));
        menu->addAction(action);
        strip->addAction(action);
        // Connected to triggered, not toggled: setChecked() in the handler below emits only
        // toggled, so following the chart never sets its tool again.
        QObject::connect(action, &QAction::triggered, chart, [chart, kind = tool.kind](bool checked) {
            chart->setDrawingTool(checked ? std::optional(kind) : std::nullopt);
        });
    }
    // With no tool on the chart the empty optional equals no kind, so every action is unchecked.
    QObject::connect(chart, &ChartWidget::drawingToolChanged, group, [chart, group] {
        for (QAction *action : group->actions())
            action->setChecked(chart->drawingTool() == static_cast<Drawings::Kind>(action->data().toInt()));
    });

    menu->addSeparator();
    // Delete acts on the chart (it has the focus once a drawing is clicked); the menu names it.
    QAction *deleteOne = menu->addAction(QObject::tr("&Delete drawing") + QStringLiteral("\t") + QObject::tr("Del"),
        chart, &ChartWidget::deleteSelectedDrawing);
    QAction *deleteAll = menu->addAction(QObject::tr("Delete &all drawings"), chart, &ChartWidget::deleteAllDrawings);
    // The menu is looked at when it opens: drawings edited on another chart count too.
    const auto enable = [chart, deleteOne, deleteAll] {
        deleteOne->setEnabled(chart->selectedDrawing().has_value());
        deleteAll->setEnabled(!chart->drawings().empty());
    };
    enable();
    QObject::connect(menu, &QMenu::aboutToShow, chart, enable);
    // The menu is the context here because it owns the two actions the lambda holds; the
    // connection ends with it.
    QObject::connect(chart, &ChartWidget::drawingSelectionChanged, menu, enable);
    QObject::connect(chart, &ChartWidget::drawingsChanged, menu, enable);
}

void TesterWindow::buildDrawingControls()
{
    addDrawingTools(this, m_chart);
}

} // namespace korvel::tester
