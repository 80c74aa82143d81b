// SPDX-License-Identifier: MIT
// korvel-tester: replays price history and plays the terminal agent for the panel. With a
// display it opens the tester window; headless, the console is its face.
#include "data/PriceSeries.h"
#include "data/TextFormat.h"
#include "engine/BlindDates.h"
#include "engine/options/DataDefaults.h"
#include "engine/options/HelpText.h"
#include "engine/options/TesterOptions.h"
#include "loop/ConsoleFrontEnd.h"
#include "loop/LinkLoop.h"
#include "platform/Display.h"
#include "replay/TickLayout.h"
#include "session/SessionJournal.h"
#include "session/SessionKeeper.h"
#include "session/Sha256.h"
#include "window/StartupError.h"
#include "window/TesterWindowApp.h"

#include "StopSignals.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

using namespace korvel::tester;

namespace {

// The bars to replay: the data file's, or a generated trading week without one. The data
// file's bytes are hashed as they are read.
PriceData loadBars(const TesterOptions &options, Sha256 &hash)
{
    if (options.dataFile.empty()) {
        // A trading week of one-minute bars, Monday to Friday.
        PriceData data;
        const std::int64_t start = TextFormat::toEpoch(2024, 1, 15, 0, 0).value_or(0);
        data.bars = generateBars(options.seed, 5 * 1440, 1.08500, options.symbol.digits, start);
        data.digits = options.symbol.digits;
        return data;
    }
    PriceData data = loadPriceData(options.dataFile, [&hash](std::string_view bytes) { hash.add(bytes); });
    if (!data.error.empty())
        data.error = options.dataFile + ": " + data.error;
    return data;
}

void printLine(const std::string &line)
{
    std::cout << line << std::endl;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::cout << "korvel-tester " KORVEL_VERSION "\n" KORVEL_LICENSE_NOTICE;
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
    const bool windowed = !options.headless && hasDisplay();
    std::optional<SessionFile::Session> resumed;
    if (!options.resumeFile.empty()) {
        SessionFile::ReadResult read = SessionJournal::readWithJournal(options.resumeFile);
        if (!read.error.empty()) {
            reportStartupError(argc, argv, read.error, windowed);
            return 1;
        }
        options = SessionFile::optionsOf(read.session, options);
        resumed = std::move(read.session);
    }
    Sha256 dataHash;
    PriceData data = loadBars(options, dataHash);
    std::string error = data.error;
    if (error.empty())
        error = applyDataDefaults(options, data, resumed.has_value());
    // A tick file plays its own ticks; a session saved when tick files still played as bars
    // plays bars again, so its ticks count as they did.
    const bool realTicks = !data.ticks.empty() && (!resumed || resumed->realTicks);
    if (error.empty() && !options.dataFile.empty())
        std::cout << "korvel-tester: " << dataSummary(options, data, realTicks) << std::endl;
    const std::shared_ptr<const TickSeries> tickSeries
        = realTicks ? std::make_shared<const TickSeries>(std::move(data.ticks)) : nullptr;
    data.ticks = {};
    std::vector<Bar> allBars = std::move(data.bars);
    const std::string checksum = error.empty() ? (options.dataFile.empty() ? SessionFile::barsChecksum(allBars)
                                         : data.sinkGotAll                 ? dataHash.hex()
                                                           : SessionFile::fileChecksum(options.dataFile, error))
                                               : std::string();
    // A blind start is drawn once; a resumed session starts where its own did (its `from`).
    if (error.empty() && options.blind && !resumed) {
        if (!options.blindSeed)
            options.blindSeed = BlindDates::freshSeed();
        const BlindDates::Start start = BlindDates::pickStart(allBars, *options.blindSeed, options.from, options.to);
        error = start.error;
        options.from = start.time;
    }
    // Before --from, a few hundred bars are shown as history, as a chart has them.
    const ReplayBars replay = replayBars(std::move(allBars), options.from, options.to, 300);
    const std::shared_ptr<const std::vector<Bar>> &bars = replay.bars;
    const std::size_t historyBars = replay.historyBars;
    if (error.empty() && bars->size() <= historyBars)
        error = "no bars in the chosen date range";
    const std::shared_ptr<const ReplayTicks> ticks = tickSeries ? replayTicks(tickSeries, *bars) : nullptr;
    const std::size_t totalTicks = ticks ? ticks->layout.firstOf(bars->size()) : bars->size() * 4;
    if (error.empty() && resumed)
        if (const std::string misfit = SessionFile::checkAgainstData(*resumed, checksum, totalTicks); !misfit.empty())
            error = options.resumeFile + ": " + misfit;
    if (!error.empty()) {
        reportStartupError(argc, argv, error, windowed);
        return 1;
    }
    const BlindDates::Shield dates = options.blind
        ? BlindDates::Shield((*bars)[historyBars].time, resumed && resumed->datesRevealed)
        : BlindDates::Shield();
    SessionFile::Session run = SessionFile::describe(options, checksum);
    run.realTicks = ticks != nullptr;
    SessionKeeper keeper(std::move(run), SessionFile::autosavePath(options.ownId));

    // SIGTERM, SIGINT and SIGHUP end the run as quitting does: the session is kept and
    // the link files are removed.
    korvel::catchStopSignals();
#ifdef SIGPIPE // not on Windows
    std::signal(SIGPIPE, SIG_IGN);
#endif

    // The tester reads commands on slot 0 and fetch requests on slot 1 only.
    LinkEndpoint endpoint;
    if (const LinkResult listened = endpoint.listen(options.ownId, 0, 1); !listened.ok()) {
        // Another tester (or terminal agent) holds the ID: this one neither plays nor sends,
        // so the panel linked to the other one is left alone.
        reportStartupError(argc, argv,
            "endpoint ID " + std::to_string(options.ownId)
                + " is taken: another tester or terminal agent is running with it. Close it, or start this one "
                  "with --id N and set the panel's MT4 Server ID to N.",
            windowed);
        return 1;
    }
    // Only now that this run holds its ID: an earlier run's autosave is moved aside, never
    // written over.
    if (const std::string kept = keeper.keepPrevious(options.resumeFile); !kept.empty())
        std::cerr << "korvel-tester: " << kept << std::endl;
    endpoint.openClient();
    const PanelLink link { &endpoint, options.panelId };
    std::cout << "korvel-tester: " << options.symbol.name << ", endpoint " << options.ownId << ", panel "
              << options.panelId << (options.waitForPanel ? "; waiting for the panel" : "") << std::endl;

    int status = 0;
    if (!windowed) {
        ReplaySession session(bars, options.symbol, options.account, historyBars, ticks);
        session.setDates(dates);
        // While the dates are hidden, the journal on standard output hides them too.
        LinkLoop loop(
            session, options.waitForPanel,
            [&session](const std::string &line) { printLine(session.dates().hideIn(line)); }, link);
        if (resumed)
            resumeConsole(session, loop, keeper, *resumed);
        status = runConsole(session, loop, keeper, korvel::stopRequested());
    } else {
        status = runTesterWindow(
            argc, argv, options, bars, historyBars, ticks, keeper, resumed, korvel::stopRequested(), link, dates);
    }

    return status;
}
