// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

struct Bar
{
    std::int64_t time = 0; // seconds since 1970-01-01 UTC, start of the bar
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    std::int64_t volume = 0;
};

// One price update. `gap` marks a tick that did not move continuously from the previous
// one (the first tick of a bar): a level it jumped over is filled at the tick's price.
struct Tick
{
    std::int64_t time = 0;
    double bid = 0;
    bool gap = false;
};

struct CsvResult
{
    std::vector<Bar> bars;
    std::string error; // empty on success; otherwise names the line number
    int decimals = 0; // the most decimals a price of the file is written with
};

// The layouts of bar files, told apart by their first line that is not blank.
enum class CsvLayout
{
    TerminalExport, // "yyyy.mm.dd,hh:mm,open,high,low,close,volume"
    Header, // a first line naming the columns: Date,Time,Open,High,Low,Close[,Volume] or DateTime,...
    Semicolon, // "yyyymmdd hhmmss;open;high;low;close;volume", as free data sets come
};

CsvLayout detectCsvLayout(std::string_view firstLine);

// Reads bars in any of the layouts, found by themselves. Blank lines are skipped; any
// other line that does not fit stops loading with an error naming its number.
CsvResult loadCsvBars(std::istream &in);
CsvResult parseCsvBars(std::string_view text);

// A deterministic series of one-minute bars of a currency pair: a random walk whose
// volatility changes slowly, so quiet and busy stretches alternate. Same seed, same bars.
std::vector<Bar> generateBars(
    std::uint64_t seed, std::size_t count, double startPrice, int digits, std::int64_t startTime);

// Keeps the bars whose time lies in [from, to) (either bound 0 = open).
std::vector<Bar> selectRange(const std::vector<Bar> &bars, std::int64_t from, std::int64_t to);

// The four ticks of a bar, in this order: open, the extreme nearer to the open, the other
// extreme, close. Tick times are spread over the bar's period. The open tick is a gap.
void barTicks(const Bar &bar, std::int64_t period, Tick out[4]);

// The period of the series: the smallest step between consecutive bars, 60 s when unknown,
// a day at most.
std::int64_t barPeriod(const std::vector<Bar> &bars);
