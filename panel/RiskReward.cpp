/*
 * Returns fixed results, NoRatio and a dashed caption, whatever the arguments.
 */
#include "panel/RiskReward.h"

double RiskRewardRatio(double, double, double)
{
    return NoRatio;
}
QString riskRewardCaption(bool, double, double, double, double)
{
    return QStringLiteral("---");
}
