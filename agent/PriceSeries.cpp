#include "PriceSeries.h"

#include "TextFormat.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string_view>

namespace {

std::vector<std::string_view> splitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return fields;
}

std::optional<std::int64_t> parseBarTime(std::string_view date, std::string_view time)
{
    const auto midnight = TextFormat::parseDate(date);
    if (!midnight || time.size() != 5 || time[2] != ':')
        return std::nullopt;
    const auto hour = TextFormat::parseUnsigned(time.substr(0, 2));
    const auto minute = TextFormat::parseUnsigned(time.substr(3, 2));
    if (!hour || !minute || *hour > 23 || *minute > 59)
        return std::nullopt;
    return *midnight + *hour * 3600 + *minute * 60;
}

std::string parseBarLine(std::string_view line, Bar &bar)
{
    const auto fields = splitFields(line);
    if (fields.size() != 7)
        return "expected 7 fields (date,time,open,high,low,close,volume), found " + std::to_string(fields.size());
    const auto time = parseBarTime(fields[0], fields[1]);
    if (!time)
        return "bad date or time \"" + std::string(fields[0]) + "," + std::string(fields[1]) + "\"";
    double prices[4];
    static constexpr const char *names[] = { "open", "high", "low", "close" };
    for (int i = 0; i < 4; ++i) {
        const auto value = TextFormat::parseDecimal(fields[2 + i]);
        if (!value || *value <= 0)
            return std::string("bad ") + names[i] + " price \"" + std::string(fields[2 + i]) + "\"";
        prices[i] = *value;
    }
    const auto volume = TextFormat::parseUnsigned(fields[6]);
    if (!volume)
        return "bad volume \"" + std::string(fields[6]) + "\"";
    bar = Bar { *time, prices[0], prices[1], prices[2], prices[3], *volume };
    if (bar.high < std::max(bar.open, bar.close) || bar.low > std::min(bar.open, bar.close))
        return "high and low do not enclose open and close";
    return {};
}

double gaussian(std::mt19937_64 &random)
{
    // Box-Muller on the engine's raw output, so the series is the same with every
    // standard library (std::normal_distribution is not specified bit for bit).
    constexpr double scale = 1.0 / 18446744073709551616.0;
    const double u1 = (static_cast<double>(random() >> 11) + 0.5) * (scale * 2048.0);
    const double u2 = static_cast<double>(random() >> 11) * (scale * 2048.0);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
}

double roundTo(double value, int digits)
{
    const double scale = std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

} // namespace

CsvResult loadCsvBars(std::istream &in)
{
    CsvResult result;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        Bar bar;
        std::string problem = parseBarLine(line, bar);
        if (problem.empty() && !result.bars.empty() && bar.time <= result.bars.back().time)
            problem = "time is not after the previous bar's";
        if (!problem.empty()) {
            result.bars.clear();
            result.error = "line " + std::to_string(number) + ": " + problem;
            return result;
        }
        result.bars.push_back(bar);
    }
    if (result.bars.empty())
        result.error = "no bars in the file";
    return result;
}

std::vector<Bar> generateBars(
    std::uint64_t seed, std::size_t count, double startPrice, int digits, std::int64_t startTime)
{
    constexpr int stepsPerBar = 12;
    std::mt19937_64 random(seed);
    std::vector<Bar> bars;
    bars.reserve(count);
    double price = startPrice;
    double logVolatility = std::log(0.00004); // per step, relative
    for (std::size_t i = 0; i < count; ++i) {
        Bar bar;
        bar.time = startTime + static_cast<std::int64_t>(i) * 60;
        bar.open = roundTo(price, digits);
        bar.high = bar.low = bar.open;
        for (int step = 0; step < stepsPerBar; ++step) {
            // Volatility itself wanders around its mean, giving calm and busy stretches.
            logVolatility += 0.02 * (std::log(0.00004) - logVolatility) + 0.05 * gaussian(random);
            price *= 1.0 + std::exp(logVolatility) * gaussian(random);
            const double quoted = roundTo(price, digits);
            bar.high = std::max(bar.high, quoted);
            bar.low = std::min(bar.low, quoted);
        }
        bar.close = roundTo(price, digits);
        bar.volume = 20 + static_cast<std::int64_t>(random() % 200);
        bars.push_back(bar);
    }
    return bars;
}

std::vector<Bar> selectRange(const std::vector<Bar> &bars, std::int64_t from, std::int64_t to)
{
    std::vector<Bar> selected;
    for (const Bar &bar : bars)
        if ((from == 0 || bar.time >= from) && (to == 0 || bar.time < to))
            selected.push_back(bar);
    return selected;
}

void barTicks(const Bar &bar, std::int64_t period, Tick out[4])
{
    const bool highFirst = bar.high - bar.open < bar.open - bar.low;
    const double first = highFirst ? bar.high : bar.low;
    const double second = highFirst ? bar.low : bar.high;
    const std::int64_t step = std::max<std::int64_t>(period / 4, 0);
    out[0] = Tick { bar.time, bar.open, true };
    out[1] = Tick { bar.time + step, first, false };
    out[2] = Tick { bar.time + 2 * step, second, false };
    out[3] = Tick { bar.time + std::max<std::int64_t>(period - 1, 0), bar.close, false };
}

std::int64_t barPeriod(const std::vector<Bar> &bars)
{
    std::int64_t period = 0;
    for (std::size_t i = 1; i < bars.size(); ++i) {
        const std::int64_t step = bars[i].time - bars[i - 1].time;
        if (step > 0 && (period == 0 || step < period))
            period = step;
    }
    return period > 0 ? period : 60;
}
