#include "TesterOptions.h"

#include "TextFormat.h"

#include <algorithm>

namespace {

bool readInt(const std::string &text, long long low, long long high, long long &out)
{
    const auto value = TextFormat::parseUnsigned(text);
    if (!value || *value < low || *value > high)
        return false;
    out = *value;
    return true;
}

bool isSymbolName(const std::string &text)
{
    return !text.empty() && text.size() <= 32 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
            || c == '#';
    });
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
        static const std::string valued[] = { "--id", "--panel-id", "--data", "--symbol", "--digits", "--spread",
            "--contract", "--leverage", "--balance", "--from", "--to", "--seed", "--speed" };
        if (std::find(std::begin(valued), std::end(valued), name) == std::end(valued)) {
            result.error = "unknown option " + name + " (see --help)";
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
        } else if (name == "--data") {
            options.dataFile = value;
        } else if (name == "--symbol") {
            ok = isSymbolName(value);
            options.symbol.name = value;
        } else if (name == "--digits") {
            ok = readInt(value, 0, 8, number);
            options.symbol.digits = static_cast<int>(number);
        } else if (name == "--spread") {
            ok = readInt(value, 0, 100000, number);
            options.symbol.spreadPoints = static_cast<int>(number);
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
        } else if (name == "--speed") {
            ok = readInt(value, 0, 30, number);
            options.speed = static_cast<int>(number);
        }
        if (!ok) {
            result.error = "bad value \"" + value + "\" for " + name + " (see --help)";
            return result;
        }
    }
    if (options.ownId == options.panelId)
        result.error = "--id and --panel-id must differ";
    return result;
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
  --data FILE       history CSV as exported by a trading terminal, one bar a line:
                    yyyy.mm.dd,hh:mm,open,high,low,close,volume
                    (default: a built-in generated day of EURUSD one-minute bars)
  --seed N          seed of the generated series (default 20240115)
  --from DATE       first day to replay, yyyy.mm.dd
  --to DATE         last day to replay, yyyy.mm.dd

Symbol and account:
  --symbol NAME     symbol name (default EURUSD)
  --digits N        price decimals (default 5)
  --spread POINTS   fixed spread in points (default 10)
  --contract SIZE   contract size of one lot (default 100000)
  --leverage N      account leverage (default 100)
  --balance X       starting balance (default 10000)

Replay:
  --speed N         starting speed 0..30 (default 10); the panel's speed knob changes it.
                    The pause between ticks is speed x speed x 7.5 ms: 0 is as fast as
                    possible, 10 is 0.75 s (an hour of one-minute bars in 3 minutes),
                    30 is 6.75 s.
  Each bar is played as four ticks: open, the extreme nearer to the open, the other
  extreme, close. Orders between two ticks of one bar fill at their level; a level that
  the open of a bar jumps over fills at that open.

Messages to the panel: the trade information message on slot 0 (field 0, the current
price, is the bid; field 15 the tester's time), the order list message on slot 1, and
"MT4_Status,OnInit" on slot 2 when the replay starts.

Standard input (the tester has no chart, so lines are moved by typing):
  tp PRICE | sl PRICE | pd PRICE   move the TP, SL or pending-open line
  pause | resume                   stop and continue the replay
  status                           print prices and account figures
  quit                             end the tester
)";
}

std::chrono::microseconds pauseForSpeed(int speed)
{
    const int clamped = std::clamp(speed, 0, 30);
    return std::chrono::microseconds(static_cast<long long>(clamped) * clamped * 7500);
}

std::string formatReport(const TradeReport &report)
{
    std::string text = "Report\n";
    text += "  trades:           " + std::to_string(report.trades) + "\n";
    text += "  net profit:       " + TextFormat::fixed(report.netProfit, 2) + "\n";
    text += "  win rate:         "
        + (report.trades > 0 ? TextFormat::fixed(100.0 * report.wins / report.trades, 1) + " %" : std::string("n/a"))
        + "\n";
    text += "  profit factor:    "
        + (report.grossLoss > 0 ? TextFormat::fixed(report.grossProfit / report.grossLoss, 2)
                                : std::string(report.grossProfit > 0 ? "no losing trade" : "n/a"))
        + "\n";
    text += "  maximum drawdown: " + TextFormat::fixed(report.maxDrawdown, 2) + " ("
        + TextFormat::fixed(report.maxDrawdownPercent, 2) + " %)\n";
    if (report.openOrders > 0)
        text += "  still open:       " + std::to_string(report.openOrders) + " orders\n";
    return text;
}
