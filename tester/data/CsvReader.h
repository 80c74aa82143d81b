// SPDX-License-Identifier: MIT
#pragma once

#include "data/PriceSeries.h"
#include "data/TickSeries.h"

#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::tester {

// What a data file in text held: bars, or ticks with their own bid and ask.
struct CsvResult
{
    std::vector<Bar> bars; // a bar file's bars
    TickSeries ticks; // a tick file's ticks (no bars then)
    std::string error; // empty on success; otherwise names the line and what was expected there
    int decimals = 0; // the most decimals a price of the file is written with (see PriceDigits)
    std::string layout; // the layout read, in words, for the start-up line
};

// Reads bars or ticks in any of the layouts, found from the content: a header line naming
// the columns, or one of the layouts without a header. Blank lines are skipped; any other
// line that does not fit stops loading with an error naming its number. The stream is read
// a piece at a time; only the bars or ticks are kept.
CsvResult loadCsvBars(std::istream &in);
CsvResult parseCsvBars(std::string_view text);

} // namespace korvel::tester
