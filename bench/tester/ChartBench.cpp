// SPDX-License-Identifier: MIT
// The tester window's costs with a million one-minute bars: one chart paint at the default
// zoom and fully zoomed out (bare, with three indicators, and with three indicators and 50
// drawings), and loading a million-line CSV file.
#include "data/CsvReader.h"
#include "data/PriceSeries.h"
#include "data/TextFormat.h"
#include "window/ChartWidget.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>

using namespace korvel::tester;

namespace {

constexpr std::size_t millionBars = 1000000;

std::shared_ptr<const std::vector<Bar>> millionOfBars()
{
    static const auto bars = std::make_shared<const std::vector<Bar>>(
        generateBars(20240115, millionBars, 1.08500, 5, *TextFormat::toEpoch(2020, 1, 1, 0, 0)));
    return bars;
}

// 50 drawings of every kind over the newest hundred candles, all in sight at the default
// zoom: the most a paint has to draw.
std::vector<Drawings::Drawing> fiftyDrawings(const std::vector<Bar> &bars)
{
    std::vector<Drawings::Drawing> drawings;
    const double close = bars.back().close;
    for (std::size_t i = 0; i < 50; ++i) {
        const auto kind = static_cast<Drawings::Kind>(i % 4);
        const Bar &from = bars[bars.size() - 110 + i * 2];
        const Bar &to = bars[bars.size() - 60 + i];
        const double offset = 0.0002 * double(i % 10);
        drawings.push_back({ kind, { from.time, close - 0.0010 + offset }, { to.time, close + 0.0008 - offset } });
    }
    return drawings;
}

void paintChart(benchmark::State &state, bool zoomedOut, bool withIndicators = false, bool withDrawings = false)
{
    const auto bars = millionOfBars();
    ChartWidget chart;
    chart.resize(1100, 460);
    chart.setSeries(bars, QStringLiteral("EURUSD"), 5);
    chart.setTimeframe(60);
    ChartMath::ReplayPoint point;
    point.replayed = bars->size() - 1;
    point.forming = bars->back();
    chart.setReplay(point, bars->back().close, bars->back().close + 0.0001);
    chart.setLines({ TesterEngine::LineState { true, bars->back().close + 0.002 },
        TesterEngine::LineState { true, bars->back().close - 0.002 }, TesterEngine::LineState {} });
    if (zoomedOut)
        chart.zoomOutFully();
    if (withIndicators) {
        chart.addIndicator({ Indicators::Kind::Ema, 50, 2 });
        chart.addIndicator({ Indicators::Kind::Bollinger, 20, 2 });
        chart.addIndicator({ Indicators::Kind::Rsi, 14, 2 });
    }
    if (withDrawings) {
        chart.setDrawings(fiftyDrawings(*bars));
    }
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        chart.render(&image);
        benchmark::ClobberMemory();
    }
    state.counters["candles_visible"] = chart.width() / chart.candleWidth();
}

void chartPaintDefaultZoom(benchmark::State &state)
{
    paintChart(state, false);
}

void chartPaintZoomedOut(benchmark::State &state)
{
    paintChart(state, true);
}

void chartPaintWithThreeIndicators(benchmark::State &state)
{
    paintChart(state, false, true);
}

void chartPaintZoomedOutWithThreeIndicators(benchmark::State &state)
{
    paintChart(state, true, true);
}

void chartPaintWithThreeIndicatorsAndFiftyDrawings(benchmark::State &state)
{
    paintChart(state, false, true, true);
}

void chartPaintZoomedOutWithThreeIndicatorsAndFiftyDrawings(benchmark::State &state)
{
    paintChart(state, true, true, true);
}

void loadMillionLineCsv(benchmark::State &state)
{
    const auto bars = millionOfBars();
    const std::string path = "/tmp/korvel-bench-" + std::to_string(::getpid()) + ".csv";
    {
        std::ofstream out(path, std::ios::binary);
        for (const Bar &bar : *bars) {
            const std::string stamp = TextFormat::dateTime(bar.time);
            out << stamp.substr(0, 10) << ',' << stamp.substr(11, 5) << ',' << TextFormat::fixed(bar.open, 5) << ','
                << TextFormat::fixed(bar.high, 5) << ',' << TextFormat::fixed(bar.low, 5) << ','
                << TextFormat::fixed(bar.close, 5) << ',' << bar.volume << '\n';
        }
    }
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        const CsvResult result = loadCsvBars(in);
        if (result.bars.size() != bars->size())
            state.SkipWithError(("load failed: " + result.error).c_str());
        benchmark::DoNotOptimize(result.bars.data());
    }
    std::remove(path.c_str());
}

BENCHMARK(chartPaintDefaultZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(chartPaintZoomedOut)->Unit(benchmark::kMillisecond);
BENCHMARK(chartPaintWithThreeIndicators)->Unit(benchmark::kMillisecond);
BENCHMARK(chartPaintZoomedOutWithThreeIndicators)->Unit(benchmark::kMillisecond);
BENCHMARK(chartPaintWithThreeIndicatorsAndFiftyDrawings)->Unit(benchmark::kMillisecond);
BENCHMARK(chartPaintZoomedOutWithThreeIndicatorsAndFiftyDrawings)->Unit(benchmark::kMillisecond);
BENCHMARK(loadMillionLineCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
