/*
 * Ignores the four values and returns an empty optional.
 */
#include "panel/PendingButtons.h"

std::optional<PendingButtonStates> pendingButtonStates(double, double, double, double)
{
    return std::nullopt;
}
