// SPDX-License-Identifier: MIT
#pragma once

#include "data/PriceSeries.h"

#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::tester {

// The trading terminal's binary history files (.hst), little-endian and packed: a 148-byte
// header (version int32, copyright char[64], symbol char[12], period int32, digits int32,
// timesign int32, last_sync int32, 13 unused int32), then one record per bar. Version 401:
// 60 bytes (time int64, open, high, low, close double, tick volume int64, spread int32,
// real volume int64). Version 400: 44 bytes (time int32, open, low, high, close, volume
// double: low before high).
namespace Hst {

constexpr std::size_t headerSize = 148;
constexpr std::size_t recordSize401 = 60;
constexpr std::size_t recordSize400 = 44;

struct Result
{
    std::vector<Bar> bars;
    std::string error; // empty on success; otherwise names the record and what was expected
    int version = 0;
    std::string symbol; // from the header; may be empty
    int digits = 0; // from the header
    int periodMinutes = 0;
    double averageSpreadPoints = 0; // the mean of the records' spreads (401); 0 when none carry one
};

// Whether a file's first bytes are a history file's: the version 400 or 401.
bool looksLikeHst(std::string_view start);

// Reads the whole file, record by record; a short, damaged or hostile file gives an error
// naming the record, never more memory than its records take.
Result read(std::istream &in);

} // namespace Hst

} // namespace korvel::tester
