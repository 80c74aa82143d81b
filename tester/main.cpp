// SPDX-License-Identifier: MIT
// korvel-tester: replays price history and plays the terminal agent for the panel. With a
// display it opens the tester window; headless, the console is its face.
#include "ConsoleFrontEnd.h"
#include "LinkLoop.h"
#include "PriceSeries.h"
#include "TesterOptions.h"
#include "TextFormat.h"
#include "session/SessionKeeper.h"
#include "window/TesterWindowApp.h"

#include <korvel_link.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

namespace {

volatile int stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

std::vector<Bar> loadBars(const TesterOptions &options, std::string &error)
{
    if (options.dataFile.empty()) {
        // A trading week of one-minute bars, Monday to Friday.
        const std::int64_t start = TextFormat::toEpoch(2024, 1, 15, 0, 0).value_or(0);
        return generateBars(options.seed, 5 * 1440, 1.08500, options.symbol.digits, start);
    }
    std::ifstream file(options.dataFile, std::ios::binary);
    if (!file) {
        error = options.dataFile + ": cannot open the file";
        return {};
    }
    CsvResult result = loadCsvBars(file);
    if (!result.error.empty())
        error = options.dataFile + ": " + result.error;
    return std::move(result.bars);
}

bool hasDisplay()
{
    const char *x11 = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

void printLine(const std::string &line)
{
    std::cout << line << std::endl;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::cout << "korvel-tester " KORVEL_VERSION "\n";
        return 0;
    }
    const OptionsResult parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << "korvel-tester: " << parsed.error << std::endl;
        return 2;
    }
    TesterOptions options = parsed.options;
    if (options.help) {
        std::cout << helpText()
                  << "\nOther:\n  --help, -h        show this help\n  --version         show the version\n";
        return 0;
    }
    std::optional<SessionFile::Session> resumed;
    if (!options.resumeFile.empty()) {
        SessionFile::ReadResult read = SessionFile::read(options.resumeFile);
        if (!read.error.empty()) {
            std::cerr << "korvel-tester: " << read.error << std::endl;
            return 1;
        }
        options = SessionFile::optionsOf(read.session, options);
        resumed = std::move(read.session);
    }
    std::string error;
    std::vector<Bar> allBars = loadBars(options, error);
    const std::string checksum = error.empty()
        ? (options.dataFile.empty() ? SessionFile::barsChecksum(allBars)
                                    : SessionFile::fileChecksum(options.dataFile, error))
        : std::string();
    // Before --from, a few hundred bars are shown as history, as a chart has them.
    std::vector<Bar> ranged = selectRange(allBars, 0, options.to);
    allBars = {};
    const auto start = std::lower_bound(
        ranged.begin(), ranged.end(), options.from, [](const Bar &bar, std::int64_t time) { return bar.time < time; });
    const std::size_t historyBars = std::min<std::size_t>(start - ranged.begin(), 300);
    ranged.erase(ranged.begin(), start - static_cast<std::ptrdiff_t>(historyBars));
    auto bars = std::make_shared<const std::vector<Bar>>(std::move(ranged));
    if (!error.empty()) {
        std::cerr << "korvel-tester: " << error << std::endl;
        return 1;
    }
    if (resumed) {
        error = SessionFile::checkAgainstData(*resumed, checksum, bars->size() * 4);
        if (!error.empty()) {
            std::cerr << "korvel-tester: " << options.resumeFile << ": " << error << std::endl;
            return 1;
        }
    }
    SessionKeeper keeper(SessionFile::describe(options, checksum), SessionFile::autosavePath(options.ownId));
    if (bars->size() <= historyBars) {
        std::cerr << "korvel-tester: no bars in the chosen date range" << std::endl;
        return 1;
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGPIPE, SIG_IGN);

    ServerCreate(options.ownId);
    SetServerActive(1);
    CreateClient(options.panelId);
    std::cout << "korvel-tester: " << options.symbol.name << ", endpoint " << options.ownId << ", panel "
              << options.panelId << (options.waitForPanel ? "; waiting for the panel" : "") << std::endl;

    int status = 0;
    if (options.headless || !hasDisplay()) {
        ReplaySession session(bars, options.symbol, options.account, historyBars);
        LinkLoop loop(session, options.waitForPanel, printLine);
        if (resumed)
            resumeConsole(session, loop, keeper, *resumed);
        status = runConsole(session, loop, keeper, stopRequested);
    } else {
        status = runTesterWindow(argc, argv, options, bars, historyBars, keeper, resumed, stopRequested);
    }

    ServerDestroy();
    DestroyClient();
    return status;
}
