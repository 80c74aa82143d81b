// SPDX-License-Identifier: MIT
#include "engine/options/HelpText.h"

#include "data/DataFile.h"

namespace korvel::tester {

// Builds the whole --help text as one string: the usage part, the list of data layouts, and a
// closing note on tick files. The layouts come from knownLayoutsText(), called at each use, so
// that list is kept in one place with the data code and not copied here. The rest is fixed text,
// and nothing ties it to the parser: option names, defaults and ranges are written out by hand. A
// change to parseOptions, to the defaults in TesterOptions or to the commands of the headless
// console therefore needs the same change here.
std::string helpText()
{
    // The raw literal keeps blanks and line breaks as they stand, so the columns are aligned by
    // hand and the text starts right after the opening parenthesis to avoid a blank first line. It
    // ends at the first closing parenthesis directly followed by a double quote, so that pair must
    // not occur inside the text; a quote followed by a parenthesis, as after 14:35, is fine. The
    // first part ends with a line break so that the layouts start on their own line, and the last
    // part begins with one so that the closing note does too.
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
  --blind           start at a random bar at least 30 days into the data (within
                    --from and --to), with the dates hidden: the chart, the journal,
                    the results and the panel show the weekday and time of day and a
                    day count ("Day 12 Tue 14:35"), the panel a made-up date of the
                    same weekday (1971.01.04 is the start's week), until the data ends
                    or View > Reveal dates. The seed of the start is kept in the
                    session; the report shows the real dates
  --blind-seed N    the same, with the start chosen by N (reproducible)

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
  jump day N hh:mm | rewind day N hh:mm
                                   in a blind session: by its day count (day 1 is
                                   the start's day)
  reveal [yes]                     show a blind session's real dates ("reveal yes")
  quit                             end the tester

Data layouts:
)" + knownLayoutsText()
        + R"(
  A tick file is replayed tick by tick; the chart shows the one-minute bars of its bids.
)";
}

} // namespace korvel::tester
