// SPDX-License-Identifier: MIT
#pragma once

#include "data/InputFile.h"
#include "data/PriceSeries.h"
#include "data/TickSeries.h"

#include <optional>
#include <string>
#include <vector>

namespace korvel::tester {

// A data file read whole, its layout found from its content: a bar or tick CSV, or the
// terminal's binary history file.
struct PriceData
{
    std::vector<Bar> bars; // for a tick file: its one-minute bars of the bids
    TickSeries ticks; // a tick file's ticks, each with its own bid and ask
    int digits = 0; // from the history file's header, else the most decimals of the prices
    std::optional<std::string> symbol; // from the history file's header
    double spread = 0; // the ticks' (or the history records') average spread in price units; 0 = unknown
    std::string layout; // what was read, in words
    std::string error; // empty on success; for a file of the wrong content, ends with the layouts read
    bool sinkGotAll = false; // the sink given to loadPriceData got every byte of the file
};

// Reads the regular file at `path`; a folder, a device, a FIFO or a socket is refused
// before anything is read. The digits of a tick file's bars are those of its prices.
// `sink` gets the file's bytes as they are read (to hash them in the same pass).
PriceData loadPriceData(const std::string &path, InputFile::Sink sink = {});

// The layouts the tester reads, each with an example, for --help and the error of a file
// that does not fit.
std::string knownLayoutsText();

} // namespace korvel::tester
