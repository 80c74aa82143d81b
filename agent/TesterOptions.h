#pragma once

#include "TesterEngine.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct TesterOptions
{
    int ownId = 100;
    int panelId = 200;
    std::string dataFile; // empty: the built-in generated series
    SymbolSpec symbol;
    AccountSettings account;
    std::int64_t from = 0; // epoch seconds, 0 = from the start of the data
    std::int64_t to = 0; // epoch seconds (exclusive), 0 = to the end of the data
    std::uint64_t seed = 20240115;
    int speed = 10;
    bool waitForPanel = true;
    bool help = false;
};

struct OptionsResult
{
    TesterOptions options;
    std::string error; // empty when the command line was understood
};

OptionsResult parseOptions(const std::vector<std::string> &arguments);
std::string helpText();

// The pause between two ticks for a speed value 0..30: speed² × 7.5 ms. Speed 0 replays as
// fast as possible, 10 (the panel's default) waits 0.75 s a tick, so an hour of one-minute
// bars (240 ticks) plays in 3 minutes; 30 waits 6.75 s.
std::chrono::microseconds pauseForSpeed(int speed);

// The report printed at the end of the data.
std::string formatReport(const TradeReport &report);
