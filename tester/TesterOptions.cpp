// SPDX-License-Identifier: MIT
#include "TesterOptions.h"

#include "DataSniffing.h"
#include "TextFormat.h"
#include "data/DataFile.h"

#include <algorithm>
#include <cmath>

namespace {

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
    OptionsResult result;
    TesterOptions &options = result.options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &name = arguments[i];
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
        if (name == "--speed") {
            result.error = "--speed is no longer an option: the panel's speed knob sets the replay speed";
            return result;
        }
        static const std::string valued[]
            = { "--id", "--panel-id", "--data", "--symbol", "--digits", "--spread", "--contract", "--leverage",
                  "--balance", "--from", "--to", "--seed", "--currency", "--rate", "--margin-call", "--stop-out",
                  "--resume", "--commission", "--swap-long", "--swap-short", "--triple-swap-day" };
        if (std::find(std::begin(valued), std::end(valued), name) == std::end(valued)) {
            result.error = "unknown option " + DataSniffing::quoteField(name) + " (see --help)";
            return result;
        }
        if (i + 1 >= arguments.size()) {
            result.error = "option " + name + " needs a value (see --help)";
            return result;
        }
        const std::string &value = arguments[++i];
        long long number = 0;
        bool ok = true;
        if (name == "--id") {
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
            ok = date.has_value();
            // --to names the last day included.
            (name == "--from" ? options.from : options.to) = date ? *date + (name == "--to" ? 86400 : 0) : 0;
        } else if (name == "--seed") {
            ok = readInt(value, 0, 9223372036854775807LL, number);
            options.seed = static_cast<std::uint64_t>(number);
        } else if (name == "--currency") {
            ok = value.size() == 3
                && std::all_of(value.begin(), value.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
            options.currency = value;
        } else if (name == "--margin-call" || name == "--stop-out") {
            const auto level = TextFormat::parseDecimal(value);
            ok = level && *level >= 0 && *level <= 10000;
            (name == "--margin-call" ? options.account.marginCallLevel : options.account.stopOutLevel)
                = level.value_or(0);
        } else if (name == "--commission") {
            const auto commission = TextFormat::parseDecimal(value);
            ok = commission && *commission >= 0 && *commission <= TradingCostRules::maxCost;
            options.symbol.costs.commission = commission.value_or(0);
        } else if (name == "--swap-long" || name == "--swap-short") {
            const auto points = TextFormat::parseDecimal(value);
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
        if (!ok) {
            result.error = "bad value \"" + DataSniffing::quoteField(value) + "\" for " + name + " (see --help)";
            return result;
        }
    }
    if (!options.symbolGiven && !options.dataFile.empty())
        if (const auto symbol = DataSniffing::symbolFromFileName(options.dataFile))
            options.symbol.name = *symbol;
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
    const bool isPair
        = name.size() >= 6 && std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
    symbol.conversionRate = 1;
    if (!isPair || name.compare(3, 3, currency) == 0) {
        symbol.conversion = QuoteConversion::None;
    } else if (name.compare(0, 3, currency) == 0) {
        symbol.conversion = QuoteConversion::DivideByPrice;
    } else if (rate > 0) {
        symbol.conversion = QuoteConversion::FixedRate;
        symbol.conversionRate = rate;
    } else {
        return name + " has neither side in " + currency + ": give --rate, the " + currency + " price of one "
            + name.substr(3, 3);
    }
    return {};
}

std::string helpText()
{
    return R"(Usage: korvel-tester [options]

Replays price history tick by tick like a strategy tester and plays the terminal agent
for the Korvel Remote panel: executes its orders and answers its fetch requests.

Link:
  --id N            this tester's endpoint ID (default 100, the panel's "MT4 Server ID")
  --panel-id N      the panel's endpoint ID (default 200)
  --no-wait         start replaying at once instead of waiting for the panel to run

Data:
  --data FILE       bars or ticks as CSV, or the terminal's .hst history file; the
                    layout is found from the content (see "Data layouts" below), and
                    a file that does not fit stops the start with an error naming
                    the line and what was expected there
                    (default: a generated trading week of EURUSD one-minute bars)
  --seed N          seed of the generated series (default 20240115)
  --from DATE       first day to replay, yyyy.mm.dd
  --to DATE         last day to replay, yyyy.mm.dd

Sessions:
  --resume FILE     bring back a saved session: its data, symbol and account options,
                    orders, journal and drawings, at the tick where it was saved
                    (the data file must be unchanged). The tester autosaves every
                    half minute to ~/.local/share/korvel-tester/autosave-ID.json and
                    writes every command to autosave-ID.journal beside it before it
                    takes effect, so --resume of the autosave after a crash brings
                    back every command. A start that finds an earlier session there
                    keeps it under a dated name (autosave-ID-yyyy-mm-dd-hhmmss.json)
                    and says so; the window offers to resume an unfinished one.

Symbol and account:
  --symbol NAME     symbol name (default: the symbol in a .hst file's header, else
                    the one in the data file's name, as in USDJPY_M1.csv or
                    USA500.IDXUSD_Ticks.csv, else EURUSD)
  --digits N        price decimals (default: a .hst file's digits, else the most
                    decimals the data's prices carry, float noise not counted:
                    4515.664000000001 has 3; 5 for the generated series)
  --spread POINTS   fixed spread in points of bar data (default: the average spread
                    of a .hst file's bars, else 10); tick data has its own
  --contract SIZE   contract size of one lot (default 100000)
  --leverage N      account leverage (default 100)
  --balance X       starting balance (default 10000)
  --currency CCY    account currency (default USD); profit, margin and spread cost are
                    converted to it: USDJPY in a USD account divides by the price
  --rate X          for a pair with neither side in the account currency (EURGBP in
                    a USD account): the account currency price of one unit of the
                    quote currency (GBP), held for the whole test
  --margin-call PCT margin level (equity over margin) at which the tester warns
                    (default 100)
  --stop-out PCT    margin level at which open positions are closed, the most losing
                    first, until the level is above it again (default 50; 0 = never)

Costs (on the order while it is open, counted in the equity at once, and booked on the
balance with the trade's profit when it closes):
  --commission X    account currency per 1.00 lot per side (pro rata for other lots),
                    charged when a position opens and again when it closes (default 0)
  --swap-long P     points per 1.00 lot per night for a buy, converted into the account
                    currency as profit is; negative is paid, positive earned (default 0)
  --swap-short P    the same for a sell (default 0)
  --triple-swap-day DAY
                    the weekday whose night counts three nights, Monday to Friday by
                    name (Wednesday or Wed) or number (1 Monday to 5 Friday; default
                    Wednesday, the night to Thursday). Swap is charged at each rollover
                    (00:00 in the data's time) a position is held through, for the
                    nights of Monday to Friday; the nights of the weekend charge nothing

Replay:
  The panel's speed knob sets the speed, each position about 2.5 times as fast as the
  one before: 1, 2.5, 6.3, 16, 40, 100 and 250 bars a second at positions 1 to 7; even
  the fastest plays and shows every bar. The tester window shows the knob's position. To skip ahead, jump
  to a date and time ("Jump to" in the window, "jump" on standard input): every tick
  on the way is still played, so orders fill and close as they would have.
  Each bar is played as four ticks: open, the extreme nearer to the open, the other
  extreme, close. Orders between two ticks of one bar fill at their level; a level that
  the open of a bar jumps over fills at that open.
  A tick file plays each tick with its own bid and ask: buys open at the ask and close
  at the bid, sells the other way round; Buy Stop and Buy Limit trigger on the ask,
  Sell Stop and Sell Limit on the bid; a level passed between two ticks fills at the
  tick's price. A bar is then a minute of data: its ticks are spread over the bar's time.

Messages to the panel: the trade information message on slot 0 (field 0, the current
price, is the bid; field 15 the tester's time), renewed while the replay moves until the
panel's next fetch, the order list message on slot 1, and "MT4_Status,OnInit" on slot 2
when the replay starts (the tester then plays at knob position 5, where the panel puts
its knob).

Window:
  With a display the tester opens its window: chart with the TP, SL and pending-open
  lines (drag them), orders and trades, replay controls, journal and results.
  --headless        no window: the journal on standard output, commands on standard input
  --no-shots        no chart pictures at each trade's entry and exit (the window saves
                    them as PNG files in a folder beside the autosave, autosave-ID-shots)

Standard input (headless; lines are moved by typing):
  tp PRICE | sl PRICE | pd PRICE   move the TP, SL or pending-open line
  pause | resume                   stop and continue the replay
  restart [yes]                    play from the first tick again, with no orders; the
                                   lines stay. A session with trades asks for "restart
                                   yes" and is kept under a dated name first
  rewind yyyy.mm.dd hh:mm          back to the close of the bar of that time, replaying
                                   every command given before it
  save FILE                        save the session (see --resume)
  tick | bar                       one tick or one bar forward
  jump yyyy.mm.dd hh:mm            play up to that time at once, then pause
  report [FILE.html]               print the report so far, or write it as one HTML page
  note TICKET TEXT                 the trade's note (no text: clears it)
  tag TICKET WORD | untag TICKET WORD   add or remove a tag (a setup name, one word)
  status                           print prices and account figures
  quit                             end the tester

Data layouts:
)" + knownLayoutsText()
        + R"(
  A tick file is replayed tick by tick; the chart shows the one-minute bars of its bids.
)";
}

namespace {

std::string orNotAvailable(const std::optional<double> &value, int decimals, const char *unit = "")
{
    return value ? TextFormat::fixed(*value, decimals) + unit : std::string("n/a");
}

} // namespace

std::string formatReport(const TradeReport &report)
{
    const auto row = [](const char *name, const std::string &value) {
        std::string line = "  ";
        line += name;
        line.resize(std::max<std::size_t>(line.size() + 1, 24), ' ');
        return line + value + "\n";
    };
    std::string text = "Report\n";
    text += row("trades:", std::to_string(report.trades));
    text += row("net profit:", TextFormat::fixed(report.netProfit, 2));
    text += row("commission:", TextFormat::fixed(report.commission, 2));
    text += row("swap:", TextFormat::fixed(report.swap, 2));
    text += row("win rate:", orNotAvailable(report.winRate(), 1, " %"));
    text += row("profit factor:",
        report.profitFactor() ? TextFormat::fixed(*report.profitFactor(), 2)
                              : std::string(report.grossProfit > 0 ? "no losing trade" : "n/a"));
    text += row("expectancy:", orNotAvailable(report.expectancy(), 2));
    text += row("average win:", TextFormat::fixed(report.averageWin, 2));
    text += row("average loss:", TextFormat::fixed(report.averageLoss, 2));
    text += row("largest win:", TextFormat::fixed(report.largestWin, 2));
    text += row("largest loss:", TextFormat::fixed(report.largestLoss, 2));
    text += row("longest win streak:", std::to_string(report.longestWinStreak));
    text += row("longest loss streak:", std::to_string(report.longestLossStreak));
    text += row("maximum drawdown:",
        TextFormat::fixed(report.maxDrawdown, 2) + " (" + TextFormat::fixed(report.maxDrawdownPercent, 2) + " %)");
    text += row("spread:",
        "average " + TextFormat::fixed(report.averageSpread, 1) + ", widest "
            + TextFormat::fixed(report.widestSpread, 0) + " points");
    if (report.openOrders > 0)
        text += row("still open:", std::to_string(report.openOrders) + " orders");
    if (report.lowestBalance < 0)
        text += row("lowest balance:",
            TextFormat::fixed(report.lowestBalance, 2)
                + (report.negativeBalanceThroughGap ? " (below zero through a price gap the stop-out could not close)"
                                                    : " (below zero: the stop-out is off)"));
    return text;
}
