// SPDX-License-Identifier: MIT
// The HTML report as a browser shows it: headless Chromium takes a picture of a report of
// a few trades, and the picture must show the equity curve (a wide run of its colour) and
// the drawdown area. Exits 77 (skipped) without Chromium.
#include "data/TextFormat.h"
#include "session/report/HtmlCurves.h"
#include "session/report/HtmlReport.h"

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

using namespace korvel::tester;

namespace {

struct Area
{
    int count = 0;
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

// The pixels of a colour (within a little, for smoothing) and where they lie.
Area find(const QImage &image, const QColor &colour)
{
    Area area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue())
                > 40)
                continue;
            ++area.count;
            area.left = std::min(area.left, x);
            area.right = std::max(area.right, x);
            area.top = std::min(area.top, y);
            area.bottom = std::max(area.bottom, y);
        }
    return area;
}

int fail(const char *what)
{
    std::fprintf(stderr, "FAIL: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty()) {
        std::printf("SKIP: no chromium on the PATH (Debian's chromium package; scripts/deps.sh installs it)\n");
        return 77;
    }
    QTemporaryDir folder;
    // A replay of a trading week with a buy, a sell and a note.
    const auto bars = std::make_shared<const std::vector<Bar>>(
        generateBars(20240115, 3000, 1.08500, 5, *TextFormat::toEpoch(2024, 1, 15, 0, 0)));
    ReplaySession replay(bars, SymbolSpec {}, AccountSettings {});
    for (int i = 0; i < 2000; ++i)
        replay.stepTick();
    replay.handleMessage("OP_Buy,1.00,0,0");
    for (int i = 0; i < 3000; ++i)
        replay.stepTick();
    replay.handleMessage("Close_Order,1");
    replay.noteTrade(1, "a <b>note</b> & more");
    replay.handleMessage("OP_Sell,1.00,0,0");
    for (int i = 0; i < 4000; ++i)
        replay.stepTick();
    SessionFile::Session run = SessionFile::describe(TesterOptions {}, SessionFile::barsChecksum(*bars));
    const QString page = folder.path() + "/report.html";
    const std::string written = HtmlReport::write(page.toStdString(), replay, run, {});
    std::printf("%s\n", written.c_str());

    const QString picture = folder.path() + "/report.png";
    QProcess browser;
    browser.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", folder.path()); // never the user's profile
    browser.setProcessEnvironment(environment);
    browser.start(chromium,
        { "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars", "--no-first-run",
            "--user-data-dir=" + folder.path() + "/profile", "--window-size=1200,1400", "--screenshot=" + picture,
            QUrl::fromLocalFile(page).toString() });
    if (!browser.waitForFinished(120000)) {
        browser.kill();
        browser.waitForFinished();
        return fail("chromium did not finish within two minutes");
    }
    const QImage image(picture);
    if (image.isNull())
        return fail("chromium wrote no picture");
    if (const char *keep = std::getenv("KORVEL_REPORT_PICTURE"); keep && *keep)
        image.save(QString::fromLocal8Bit(keep));

    const Area equity = find(image, QColor(HtmlCurves::equityColour));
    const Area drawdown = find(image, QColor(HtmlCurves::drawdownColour));
    std::printf("equity colour: %d pixels in x %d..%d, y %d..%d; drawdown colour: %d pixels in y %d..%d\n",
        equity.count, equity.left, equity.right, equity.top, equity.bottom, drawdown.count, drawdown.top,
        drawdown.bottom);
    // The curve runs across its chart, 900 pixels wide less the axis: a line, not a dot.
    if (equity.count < 500 || equity.right - equity.left < 700 || equity.bottom - equity.top < 10)
        return fail("the equity curve is not drawn across its chart");
    if (drawdown.count < 200 || drawdown.top <= equity.top)
        return fail("the drawdown area is not drawn below the equity curve");
    std::printf("PASS\n");
    return 0;
}
