/*
 * Both checks ignore their arguments and return an empty optional, meaning no refusal.
 */
#include "panel/OrderChecks.h"

std::optional<QString> marketOrderRefusal(Commands::Side, double, double, double, int)
{
    return std::nullopt;
}
std::optional<QString> pendingOrderRefusal(Commands::PendingKind, double, double, double, double)
{
    return std::nullopt;
}
