// SPDX-License-Identifier: MIT
#pragma once
// What the data loading benchmarks share: civil dates both ways, and a child process that
// loads once and reports its resident memory growth.

#include "session/Sha256.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace korvel::tester;

namespace LoadBench {

struct CivilDate
{
    int year, month, day;
};

// The civil date of a day count (days since 1970-01-01).
inline CivilDate civilDate(std::int64_t days)
{
    const std::int64_t z = days + 719468, era = (z >= 0 ? z : z - 146096) / 146097, doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1), m = int(mp < 10 ? mp + 3 : mp - 9);
    return { int(yoe + era * 400 + (m <= 2)), m, d };
}

// The day count of a civil date.
inline std::int64_t daysFromCivil(int y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return std::int64_t(era) * 146097 + doe - 719468;
}

// `count` decimal digits at `at` as a number (no checks: the benchmarks' files are good).
inline int digitsOf(const char *at, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (at[i] - '0');
    return value;
}

// Resident kilobytes of this process: "VmRSS:" now, "VmHWM:" at its peak.
inline std::size_t statusKb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stoul(line.substr(std::strlen(field)));
    return 0;
}

// Runs `load` (returning the number of items it holds, while it still holds them) once in a
// child process; sets the counters held_per_<item> and peak_per_<item>: its resident memory
// growth while holding them and at its peak, in bytes over the count.
template <typename Load> void childMemory(benchmark::State &state, const std::string &item, Load load)
{
    double figures[3] = {};
    for (auto _ : state) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            const std::size_t before = statusKb("VmRSS:");
            double out[3] = {};
            out[0] = double(load([&out, before] {
                out[1] = double(statusKb("VmRSS:") - before);
                out[2] = double(statusKb("VmHWM:") - before);
            }));
            const ssize_t written = ::write(pipeFds[1], out, sizeof out);
            ::_exit(written == ssize_t(sizeof out) ? 0 : 1);
        }
        ::close(pipeFds[1]);
        const ssize_t got = ::read(pipeFds[0], figures, sizeof figures);
        ::close(pipeFds[0]);
        ::waitpid(child, nullptr, 0);
        if (got != ssize_t(sizeof figures))
            state.SkipWithError("the child did not report");
    }
    state.counters[item + "s"] = figures[0];
    state.counters["held_per_" + item] = figures[1] * 1024 / figures[0];
    state.counters["peak_per_" + item] = figures[2] * 1024 / figures[0];
}

// The floor of the load benchmarks: a plain hand-written reader of a file's lines in 64 KiB
// reads, handing each read to `sink` (a hash, or nothing) and each line but the header to
// `line`, which reads it into one `Item`. `bytesPerLine` sizes the room reserved at the start.
template <typename Item, typename LineReader, typename Sink>
std::vector<Item> plainLoad(const std::string &path, std::size_t bytesPerLine, LineReader line, Sink sink)
{
    std::vector<Item> items;
    const int fd = ::open(path.c_str(), O_RDONLY);
    items.reserve(std::size_t(::lseek(fd, 0, SEEK_END)) / bytesPerLine);
    ::lseek(fd, 0, SEEK_SET);
    std::string buffer(1 << 16, '\0');
    std::size_t kept = 0;
    bool header = true;
    while (true) {
        if (kept == buffer.size())
            buffer.resize(buffer.size() * 2);
        const ssize_t got = ::read(fd, buffer.data() + kept, buffer.size() - kept);
        if (got <= 0)
            break;
        sink(std::string_view(buffer.data() + kept, std::size_t(got)));
        const std::size_t end = kept + std::size_t(got);
        std::size_t start = 0;
        for (const char *newline;
             (newline = static_cast<const char *>(std::memchr(buffer.data() + start, '\n', end - start)));) {
            if (!header)
                items.push_back(line(buffer.data() + start));
            header = false;
            start = std::size_t(newline - buffer.data()) + 1;
        }
        kept = end - start;
        std::memmove(buffer.data(), buffer.data() + start, kept);
    }
    ::close(fd);
    return items;
}

// The counters of a load: items read, bytes held and nanoseconds for each (`unit`: "bar",
// "tick").
inline void setLoadCounters(benchmark::State &state, const std::string &unit, std::size_t count, std::size_t heldBytes)
{
    state.counters[unit + "s"] = double(count);
    state.counters["bytes_per_" + unit] = double(heldBytes) / double(count);
    state.counters["ns_per_" + unit] = benchmark::Counter(
        double(count) * double(state.iterations()) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The generated files of a benchmark, written once per count on first use and removed by
// removeFiles() at the end.
inline std::map<std::size_t, std::string> &files()
{
    static std::map<std::size_t, std::string> written;
    return written;
}
template <typename Writer> const std::string &file(std::size_t count, Writer write)
{
    std::string &path = files()[count];
    if (path.empty())
        path = write(count);
    return path;
}
inline void removeFiles()
{
    for (const auto &[count, path] : files())
        ::unlink(path.c_str());
}

// The floor's benchmark: `Parser::load` over the file, hashing as it reads when `hashed`.
template <typename Parser>
void plainParserBench(benchmark::State &state, const std::string &path, const std::string &unit, bool hashed)
{
    std::size_t count = 0, held = 0;
    for (auto _ : state) {
        Sha256 hash;
        const auto items = hashed ? Parser::load(path, [&hash](std::string_view bytes) { hash.add(bytes); })
                                  : Parser::load(path, [](std::string_view) {});
        if (hashed)
            benchmark::DoNotOptimize(hash.hex());
        count = items.size();
        held = items.capacity() * sizeof(items.front());
    }
    setLoadCounters(state, unit, count, held);
}

} // namespace LoadBench
