// SPDX-License-Identifier: MIT
// The HTML report's content: settings and checksum, curves, the tables by setup, every
// trade with its costs, note, tags and pictures, dropped trades, and the trader's texts
// escaped.
#include "session/report/HtmlReport.h"
#include "data/TextFormat.h"
#include "session/SessionKeeper.h"
#include "session/report/HtmlCurves.h"
#include "session/report/TradeShots.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace korvel::tester;

namespace {

// The arguments are fixed, 600 bars from midnight on 15 January 2024, and the vector is shared as
// const, so a replay and a checksum can use the same bars without either changing them.
std::shared_ptr<const std::vector<Bar>> someBars()
{
    return std::make_shared<const std::vector<Bar>>(
        generateBars(11, 600, 1.08500, 5, *TextFormat::toEpoch(2024, 1, 15, 0, 0)));
}

// An exact substring search that knows no HTML: a part to look for must be spelled as the page
// writes it, with its tags and its escapes.
bool has(const std::string &page, const std::string &part)
{
    return page.find(part) != std::string::npos;
}

// Builds one closed trade, one trade dropped by a rewind and one still open. The members are
// initialised in the order they are declared, so bars must stay ahead of replay, which is built
// from it.
struct Journal
{
    std::shared_ptr<const std::vector<Bar>> bars = someBars();
    ReplaySession replay { bars, SymbolSpec {}, AccountSettings {} };
    SessionFile::Session run;

    Journal()
    {
        TesterOptions options;
        // The ampersand, the angle brackets and the space make the path itself a test of the
        // escaping.
        options.dataFile = "/data/a&b <EURUSD>.csv";
        // These costs reach the run's description alone. The replay above was built with
        // SymbolSpec {}, so the page's cost settings are checked against the run and not against
        // what the trade paid.
        options.symbol.costs = TradingCosts { 3.5, -7.25, 1.5, 5 };
        run = SessionFile::describe(options, SessionFile::barsChecksum(*bars));
        for (int i = 0; i < 40; ++i)
            replay.stepTick();
        // The stop lies 0.0020 under the bid, the losing side of a buy: a bid of 1.08500 gives the
        // text 1.08300.
        const std::string sl = TextFormat::fixed(replay.engine().bid() - 0.0020, 5);
        replay.handleMessage("OP_Buy,0.10,0," + sl); // #1
        for (int i = 0; i < 40; ++i)
            replay.stepTick();
        replay.handleMessage("Close_Order,1");
        replay.noteTrade(1, "<script>alert('x')</script> & done");
        replay.tagTrade(1, "breakout", true);
        // These ticks put distance between the close and the sell. The rewind below goes back one
        // tick, so it lands after the close and trade 1 keeps its note and tag.
        for (int i = 0; i < 8; ++i)
            replay.stepTick();
        replay.handleMessage("OP_Sell,0.10,0,0"); // #2, dropped below
        replay.noteTrade(2, "a dropped idea");
        // The sell was sent at the current tick, so replaying the log to one tick earlier leaves
        // it out. Its number becomes free and the next order is #2 again.
        replay.replay(replay.log(), replay.tickIndex() - 1, false);
        replay.handleMessage("OP_Sell,0.20,0,0"); // #2 again, still open
    }
};

// Renders the page in memory from the journal and looks for fragments of it. The journal's trades
// differ in state, so a fragment can be tied to the closed, the dropped or the open one.
TEST(HtmlReport, ThePageHoldsSettingsCurvesSetupsTradesAndDroppedTrades)
{
    Journal j;
    QTemporaryDir folder;
    const std::string shots = folder.path().toStdString() + "/session-1-shots";
    QDir().mkpath(QString::fromStdString(shots));
    // The first closed trade is #1. The reference points into the engine's history, so the replay
    // must not be stepped or rewound while it is in use.
    const Order &first = j.replay.engine().history().at(0).order;
    const std::string entryShot = TradeShots::fileName(1, true, first.openTime);
    // Opening for writing creates an empty file, which is enough here: the page links the picture
    // by its name, made from the trade's number, side and open time.
    QFile(QString::fromStdString(shots + "/" + entryShot)).open(QIODevice::WriteOnly);

    // The last argument is the folder the page would lie in. The picture's link is expected
    // without that folder's path.
    const std::string page = HtmlReport::page({ j.replay, j.run, shots, folder.path().toStdString() });
    EXPECT_TRUE(has(page, "<!DOCTYPE html>"));
    EXPECT_TRUE(has(page, j.run.checksum)) << "the data's SHA-256";
    EXPECT_TRUE(has(page, "/data/a&amp;b &lt;EURUSD&gt;.csv"));
    EXPECT_TRUE(has(page, "commission (per lot and side)</th><td>3.50</td>")) << "the cost settings";
    EXPECT_TRUE(has(page, "swap long / short (points per lot and night)</th><td>-7.25 / 1.50</td>"));
    EXPECT_TRUE(has(page, "triple swap night</th><td>Friday</td>"));
    // The journal sets no spread, so this is the default of TesterOptions.
    EXPECT_TRUE(has(page, "spread (points)</th><td>10, fixed</td>"));
    EXPECT_TRUE(has(page, "<polyline fill=\"none\" stroke=\"" + std::string(HtmlCurves::equityColour)));
    EXPECT_TRUE(has(page, "<polygon fill=\"" + std::string(HtmlCurves::drawdownColour)));
    for (const char *breakdown : { "By tag", "By weekday", "By hour of entry", "By side" })
        EXPECT_TRUE(has(page, breakdown)) << breakdown;
    // The row counts one trade, as trade 1 is the one that was tagged.
    EXPECT_TRUE(has(page, "<td class=\"text\">breakout</td><td>1</td>")) << "the tag's row";
    EXPECT_TRUE(has(page, "<th class=\"text\">commission</th>"));
    EXPECT_TRUE(has(page, "<th class=\"text\">swap</th>"));

    // The trader's note is text, never markup.
    EXPECT_FALSE(has(page, "<script>"));
    EXPECT_TRUE(has(page, "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; done"));
    EXPECT_TRUE(has(page, "<span class=\"tag\">breakout</span>"));
    // The entry picture is on the disk and linked relative to the page; the exit one is not.
    EXPECT_TRUE(has(page, "src=\"session-1-shots/" + entryShot + "\""));
    EXPECT_FALSE(has(page, "-exit-"));
    // The dropped trade keeps its note apart; the new #2 is still open, without it.
    const std::size_t dropped = page.find("Trades a rewind dropped");
    // Stops here if the heading is missing, as the position is compared below.
    ASSERT_NE(dropped, std::string::npos);
    // A search gives the first match, so a copy of the note in the trade list above the heading
    // would fail this.
    EXPECT_GT(page.find("a dropped idea"), dropped);
    EXPECT_TRUE(has(page, "still open"));
}

// The dates under both curves name the first and the last bar the curve closed by their open
// time, as the chart shows them, never the bar's last second. From a bar file the curve's
// points are the bars' ends; from a tick file they are the last tick of each bar.
TEST(HtmlReport, CurveDatesAreTheBarsOpenTimes)
{
    const std::int64_t monday = *TextFormat::toEpoch(2024, 1, 15, 0, 0);
    std::vector<Bar> hours = generateBars(5, 6, 1.08500, 5, monday);
    // Spreads the bars an hour apart. Three steps then end with the bar opened at 02:00, whose
    // last second is 02:59:59, the ending that must not show up as a date.
    for (std::size_t i = 0; i < hours.size(); ++i)
        hours[i].time = monday + std::int64_t(i) * 3600;
    ReplaySession replay { std::make_shared<const std::vector<Bar>>(hours), SymbolSpec {}, AccountSettings {} };
    for (int i = 0; i < 3; ++i)
        replay.stepBar();
    ASSERT_EQ(replay.curve().size(), 3u);

    const std::vector<Bar> minutes = generateBars(5, 6, 1.08500, 5, monday + 9 * 3600);
    // The points lie 41, 65 and 197 seconds after 09:00, so in the minute bars of 09:00, 09:01 and
    // 09:03. The last is 09:03:17 and must be labelled 09:03:00. No point falls in the 09:02 bar.
    const std::vector<CurvePoint> fromTicks = { { monday + 9 * 3600 + 41, 10000, 10000 },
        { monday + 9 * 3600 + 60 + 5, 10000, 9990 }, { monday + 9 * 3600 + 180 + 17, 10010, 10010 } };

    struct Case
    {
        const char *name;
        // The curve and the bars are held by reference, so what they refer to must outlive the
        // table.
        const std::vector<CurvePoint> &curve;
        const std::vector<Bar> &bars;
        const char *first, *last, *never;
    };
    const Case cases[] = {
        { "bars", replay.curve(), replay.bars(), "2024.01.15 00:00:00", "2024.01.15 02:00:00", ":59:59" },
        { "ticks", fromTicks, minutes, "2024.01.15 09:00:00", "2024.01.15 09:03:00", ":17<" },
    };
    for (const Case &c : cases) {
        for (const std::string &svg :
            { HtmlCurves::equityAndBalance(c.curve, c.bars), HtmlCurves::drawdown(c.curve, 10000, c.bars) }) {
            // The bracket before the date and the closing tag after it make the match a whole
            // label, not a part of a longer text.
            EXPECT_TRUE(has(svg, std::string(">") + c.first + "</text>")) << c.name << '\n' << svg;
            EXPECT_TRUE(has(svg, std::string(">") + c.last + "</text>")) << c.name << '\n' << svg;
            EXPECT_FALSE(has(svg, c.never)) << c.name;
        }
    }
}

TEST(HtmlReport, ReportNamesAndPictureNames)
{
    struct Case
    {
        const char *path;
        bool html;
    };
    // The ending decides, in upper or lower case. A bare "html" has no ending, and in "a.html.txt"
    // the last one counts.
    for (const Case c : { Case { "out.html", true }, Case { "OUT.HTM", true }, Case { "report.txt", false },
             Case { "html", false }, Case { "a.html.txt", false } })
        EXPECT_EQ(HtmlReport::isHtmlName(c.path), c.html) << c.path;
    EXPECT_EQ(TradeShots::folderFor("/x/autosave-1.json"), "/x/autosave-1-shots");
    // The dot belongs to the folder's name. Cutting at the last dot of the whole path would give
    // "/x-shots".
    EXPECT_EQ(TradeShots::folderFor("/x.y/session"), "/x.y/session-shots");
    EXPECT_EQ(
        TradeShots::fileName(12, false, *TextFormat::toEpoch(2024, 1, 15, 9, 30)), "12-exit-2024-01-15-093000.png");
    EXPECT_EQ(TradeShots::fileName(12, true, *TextFormat::toEpoch(2024, 1, 15, 9, 30), "H4-2"),
        "12-entry-2024-01-15-093000-H4-2.png")
        << "another chart window's picture is named by its chart";
}

TEST(HtmlReport, WritingIsWholeOrAnErrorLine)
{
    Journal j;
    QTemporaryDir folder;
    const std::string path = folder.path().toStdString() + "/report.html";
    EXPECT_EQ(HtmlReport::write(path, j.replay, j.run, {}), "report written to " + path);
    EXPECT_GT(QFile(QString::fromStdString(path)).size(), 1000);
    // The folder "no/such" does not exist, so the write has to fail, and the failure comes back as
    // a line of text.
    const std::string line
        = HtmlReport::write(folder.path().toStdString() + "/no/such/folder.html", j.replay, j.run, {});
    // Searching backwards from position 0 can match at the very start alone, so this asks whether
    // the line begins with the text.
    EXPECT_EQ(line.rfind("writing the report failed: ", 0), 0u) << line;
}

} // namespace
