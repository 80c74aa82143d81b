// SPDX-License-Identifier: MIT
#include "app/CommandLine.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char *kHelp = R"(Usage: korvel-remote [--help | --version] [Qt options]

Korvel Remote: an always-on-top trade panel for the MT4 strategy tester. While a
backtest runs, place and manage orders from the panel; a terminal agent (for example
korvel-tester) executes them and reports prices, account figures and order lists back
over the Korvel link.

Options:
  -h, --help      Show this help and exit.
  -v, --version   Show the version and exit.
Qt's own options, such as -platform NAME and -style NAME, are accepted as well.

The link starts by itself with the panel server ID 200, the MT4 server ID 100 and the
hook-time ID 300; change them in the connection window (options menu, "Connections").
Only one copy runs per user and program file: a second start shows nothing and exits
with status 0. Whatever the program writes to standard output is shown in the debug
console and copied to the original standard output.

Exit status: 0 when the panel was closed or another copy was already running.
See korvel-remote(1) and korvel-link(7).
)";

} // namespace

int answerCommandLine(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("korvel-remote %s\n%s", KORVEL_VERSION, KORVEL_LICENSE_NOTICE);
            return 0;
        }
    }
    return -1;
}
