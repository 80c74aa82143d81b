// SPDX-License-Identifier: MIT
#pragma once

#include "core/orders/OrderSortProxy.h"
#include "core/orders/OrderTableModel.h"
#include "support/LinkPeer.h"

#include <gtest/gtest.h>

class QTreeView;

// The program's windows, created once per test process, with the client aimed at a link peer
// that records what the order list window sends.
class OrderListTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static LinkPeer &peer();
    // Texts that reached the peer since the last call, ended by a marker command sent now.
    static QStringList commandsBeforeMarker();

    // An opened-order row: ID, type, open price, TP, SL, open time, lots, P/L.
    static OrderRecord opened(const char *id, const char *type, const char *tp, const char *lots);
    // A history row: ID, type, open price, TP, SL, close price, open time, close time, lots, P/L.
    static OrderRecord history(const char *id, const char *type, const char *tp, const char *sl, const char *close);
    static void fillOpened(std::vector<OrderRecord> rows);
    // The IDs of a table's rows in the order the model gives them (a view's model: as shown).
    static QStringList captions(const QAbstractItemModel *model);

    static void showTableOf(QTreeView *view);
    static void clickHeader(QTreeView *view, int column);
    static void selectRow(QTreeView *view, int row);
};
