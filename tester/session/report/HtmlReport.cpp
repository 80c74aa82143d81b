// SPDX-License-Identifier: MIT
#include "session/report/HtmlReport.h"

#include "data/AtomicFile.h"
#include "data/TextFormat.h"
#include "engine/SetupStatistics.h"
#include "engine/TradingCosts.h"
#include "session/report/HtmlCurves.h"
#include "session/report/TradeShots.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace korvel::tester {

namespace HtmlReport {

namespace {

constexpr const char *style = R"(
body { font-family: sans-serif; margin: 24px; color: #222; }
h1 { font-size: 22px; } h2 { font-size: 17px; margin-top: 28px; border-bottom: 1px solid #ccc; }
table { border-collapse: collapse; font-size: 13px; margin: 6px 0; }
th, td { border: 1px solid #ccc; padding: 3px 7px; text-align: right; vertical-align: top; }
th { background: #eee; } td.text, th.text { text-align: left; }
td.note { text-align: left; max-width: 320px; white-space: pre-wrap; }
.tag { background: #e3ecfa; border-radius: 3px; padding: 0 4px; margin-right: 3px; }
img.shot { width: 160px; border: 1px solid #999; display: block; margin-bottom: 3px; }
.dim { color: #777; }
)";

std::string money(double v)
{
    return TextFormat::fixed(v, 2);
}

std::string orDash(const std::optional<double> &v, int decimals, const char *unit = "")
{
    return v ? TextFormat::fixed(*v, decimals) + unit : std::string("-");
}

std::string cell(const std::string &text, const char *cls = nullptr)
{
    return cls ? std::string("<td class=\"") + cls + "\">" + text + "</td>" : "<td>" + text + "</td>";
}

std::string headRow(std::initializer_list<const char *> names)
{
    std::string row = "<tr>";
    for (const char *name : names)
        row += std::string("<th>") + name + "</th>";
    return row + "</tr>";
}

// A table of named figures, a row each.
class FigureTable
{
public:
    void add(const std::string &name, const std::string &value)
    {
        m_rows += "<tr><th class=\"text\">" + escape(name) + "</th>" + cell(escape(value)) + "</tr>";
    }
    std::string html() const { return "<table>" + m_rows + "</table>"; }

private:
    std::string m_rows;
};

std::string figureRows(const std::vector<std::pair<std::string, std::string>> &figures)
{
    FigureTable table;
    for (const auto &[name, value] : figures)
        table.add(name, value);
    return table.html();
}

std::string settingsTable(const Input &in)
{
    const SessionFile::Session &run = in.run;
    const TesterEngine &engine = in.replay.engine();
    FigureTable rows;
    rows.add("data", run.dataFile.empty() ? "generated series, seed " + std::to_string(run.seed) : run.dataFile);
    rows.add("data SHA-256", run.checksum);
    rows.add("symbol", run.symbol.name);
    rows.add("digits", std::to_string(run.symbol.digits));
    if (in.replay.realTicks()) {
        const TesterEngine::SpreadFigures spread = engine.spread();
        rows.add("spread (points)",
            "each tick's own: average " + TextFormat::fixed(spread.average, 1) + ", widest "
                + TextFormat::fixed(spread.widest, 0));
    } else {
        rows.add("spread (points)", std::to_string(run.symbol.spreadPoints) + ", fixed");
    }
    const TradingCosts &costs = run.symbol.costs;
    rows.add("commission (per lot and side)", money(costs.commission));
    rows.add("swap long / short (points per lot and night)",
        TextFormat::fixed(costs.swapLong, 2) + " / " + TextFormat::fixed(costs.swapShort, 2));
    rows.add("triple swap night", TradingCostRules::weekdayName(costs.tripleSwapDay));
    rows.add("contract size", TextFormat::fixed(run.symbol.contractSize, 2));
    rows.add("account currency", run.currency);
    rows.add("starting balance", money(run.account.startBalance));
    rows.add("leverage", "1:" + std::to_string(run.account.leverage));
    rows.add("margin call / stop-out (%)",
        TextFormat::fixed(run.account.marginCallLevel, 0) + " / " + TextFormat::fixed(run.account.stopOutLevel, 0));
    if (run.from != 0 || run.to != 0)
        rows.add("days",
            (run.from ? TextFormat::dateTime(run.from) : std::string("start")) + " to "
                + (run.to ? TextFormat::dateTime(run.to) : std::string("end")));
    const auto &bars = in.replay.bars();
    if (!bars.empty())
        rows.add("replayed",
            TextFormat::dateTime(bars[in.replay.historyBars()].time) + " to " + TextFormat::dateTime(engine.time())
                + (engine.ended() ? " (the end of the data)" : ""));
    return rows.html();
}

struct Costs
{
    double commission = 0;
    double swap = 0;
};

Costs costsOf(const TesterEngine &engine)
{
    Costs costs;
    for (const ClosedOrder &c : engine.history()) {
        costs.commission += c.order.commission;
        costs.swap += c.order.swap;
    }
    for (const Order &o : engine.openOrders()) {
        costs.commission += o.commission;
        costs.swap += o.swap;
    }
    return costs;
}

std::string statisticsTable(const TesterEngine &engine)
{
    const TradeReport r = engine.report();
    const Costs costs = costsOf(engine);
    return figureRows({
        { "trades", std::to_string(r.trades) },
        { "net profit", money(r.netProfit) },
        { "gross profit", money(r.grossProfit) },
        { "gross loss", money(r.grossLoss) },
        { "win rate", orDash(r.winRate(), 1, " %") },
        { "profit factor", orDash(r.profitFactor(), 2) },
        { "expectancy", orDash(r.expectancy(), 2) },
        { "average win / loss", money(r.averageWin) + " / " + money(r.averageLoss) },
        { "largest win / loss", money(r.largestWin) + " / " + money(r.largestLoss) },
        { "longest win / loss streak",
            std::to_string(r.longestWinStreak) + " / " + std::to_string(r.longestLossStreak) },
        { "maximum drawdown", money(r.maxDrawdown) + " (" + TextFormat::fixed(r.maxDrawdownPercent, 2) + " %)" },
        { "commission", money(costs.commission) },
        { "swap", money(costs.swap) },
        { "balance / equity", money(engine.balance()) + " / " + money(engine.equity()) },
        { "still open", std::to_string(engine.openOrders().size()) + " orders" },
    });
}

std::string setupTables(const Input &in)
{
    const TesterEngine &engine = in.replay.engine();
    std::string html;
    for (const SetupStatistics::Breakdown by : SetupStatistics::breakdowns) {
        html += std::string("<h3>By ") + SetupStatistics::name(by) + "</h3><table>"
            + headRow({ SetupStatistics::name(by), "trades", "win rate", "average R", "profit factor", "net profit",
                "expectancy" });
        const auto rows = SetupStatistics::breakdown(by, engine.history(), in.replay.trades(), engine.symbol());
        for (const SetupStatistics::Row &row : rows)
            html += "<tr>" + cell(escape(row.key), "text") + cell(std::to_string(row.trades))
                + cell(orDash(row.winRate(), 1, " %")) + cell(orDash(row.averageR(), 2))
                + cell(orDash(row.profitFactor(), 2)) + cell(money(row.netProfit)) + cell(orDash(row.expectancy(), 2))
                + "</tr>";
        if (rows.empty())
            html += "<tr><td class=\"text dim\" colspan=\"7\">no closed trades</td></tr>";
        html += "</table>";
    }
    return html;
}

std::string tagsAndNote(const TradeNote *note)
{
    if (!note)
        return cell("", "note");
    std::string html;
    for (const std::string &tag : note->tags)
        html += "<span class=\"tag\">" + escape(tag) + "</span>";
    if (!note->text.empty())
        html += (html.empty() ? "" : "<br>") + escape(note->text);
    return cell(html, "note");
}

// The thumbnails of a trade's pictures that are on the disk, linked relative to the page.
std::string shotsCell(const Input &in, std::int64_t ticket, std::int64_t entry, std::optional<std::int64_t> exit)
{
    if (in.shotsFolder.empty())
        return cell("", "text");
    std::string html;
    const auto add = [&](bool isEntry, std::int64_t time) {
        const QString file = QString::fromStdString(in.shotsFolder + "/" + TradeShots::fileName(ticket, isEntry, time));
        if (!QFileInfo(file).isFile())
            return;
        const QString link = QDir(QString::fromStdString(in.pageFolder)).relativeFilePath(file);
        // The link is a path: characters that mean something in a URL are escaped as such.
        const std::string href = escape(QString::fromLatin1(QUrl::toPercentEncoding(link, "/")).toStdString());
        html += "<a href=\"" + href + "\"><img class=\"shot\" src=\"" + href + "\" alt=\""
            + (isEntry ? "entry" : "exit") + "\"></a>";
    };
    add(true, entry);
    if (exit)
        add(false, *exit);
    return cell(html, "text");
}

std::string tradesTable(const Input &in)
{
    const TesterEngine &engine = in.replay.engine();
    const int digits = engine.symbol().digits;
    const auto &stops = in.replay.trades().firstStops();
    std::string html = "<table>"
        + headRow({ "ticket", "type", "lots", "open time", "open price", "first SL", "SL", "TP", "close time",
            "close price", "closed by", "profit", "commission", "swap", "R", "tags and note", "pictures" });
    const auto price = [&](double v) { return v == 0 ? std::string("-") : TextFormat::fixed(v, digits); };
    for (const ClosedOrder &c : engine.history()) {
        const Order &o = c.order;
        const auto first = stops.find(o.id);
        html += "<tr>" + cell(std::to_string(o.id)) + cell(typeWord(o.type), "text")
            + cell(TextFormat::fixed(o.lots, 2)) + cell(TextFormat::dateTime(o.openTime)) + cell(price(o.price))
            + cell(first == stops.end() ? "-" : price(first->second)) + cell(price(o.sl)) + cell(price(o.tp))
            + cell(TextFormat::dateTime(c.closeTime)) + cell(price(c.closePrice)) + cell(escape(c.reason), "text")
            + cell(money(c.profit)) + cell(money(o.commission)) + cell(money(o.swap))
            + cell(orDash(SetupStatistics::rOf(c, stops, engine.symbol()), 2))
            + tagsAndNote(in.replay.trades().find(o.id)) + shotsCell(in, o.id, o.openTime, c.closeTime) + "</tr>";
    }
    for (const Order &o : engine.openOrders()) {
        const auto first = stops.find(o.id);
        html += "<tr class=\"dim\">" + cell(std::to_string(o.id)) + cell(typeWord(o.type), "text")
            + cell(TextFormat::fixed(o.lots, 2)) + cell(TextFormat::dateTime(o.openTime)) + cell(price(o.price))
            + cell(first == stops.end() ? "-" : price(first->second)) + cell(price(o.sl)) + cell(price(o.tp))
            + cell("-") + cell("-") + cell(isPending(o.type) ? "pending" : "still open", "text")
            + cell(isPending(o.type) ? "-" : money(engine.profitOf(o))) + cell(money(o.commission))
            + cell(money(o.swap)) + cell("-") + tagsAndNote(in.replay.trades().find(o.id))
            + shotsCell(in, o.id, o.openTime, std::nullopt) + "</tr>";
    }
    if (engine.history().empty() && engine.openOrders().empty())
        html += "<tr><td class=\"text dim\" colspan=\"17\">no trades</td></tr>";
    return html + "</table>";
}

std::string droppedTable(const Input &in)
{
    const auto &dropped = in.replay.trades().dropped();
    if (dropped.empty())
        return {};
    const int digits = in.replay.engine().symbol().digits;
    std::string html = "<h2>Trades a rewind dropped</h2><p class=\"dim\">Taken back by a rewind; kept here for "
                       "their notes. They count in no figure above.</p><table>"
        + headRow({ "ticket", "type", "lots", "open time", "open price", "close time", "close price", "profit",
            "tags and note", "pictures" });
    for (const DroppedTrade &d : dropped) {
        const Order &o = d.trade.order;
        const bool closed = !d.wasOpen && d.trade.closeTime != 0;
        html += "<tr>" + cell(std::to_string(o.id)) + cell(typeWord(o.type), "text")
            + cell(TextFormat::fixed(o.lots, 2)) + cell(o.openTime ? TextFormat::dateTime(o.openTime) : "-")
            + cell(TextFormat::fixed(o.price, digits)) + cell(closed ? TextFormat::dateTime(d.trade.closeTime) : "open")
            + cell(closed ? TextFormat::fixed(d.trade.closePrice, digits) : "-")
            + cell(closed ? money(d.trade.profit) : "-") + tagsAndNote(&d.note)
            + shotsCell(in, o.id, o.openTime, closed ? std::optional<std::int64_t>(d.trade.closeTime) : std::nullopt)
            + "</tr>";
    }
    return html + "</table>";
}

} // namespace

std::string escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string page(const Input &in)
{
    const TesterEngine &engine = in.replay.engine();
    const std::string title = "Backtest report: " + escape(in.run.symbol.name);
    std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + title
        + "</title><style>" + style + "</style></head><body>\n<h1>" + title + "</h1>\n";
    html += "<h2>Settings</h2>" + settingsTable(in) + '\n';
    html += "<h2>Statistics</h2>" + statisticsTable(engine) + '\n';
    const std::string curve = HtmlCurves::equityAndBalance(in.replay.curve(), in.replay.bars());
    html += "<h2>Equity and balance</h2>"
        + (curve.empty() ? std::string("<p class=\"dim\">no bar has closed yet</p>")
                         : "<div id=\"equity\">" + curve + "</div>")
        + '\n';
    const std::string falls = HtmlCurves::drawdown(in.replay.curve(), engine.settings().startBalance, in.replay.bars());
    html += "<h2>Drawdown</h2>" + (falls.empty() ? std::string() : "<div id=\"drawdown\">" + falls + "</div>") + '\n';
    html += "<h2>Statistics by setup</h2><p class=\"dim\">R is a trade's result (profit, commission and swap) over "
            "its risk at its first stop loss; a trade without one has no R (-).</p>"
        + setupTables(in) + '\n';
    html += "<h2>Trades</h2>";
    if (!in.shotsFolder.empty())
        html += "<p class=\"dim\">Chart pictures at entry and exit, in the folder "
            + escape(QDir(QString::fromStdString(in.pageFolder))
                         .relativeFilePath(QString::fromStdString(in.shotsFolder))
                         .toStdString())
            + " (relative to this page).</p>";
    html += tradesTable(in) + '\n' + droppedTable(in) + "\n</body></html>\n";
    return html;
}

std::string write(const std::string &path, const ReplaySession &replay, const SessionFile::Session &run,
    const std::string &shotsFolder)
{
    const QFileInfo target(QString::fromStdString(path));
    const Input input { replay, run, shotsFolder, target.absolutePath().toStdString() };
    const std::string error = writeFileAtomically(path, page(input));
    return error.empty() ? "report written to " + path : "writing the report failed: " + error;
}

bool isHtmlName(const std::string &path)
{
    const QString name = QString::fromStdString(path).toLower();
    return name.endsWith(".html") || name.endsWith(".htm");
}

} // namespace HtmlReport

} // namespace korvel::tester
