// SPDX-License-Identifier: MIT
#pragma once

#include "engine/drawings/Drawings.h"
#include "window/chart/DrawingStore.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace korvel::tester {

class ChartWidget;

// Keeps charts of one replay in step: one store of drawings (anchored in time and price, so
// each chart places them on its own candles) that every chart shows and any chart edits, and
// the crosshair's time of the chart under the mouse shown on the others.
class ChartSync : public QObject
{
    Q_OBJECT

public:
    explicit ChartSync(QObject *parent = nullptr);

    // The chart shows and edits the one store's drawings from now on; it leaves when it is
    // destroyed.
    void add(ChartWidget *chart);
    void remove(ChartWidget *chart);
    const std::vector<ChartWidget *> &charts() const { return m_charts; }

    const std::vector<Drawings::Drawing> &drawings() const { return m_store->all(); }
    // Drawings brought back (a resumed session): shown on every chart, no change reported.
    void setDrawings(std::vector<Drawings::Drawing> drawings);

signals:
    // A chart's drawings were edited (once, when the mouse lets go); every chart shows them.
    void drawingsChanged();

private:
    void shareCrosshair(ChartWidget *from, std::optional<std::int64_t> time);

    std::vector<ChartWidget *> m_charts;
    std::shared_ptr<DrawingStore> m_store = std::make_shared<DrawingStore>();
    const ChartWidget *m_crosshairFrom = nullptr; // whose crosshair the others show
};

} // namespace korvel::tester
