// SPDX-License-Identifier: MIT
#pragma once

#include <QTreeView>

// The report view of an order table. When the selected row is removed, no other row becomes
// selected in its place: a neighbouring order must not be picked for the user, since the order
// actions act on the selection.
class OrderTreeView : public QTreeView
{
    Q_OBJECT
public:
    using QTreeView::QTreeView;

protected:
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
};
