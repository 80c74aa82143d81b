// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

namespace korvel::tester {

// Where the chart pictures of a session's trades go: a folder beside the session file,
// one PNG at each trade's entry and one at its exit, and as many of the other chart windows.
namespace TradeShots {

// "/x/autosave-1.json" -> "/x/autosave-1-shots"; empty for an empty session path.
std::string folderFor(const std::string &sessionPath);
// "12-entry-2024-01-15-093000.png": the ticket, entry or exit, and the time of it (a ticket
// a rewind freed can be taken again by a later trade, at another time).
std::string fileName(std::int64_t ticket, bool entry, std::int64_t time);
// The picture of another chart window at the same moment, named by its chart ("H4"):
// "12-entry-2024-01-15-093000-H4.png".
std::string fileName(std::int64_t ticket, bool entry, std::int64_t time, const std::string &chart);

} // namespace TradeShots

} // namespace korvel::tester
