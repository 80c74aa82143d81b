// SPDX-License-Identifier: MIT
#pragma once

#include "window/chart/DrawingStore.h"

#include <QObject>
#include <QPointF>

#include <memory>
#include <optional>

namespace korvel::tester {

class ChartView;

// One chart's editing of the drawings in a store: the tool picked, the selection, and a
// drawing being placed, moved or reshaped. A picked tool draws the next drawing: a press
// places a horizontal line, a drag (or a click, then another) the two ends of the others;
// then the tool is put down. A press near a drawing selects it and drags it, a press on a
// handle of the selected one reshapes it.
class DrawingEditor : public QObject
{
    Q_OBJECT

public:
    explicit DrawingEditor(ChartView &view);

    // The store edited; another chart may edit it too. What this chart held of the old one
    // is let go.
    void setStore(std::shared_ptr<DrawingStore> store);
    const std::shared_ptr<DrawingStore> &store() const { return m_store; }
    const std::vector<Drawings::Drawing> &drawings() const { return m_store->all(); }

    std::optional<Drawings::Kind> tool() const { return m_tool; }
    // A half-placed drawing goes with the tool it was placed by.
    void pickTool(std::optional<Drawings::Kind> tool);
    void cancelTool();
    bool placing() const { return m_placing; }
    bool dragging() const { return m_dragging; }
    std::optional<std::size_t> selected() const { return m_selected; }
    void select(std::optional<std::size_t> index);

    void setAll(std::vector<Drawings::Drawing> drawings);
    void deleteSelected();
    void deleteAll();

    // Where a drawing's handles are, in the view's coordinates.
    std::vector<QPointF> handles(std::size_t index) const;
    std::optional<Drawings::Hit> hitAt(QPointF at) const;
    // A press with the tool: starts a drawing, or ends the one placed by two clicks.
    bool place(QPointF at);
    // A press on a drawing: selects it and grabs it, or lets go of the selection.
    bool grab(QPointF at);
    // The drag, or the second end of a drawing placed by two clicks following the mouse.
    void dragTo(QPointF at);
    void release(QPointF at);
    // What the header asks of the trader while a tool is picked.
    QString hint() const;

signals:
    // A drawing was added, moved, reshaped or deleted (once, when the mouse lets go).
    void drawingsChanged();
    // The tool was picked or put down, or the selection changed.
    void toolChanged();
    void selectionChanged();

private:
    void finishPlacing();
    void letGo();
    void storeChanged();

    ChartView &m_view;
    std::shared_ptr<DrawingStore> m_store;
    QMetaObject::Connection m_storeWatch;
    bool m_ownChange = false; // the store changes by this editor's hand
    std::optional<std::size_t> m_selected;
    std::optional<Drawings::Kind> m_tool;
    bool m_placing = false; // the newest drawing's second end follows the mouse
    bool m_dragging = false;
    std::optional<Drawings::Drawing> m_atGrab; // as it was at the press; none when new
    std::optional<Drawings::Handle> m_grabbedHandle; // none: the body is dragged
    QPointF m_grabAt;
};

} // namespace korvel::tester
