// SPDX-License-Identifier: MIT
#pragma once

#include "engine/drawings/Drawings.h"

#include <QObject>

#include <vector>

namespace korvel::tester {

// The trader's drawings, apart from any chart: charts that share a store show and edit the
// same drawings (each anchored in time and price, so at any timeframe).
class DrawingStore : public QObject
{
    Q_OBJECT

public:
    const std::vector<Drawings::Drawing> &all() const { return m_drawings; }
    std::size_t size() const { return m_drawings.size(); }
    const Drawings::Drawing &at(std::size_t index) const { return m_drawings[index]; }

    void setAll(std::vector<Drawings::Drawing> drawings);
    void add(const Drawings::Drawing &drawing);
    // Nothing when out of range.
    void replace(std::size_t index, const Drawings::Drawing &drawing);
    void erase(std::size_t index);
    void clear();

signals:
    // Any change, as it happens: a drag changes a drawing at every move.
    void changed();

private:
    std::vector<Drawings::Drawing> m_drawings;
};

} // namespace korvel::tester
