// SPDX-License-Identifier: MIT
#pragma once

#include "engine/Order.h"
#include "engine/Statistics.h"

#include <string>
#include <vector>

namespace korvel::tester {

// CSV texts for the exports: a header line, a point as decimal separator, no grouping.
namespace ReportCsv {

// One closed trade a line, in the order they closed.
std::string trades(const std::vector<ClosedOrder> &history, int digits);

// One figure a line: "figure,value"; figures that do not apply are left empty.
std::string report(const TradeStatistics &statistics);

} // namespace ReportCsv

} // namespace korvel::tester
