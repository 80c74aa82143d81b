// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

// Where the chart pictures of a session's trades go: a folder beside the session file,
// one PNG at each trade's entry and one at its exit.
namespace TradeShots {

// "/x/autosave-1.json" -> "/x/autosave-1-shots"; empty for an empty session path.
std::string folderFor(const std::string &sessionPath);
// "12-entry-2024-01-15-093000.png": the ticket, entry or exit, and the time of it (a ticket
// a rewind freed can be taken again by a later trade, at another time).
std::string fileName(std::int64_t ticket, bool entry, std::int64_t time);

} // namespace TradeShots
