// SPDX-License-Identifier: MIT
// Every outgoing command text of the trade panel and the order list. No widget
// and no locale: numbers always use a point and no grouping.
#pragma once
#include <QString>
namespace Commands {
inline constexpr int CommandSlot = 0; // every command
inline constexpr int FetchSlot = 1; // the two fetch requests
enum class Side
{
    Buy,
    Sell
};
enum class PendingKind
{
    BuyStop,
    BuyLimit,
    SellLimit,
    SellStop
};
enum class Line
{
    TP,
    SL,
    PD
};
QString lotText(double lots); // "0.01", "1.50": 2 decimals, rounded
QString priceText(double price, int digits); // "1.23450" (digits 5), "1235" (digits 0)
int speedValue(double max, double position); // Round((max - position) * 5)
QString marketOrder(Side side, double lots, double tp, double sl, int digits); // "OP_Buy,0.01,1.23450,1.21500"
QString pendingOrder(PendingKind kind, double pd, double lots, double tp, double sl,
    int digits); // "OP_BuyLimit,1.22000,0.01,..."
QString lineShow(Line line); // "SetTP_Line,Show"
QString lineHide(Line line); // "SetTP_Line,Hide"
QString lineReset(Line line); // "SetTP_Line,Reset"
QString resetTradePanel(int speed); // "ResetTradePanel,10"
QString speed(int speed); // "Speed,10"
QString fetchTradeInfo(); // "Fetch_MT4_Data,TradeInfo"
QString fetchOrderList(); // "Fetch_MT4_Data,OrderList"
QString closeOrder(const QString &ticket); // "Close_Order,1001"
QString modifyTP(const QString &ticket, double tp, int digits); // "Modify_TP,012,1.23450"
QString modifySL(const QString &ticket, double sl, int digits);
QString modifyBothTPSL(const QString &ticket, double tp, double sl, int digits);
// Market group: the boxes "All Buy", "All Sell", "All Profit", "All Loss".
QString groupOrder(bool allBuy, bool allSell, bool allProfit, bool allLoss); // "Group_Order,AllBuy,none,AllProfit,none"
QString groupOrderAll(); // "Group_Order,AllBuy,AllSell,AllProfit,AllLoss"
// Pending group, by box: "All BS" -> place 1 "AllBS"; "All BL" -> place 2 "AllBL"; the box captioned
// "All SL" -> place 3 "AllSS"; the box captioned "All SS" -> place 4 "AllSL". The terminal agent reads
// places 3 and 4 this way round.
QString groupPendingOrder(bool allBuyStop, bool allBuyLimit, bool allSellLimitBox, bool allSellStopBox);
QString groupPendingOrderAll(); // "Group_Pending_Order,AllBS,AllBL,AllSS,AllSL"
} // namespace Commands
