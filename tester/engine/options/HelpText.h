// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace korvel::tester {

// The text of --help: every option, the standard input commands and the data layouts.
std::string helpText();

} // namespace korvel::tester
