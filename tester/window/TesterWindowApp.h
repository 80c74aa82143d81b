// SPDX-License-Identifier: MIT
#pragma once

#include "PriceSeries.h"
#include "TesterOptions.h"

#include <memory>
#include <vector>

// Runs the tester with its window until the window is closed or a stop is requested;
// prints the report at the end. Returns the exit status.
int runTesterWindow(int argc, char **argv, const TesterOptions &options, std::shared_ptr<const std::vector<Bar>> bars,
    const volatile int &stopRequested);
