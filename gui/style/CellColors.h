// SPDX-License-Identifier: MIT
#pragma once

#include "core/orders/CellTint.h"

#include <QColor>

class QModelIndex;

// Background colours of the order tables.
namespace CellColors {

// Alternating row colour: even rows in the light 3D colour, odd rows in the window colour.
QColor rowColour(int row);

// The colour for a tint, given the row colour: money green for a reached take profit, light red
// for a reached stop loss.
QColor tintColour(CellTint::Tint tint, const QColor &rowColour);

// The background of one cell of an order table model.
QColor background(const QModelIndex &index);

} // namespace CellColors
