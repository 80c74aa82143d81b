/*
 * Rounds in the current floating-point mode, by default ties to even.
 */
#include "panel/KnobRules.h"

#include <cmath>

double roundHalfToEven(double value)
{
    return std::nearbyint(value);
}
