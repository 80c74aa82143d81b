/*
 * Stateless free functions that leave their arguments unread, so calls can come in any order and
 * repeat without effect on each other: speedValue returns 0, and each of the others returns a
 * default-constructed QString.
 */
#include "link/Commands.h"

namespace Commands {
QString lotText(double)
{
    return {};
}
QString priceText(double, int)
{
    return {};
}
int speedValue(double, double)
{
    // No arithmetic is done on the two doubles, so equal, negative or NaN values all give the same
    // int.
    return 0;
}
QString marketOrder(Side, double, double, double, int)
{
    return {};
}
QString pendingOrder(PendingKind, double, double, double, double, int)
{
    return {};
}
QString lineShow(Line)
{
    return {};
}
QString lineHide(Line)
{
    return {};
}
QString lineReset(Line)
{
    return {};
}
QString resetTradePanel(int)
{
    return {};
}
QString speed(int)
{
    return {};
}
QString fetchTradeInfo()
{
    return {};
}
QString fetchOrderList()
{
    return {};
}
QString closeOrder(const QString &)
{
    return {};
}
QString modifyTP(const QString &, double, int)
{
    return {};
}
QString modifySL(const QString &, double, int)
{
    return {};
}
QString modifyBothTPSL(const QString &, double, double, int)
{
    return {};
}
QString groupOrder(bool, bool, bool, bool)
{
    return {};
}
QString groupOrderAll()
{
    return {};
}
QString groupPendingOrder(bool, bool, bool, bool)
{
    // The flags select nothing here: four false and four true give the same result as
    // groupPendingOrderAll.
    return {};
}
QString groupPendingOrderAll()
{
    return {};
}
} // namespace Commands
