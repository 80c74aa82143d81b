// SPDX-License-Identifier: MIT
#include "data/DataFile.h"

#include "data/CsvReader.h"
#include "data/HstReader.h"
#include "data/InputFile.h"

#include <algorithm>
#include <cmath>

namespace korvel::tester {

namespace {

// Turns a price file of either kind into one PriceData. loadPriceData opens the file, looks at its
// first four bytes, rewinds, and hands the stream to the history reader or the text reader, whose
// result is moved into the common form. Failures travel in the error string. An error about the
// content, unlike one about reading, gets the list of known layouts added at the end.
PriceData fromHst(std::istream &in)
{
    Hst::Result read = Hst::read(in);
    PriceData data;
    data.error = std::move(read.error);
    data.bars = std::move(read.bars);
    data.digits = read.digits;
    // An empty name leaves the optional unset, so a caller can tell that the header gave no
    // symbol.
    if (!read.symbol.empty())
        data.symbol = read.symbol;
    // Points become price units: 15 points at 5 digits are 15 / 100000 = 0.00015.
    data.spread = read.averageSpreadPoints / std::pow(10.0, read.digits);
    data.layout = "the terminal's history file, version " + std::to_string(read.version);
    return data;
}

PriceData fromCsv(std::istream &in)
{
    CsvResult read = loadCsvBars(in);
    PriceData data;
    data.error = std::move(read.error);
    data.digits = std::clamp(read.decimals, 0, 8);
    data.layout = std::move(read.layout);
    if (!read.ticks.empty()) {
        // The bars and the spread are both computed from the ticks, so they must come before the
        // move below, which empties them out of `read`.
        data.bars = minuteBarsOfBids(read.ticks, data.digits);
        data.spread = averageSpread(read.ticks);
        data.ticks = std::move(read.ticks);
    } else {
        data.bars = std::move(read.bars);
    }
    return data;
}

} // namespace

PriceData loadPriceData(const std::string &path, InputFile::Sink sink)
{
    PriceData data;
    InputFile input(path, "a data file");
    if (!input.isOpen()) {
        data.error = input.error();
        return data;
    }
    input.setSink(std::move(sink));
    std::istream &file = input.stream();
    // The first bytes tell a history file from text; then the file is read from its start.
    char start[4] = {};
    file.read(start, sizeof start);
    const std::streamsize got = file.gcount();
    // A file shorter than four bytes sets the end and fail flags in the read above; without
    // clearing them the seek would fail and a tiny file would be reported as unreadable.
    file.clear();
    if (!file.seekg(0)) {
        data.error = "the file could not be read to its end";
        return data;
    }
    const bool binary = Hst::looksLikeHst(std::string_view(start, static_cast<std::size_t>(got)));
    data = binary ? fromHst(file) : fromCsv(file);
    input.finishSink();
    data.sinkGotAll = input.sinkGotAll();
    // The kind of error is told by its wording: one holding "could not be read" is a reading
    // failure, where a list of layouts would not help. Rewording such a message changes what is
    // appended here.
    if (!data.error.empty() && data.error.find("could not be read") == std::string::npos)
        data.error += "\nThe layouts the tester reads, found from the file's content:\n" + knownLayoutsText();
    return data;
}

std::string knownLayoutsText()
{
    // A raw string, so its line breaks and indents are printed exactly as they stand here, and
    // "<TAB>" appears as those five characters.
    return R"(  bars with a header line naming the columns (any case, commas, semicolons or tabs):
    the time as Time, Date and Time, DateTime, Gmt time, Local time or Open time,
    then Open, High, Low and Close (Volume or TickVol optional), as in
      Time<TAB>Open<TAB>High<TAB>Low<TAB>Close
      2007-09-04 04:00:00<TAB>1.36052<TAB>1.36256<TAB>1.35947<TAB>1.35985
    or <DATE>,<TIME>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<TICKVOL>
      20240115,09:00,1.08500,1.08530,1.08490,1.08520,120
  bars without a header line (the terminal's History Center, free data sets):
      2024.01.15,09:00,1.08500,1.08530,1.08490,1.08520,120
      20240115 090000;1.08500;1.08530;1.08490;1.08520;120
  ticks with a header line naming Bid and Ask, in either order:
      Local time,Ask,Bid,AskVolume,BidVolume
      04.09.2023 01:00:05.962 GMT+0300,4516.181,4515.664,0.0006,0.0006
  ticks without a header line (free data sets): time, bid, ask, volume:
      20230904 010005962,1.07226,1.07230,0
      20230904 010006114,1.07227,1.07230,0
  the terminal's binary history files (.hst, versions 401 and 400), with the symbol
    and the digits in their header
  Dates: yyyy.mm.dd, yyyy-mm-dd, yyyy/mm/dd, dd.mm.yyyy or yyyymmdd; times: hh:mm,
  hh:mm:ss, hh:mm:ss.fff, hhmm, hhmmss or hhmmssfff. A time with a zone (GMT+0300,
  UTC-05:00, Z) is turned into UTC; a time without one is kept as written.)";
}

} // namespace korvel::tester
