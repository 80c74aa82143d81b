// SPDX-License-Identifier: MIT
#include "window/chart/DrawingStore.h"

namespace korvel::tester {

// Holds the drawings in a vector and emits changed() right after a write. An index is a position,
// so erasing 1 of three moves 2 down to 1.
void DrawingStore::setAll(std::vector<Drawings::Drawing> drawings)
{
    m_drawings = std::move(drawings);
    emit changed();
}

void DrawingStore::add(const Drawings::Drawing &drawing)
{
    m_drawings.push_back(drawing);
    emit changed();
}

void DrawingStore::replace(std::size_t index, const Drawings::Drawing &drawing)
{
    // An equal drawing is dropped silently, so a drag that changes nothing wakes no listener.
    if (index >= m_drawings.size() || m_drawings[index] == drawing)
        return;
    m_drawings[index] = drawing;
    emit changed();
}

void DrawingStore::erase(std::size_t index)
{
    if (index >= m_drawings.size())
        return;
    m_drawings.erase(m_drawings.begin() + std::ptrdiff_t(index));
    emit changed();
}

void DrawingStore::clear()
{
    if (m_drawings.empty())
        return;
    m_drawings.clear();
    emit changed();
}

} // namespace korvel::tester
