// SPDX-License-Identifier: MIT
#include "engine/options/TesterOptions.h"

#include "data/DataSniffing.h"
#include "data/TextFormat.h"

#include <algorithm>
#include <cmath>

namespace korvel::tester {

namespace {

// Turns the command line into a TesterOptions, or into one error message for the user.
// parseOptions walks the arguments once, checks each value as it stores it, and stops at the first
// bad one. Checks that involve several options wait until the walk is over, so the order in which
// options are typed does not matter to them. The last of these is resolveConversion, which derives
// from symbol name, account currency and rate how profits are converted. readInt serves the
// whole-number options: both limits are included, and on failure it leaves its output untouched.
bool readInt(const std::string &text, long long low, long long high, long long &out)
{
    const auto value = TextFormat::parseUnsigned(text);
    if (!value || *value < low || *value > high)
        return false;
    out = *value;
    return true;
}

} // namespace

OptionsResult parseOptions(const std::vector<std::string> &arguments)
{
    // The options are filled in place inside the result, so after an error they hold whatever was
    // stored up to then, possibly including the refused value. They count only when the error is
    // empty.
    OptionsResult result;
    TesterOptions &options = result.options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &name = arguments[i];
        // Help does not end the walk: a later bad argument still sets the error, so a result can
        // carry both.
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name == "--no-wait") {
            options.waitForPanel = false;
            continue;
        }
        if (name == "--headless") {
            options.headless = true;
            continue;
        }
        if (name == "--no-shots") {
            options.shots = false;
            continue;
        }
        if (name == "--blind") {
            options.blind = true;
            continue;
        }
        // Tested ahead of the list of known names, so that the user learns what sets the speed now
        // and does not just read that the option is unknown.
        if (name == "--speed") {
            result.error = "--speed is no longer an option: the panel's speed knob sets the replay speed";
            return result;
        }
        // The options that take a value. The list and the chain of branches below must name the
        // same options: a branch whose name is not listed is never reached, and a listed name
        // without a branch would swallow its value without a word, because ok starts as true.
        static const std::string valued[]
            = { "--id", "--panel-id", "--data", "--symbol", "--digits", "--spread", "--contract", "--leverage",
                  "--balance", "--from", "--to", "--seed", "--currency", "--rate", "--margin-call", "--stop-out",
                  "--resume", "--commission", "--swap-long", "--swap-short", "--triple-swap-day", "--blind-seed" };
        // Comes before the check for a value, so a mistyped last option is reported as unknown and
        // not as lacking a value.
        if (std::find(std::begin(valued), std::end(valued), name) == std::end(valued)) {
            result.error = "unknown option " + DataSniffing::quoteField(name) + " (see --help)";
            return result;
        }
        if (i + 1 >= arguments.size()) {
            result.error = "option " + name + " needs a value (see --help)";
            return result;
        }
        // Stepping the index here keeps the value from being read as an option in the next round.
        // It is taken as it stands even if it begins with dashes: "--data --blind" names a data
        // file called --blind.
        const std::string &value = arguments[++i];
        long long number = 0;
        bool ok = true;
        if (name == "--id") {
            // The upper limit is the largest 32-bit int, so the cast below cannot change an
            // accepted number. When readInt fails, number is still 0 and that 0 is stored, but the
            // shared check after the chain then returns the error.
            ok = readInt(value, 1, 2147483647, number);
            options.ownId = static_cast<int>(number);
        } else if (name == "--panel-id") {
            ok = readInt(value, 1, 2147483647, number);
            options.panelId = static_cast<int>(number);
        } else if (name == "--resume") {
            options.resumeFile = value;
        } else if (name == "--data") {
            options.dataFile = value;
        } else if (name == "--symbol") {
            ok = DataSniffing::isSymbolName(value);
            options.symbol.name = value;
            // Keeps the name found in the data file's name from replacing this one after the loop.
            options.symbolGiven = true;
        } else if (name == "--digits") {
            ok = readInt(value, 0, 8, number);
            options.symbol.digits = static_cast<int>(number);
            options.digitsGiven = true;
        } else if (name == "--spread") {
            ok = readInt(value, 0, 100000, number);
            options.symbol.spreadPoints = static_cast<int>(number);
            options.spreadGiven = true;
        } else if (name == "--contract") {
            const auto size = TextFormat::parseDecimal(value);
            ok = size && *size > 0;
            // An optional without a value cannot be read directly, so 0 stands in for it. It goes
            // no further than the refused result, since ok is false in that case.
            options.symbol.contractSize = size.value_or(0);
        } else if (name == "--leverage") {
            ok = readInt(value, 1, 10000, number);
            options.account.leverage = static_cast<int>(number);
        } else if (name == "--balance") {
            const auto balance = TextFormat::parseDecimal(value);
            ok = balance && *balance > 0;
            options.account.startBalance = balance.value_or(0);
        } else if (name == "--from" || name == "--to") {
            const auto date = TextFormat::parseDate(value);
            // Both dates start as midnight in epoch seconds, and --to gets one day more because
            // its field is exclusive. For example, --to 2024.01.01 is 1704067200 plus 86400, which
            // gives 1704153600, the midnight that begins 2024.01.02.
            ok = date.has_value();
            // --to names the last day included.
            (name == "--from" ? options.from : options.to) = date ? *date + (name == "--to" ? 86400 : 0) : 0;
        } else if (name == "--seed") {
            // The field is unsigned, but the number passes through a signed long long, so the
            // largest seed is the largest signed 64-bit value.
            ok = readInt(value, 0, 9223372036854775807LL, number);
            options.seed = static_cast<std::uint64_t>(number);
        } else if (name == "--blind-seed") {
            ok = readInt(value, 0, 9223372036854775807LL, number);
            // Being an optional, the field can tell a given seed of 0 from no seed at all.
            options.blindSeed = static_cast<std::uint64_t>(number);
            options.blind = true;
        } else if (name == "--currency") {
            // Capitals only, because resolveConversion compares the currency letter by letter with
            // the symbol name; "usd" is refused here and not left to match nothing there.
            ok = value.size() == 3
                && std::all_of(value.begin(), value.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
            options.currency = value;
        } else if (name == "--margin-call" || name == "--stop-out") {
            const auto level = TextFormat::parseDecimal(value);
            // Only the range of the single level is checked here. How the two levels relate is
            // checked after the loop, when both are final, since one may be typed without the
            // other or in either order.
            ok = level && *level >= 0 && *level <= 10000;
            (name == "--margin-call" ? options.account.marginCallLevel : options.account.stopOutLevel)
                = level.value_or(0);
        } else if (name == "--commission") {
            const auto commission = TextFormat::parseDecimal(value);
            ok = commission && *commission >= 0 && *commission <= TradingCostRules::maxCost;
            options.symbol.costs.commission = commission.value_or(0);
        } else if (name == "--swap-long" || name == "--swap-short") {
            const auto points = TextFormat::parseDecimal(value);
            // The limit applies to the size and not the sign, as a swap may be paid (negative) or
            // earned (positive).
            ok = points && std::abs(*points) <= TradingCostRules::maxCost;
            (name == "--swap-long" ? options.symbol.costs.swapLong : options.symbol.costs.swapShort)
                = points.value_or(0);
        } else if (name == "--triple-swap-day") {
            const auto day = TradingCostRules::parseTripleSwapDay(value);
            ok = day.has_value();
            options.symbol.costs.tripleSwapDay = day.value_or(3);
        } else if (name == "--rate") {
            const auto rate = TextFormat::parseDecimal(value);
            ok = rate && *rate > 0 && *rate < 1e9;
            options.rate = rate.value_or(0);
        }
        // Shared by all the branches with a value; a new branch only has to set ok to false to be
        // reported here with its option name.
        if (!ok) {
            result.error = "bad value \"" + DataSniffing::quoteField(value) + "\" for " + name + " (see --help)";
            return result;
        }
    }
    // Waits for the end of the loop so that --symbol wins whether it is typed before or after
    // --data. If the file name holds no symbol, the default name stays.
    if (!options.symbolGiven && !options.dataFile.empty())
        if (const auto symbol = DataSniffing::symbolFromFileName(options.dataFile))
            options.symbol.name = *symbol;
    // One error at most is reported. The conversion comes last and needs the final symbol name,
    // which may just have been taken from the file name. Equal margin levels pass; only a stop-out
    // above the margin call is refused.
    if (options.ownId == options.panelId)
        result.error = "--id and --panel-id must differ";
    else if (options.account.stopOutLevel > options.account.marginCallLevel)
        result.error = "--stop-out must not be above --margin-call";
    else
        result.error = resolveConversion(options.symbol, options.currency, options.rate);
    return result;
}

std::string resolveConversion(SymbolSpec &symbol, const std::string &currency, double rate)
{
    const std::string &name = symbol.name;
    // Only the first six characters are looked at, so EURUSD.m counts as a pair, while
    // USA500.IDXUSD does not because of its digits.
    const bool isPair
        = name.size() >= 6 && std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
    // Reset first, so that a rate from an earlier call does not outlive a change to a conversion
    // that has no fixed rate.
    symbol.conversionRate = 1;
    // The pair test has to come first: comparing from position 3 throws for a name shorter than
    // three characters. EURUSD in a USD account ends here, since its profit is in USD already. A
    // rate that was given is ignored in this case and the next.
    if (!isPair || name.compare(3, 3, currency) == 0) {
        symbol.conversion = QuoteConversion::None;
    } else if (name.compare(0, 3, currency) == 0) {
        // The account currency is the first of the pair. USDJPY in a USD account earns JPY, so
        // 1500 JPY at a price of 150 is 10 USD.
        symbol.conversion = QuoteConversion::DivideByPrice;
    } else if (rate > 0) {
        // Neither side matches, so the rate typed by the user is needed. EURGBP in a USD account
        // with a rate of 1.25 turns 100 GBP into 125 USD.
        symbol.conversion = QuoteConversion::FixedRate;
        symbol.conversionRate = rate;
    } else {
        // On this path symbol.conversion keeps its earlier value, so the symbol must not be used
        // after an error.
        return name + " has neither side in " + currency + ": give --rate, the " + currency + " price of one "
            + name.substr(3, 3);
    }
    return {};
}

} // namespace korvel::tester
