// SPDX-License-Identifier: MIT
#include "engine/BlindDates.h"

#include "data/TextFormat.h"

#include <algorithm>
#include <optional>
#include <random>

namespace korvel::tester {

namespace BlindDates {
namespace {

// Picks the bar a blind replay begins at, and rewrites times so that the calendar date is hidden
// while weekday and time of day remain. The hiding rests on whole day numbers since 1970, rounded
// down, from which the Monday of a week, the weekday and the count from the start's day follow. A
// Shield keeps the start time and whether dates are hidden; its text functions go through
// hiddenText while they are and show real dates otherwise.
constexpr std::int64_t daySeconds = 86400;
// Day 368 after 1970.01.01 is Monday 1971.01.04; day 4 is Monday 1970.01.05.
constexpr std::int64_t panelBaseDay = 368;
constexpr std::int64_t firstMonday = 4;

// C++ division cuts toward zero, so a negative quotient with a remainder needs one less: second -1
// over 86400 gives day -1, not 0. `b` must not be zero.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

std::int64_t dayNumber(std::int64_t time)
{
    return floorDiv(time, daySeconds);
}

// The day number of the Monday that begins the week of `day`.
std::int64_t mondayOf(std::int64_t day)
{
    return firstMonday + floorDiv(day - firstMonday, 7) * 7;
}

const char *weekdayName(std::int64_t day)
{
    static constexpr const char *names[] = { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };
    // The index stays within 0 to 6 before 1970 too: for day 0 mondayOf gives -3, so the index is
    // 3, Thu.
    return names[day - mondayOf(day)];
}

// Holds for 0 to 99 only; a larger value would give a character past '9'.
std::string twoDigits(std::int64_t value)
{
    return std::string(1, char('0' + value / 10)) + char('0' + value % 10);
}

// SplitMix64: a well mixed number of the seed, the same with every compiler and library.
std::uint64_t mixed(std::uint64_t seed)
{
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

bool digitsAt(std::string_view text, std::size_t at, std::size_t count)
{
    // Checking the length first keeps the scan inside the text, and lets numberAt read the same
    // places unchecked.
    if (at + count > text.size())
        return false;
    return std::all_of(text.begin() + std::ptrdiff_t(at), text.begin() + std::ptrdiff_t(at + count),
        [](char c) { return c >= '0' && c <= '9'; });
}

int numberAt(std::string_view text, std::size_t at, std::size_t count)
{
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A date at `at` ("yyyy.mm.dd", optionally " hh:mm" and ":ss"): its time, detail and length.
struct DateFound
{
    std::int64_t time = 0;
    Detail detail = Detail::Day;
    std::size_t length = 0;
};

std::optional<DateFound> dateAt(std::string_view text, std::size_t at)
{
    // A digit just before means the middle of a longer number: "12024.01.15" holds no date at its
    // second character.
    if (at > 0 && isDigit(text[at - 1]))
        return std::nullopt;
    if (!digitsAt(text, at, 4) || at + 10 > text.size() || text[at + 4] != '.' || !digitsAt(text, at + 5, 2)
        || text[at + 7] != '.' || !digitsAt(text, at + 8, 2))
        return std::nullopt;
    DateFound found { 0, Detail::Day, 10 };
    int hour = 0;
    int minute = 0;
    int second = 0;
    const std::size_t clock = at + 11;
    // A clock that does not fit the pattern is no failure: the date alone is taken and what
    // follows stays ordinary text.
    if (at + 10 < text.size() && text[at + 10] == ' ' && digitsAt(text, clock, 2) && clock + 2 < text.size()
        && text[clock + 2] == ':' && digitsAt(text, clock + 3, 2)) {
        hour = numberAt(text, clock, 2);
        minute = numberAt(text, clock + 3, 2);
        found.detail = Detail::Minute;
        found.length = 16;
        if (clock + 5 < text.size() && text[clock + 5] == ':' && digitsAt(text, clock + 6, 2)) {
            second = numberAt(text, clock + 6, 2);
            found.detail = Detail::Second;
            found.length = 19;
        }
    }
    // The same rule at the end: "2024.01.155" is not a date.
    if (at + found.length < text.size() && isDigit(text[at + found.length]))
        return std::nullopt;
    const auto time = TextFormat::toEpoch(
        numberAt(text, at, 4), numberAt(text, at + 5, 2), numberAt(text, at + 8, 2), hour, minute, second);
    // Digits can fit the pattern and still give no time; such text is left as it stands.
    if (!time)
        return std::nullopt;
    found.time = *time;
    return found;
}

} // namespace

Start pickStart(const std::vector<Bar> &bars, std::uint64_t seed, std::int64_t from, std::int64_t to)
{
    const auto first = std::lower_bound(
        bars.begin(), bars.end(), from, [](const Bar &bar, std::int64_t time) { return bar.time < time; });
    // `to` itself is outside the range. Searching from `first` makes a `to` before `from` an empty
    // range rather than a reversed one.
    const auto end = to == 0
        ? bars.end()
        : std::lower_bound(first, bars.end(), to, [](const Bar &bar, std::int64_t time) { return bar.time < time; });
    if (first == end)
        return { 0, "a blind start needs data: there are no bars in the chosen date range" };
    // The lead counts from the first bar inside the chosen range, not from the first of all the
    // data.
    const auto earliest = std::lower_bound(
        first, end, first->time + minimumLead, [](const Bar &bar, std::int64_t time) { return bar.time < time; });
    if (earliest == end) {
        const std::int64_t days = ((end - 1)->time - first->time) / daySeconds;
        return { 0,
            "a blind start needs a bar at least 30 days into the data, and the data "
                + std::string(from || to ? "in the chosen date range " : "") + "spans only " + std::to_string(days)
                + (days == 1 ? " day" : " days") };
    }
    // At least 1 here, so the remainder below is defined. A plain remainder gives the same index
    // everywhere, which a standard library distribution does not promise.
    const auto choices = static_cast<std::uint64_t>(end - earliest);
    return { (earliest + static_cast<std::ptrdiff_t>(mixed(seed) % choices))->time, {} };
}

std::uint64_t freshSeed()
{
    std::random_device device;
    // 63 bits, so that any seed kept in a session can be given to --blind-seed again.
    return ((std::uint64_t(device()) << 32) ^ std::uint64_t(device())) & 0x7FFFFFFFFFFFFFFFULL;
}

std::string hiddenText(std::int64_t time, std::int64_t startTime, Detail detail)
{
    const std::int64_t day = dayNumber(time);
    std::string text = "Day " + std::to_string(day - dayNumber(startTime) + 1) + ' ' + weekdayName(day);
    if (detail == Detail::Day)
        return text;
    // From 0 to 86399 even before 1970, as dayNumber rounds down; 52507 becomes 14:35:07.
    const std::int64_t ofDay = time - day * daySeconds;
    text += ' ' + twoDigits(ofDay / 3600) + ':' + twoDigits(ofDay / 60 % 60);
    if (detail == Detail::Second)
        text += ':' + twoDigits(ofDay % 60);
    return text;
}

Shield::Shield(std::int64_t startTime, bool revealed)
    : m_blind(true)
    , m_revealed(revealed)
    , m_start(startTime)
{ }

std::string Shield::text(std::int64_t time, Detail detail) const
{
    if (hides())
        return hiddenText(time, m_start, detail);
    const std::string full = TextFormat::dateTime(time);
    // Cuts "yyyy.mm.dd hh:mm:ss" after the day, the minute or the second.
    return full.substr(0, detail == Detail::Day ? 10 : detail == Detail::Minute ? 16 : 19);
}

std::string Shield::hideIn(std::string_view text) const
{
    if (!hides())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // A date found is skipped whole, so its clock is not scanned again; otherwise one
        // character is copied and the search moves on by one.
        if (const auto date = dateAt(text, i)) {
            out += hiddenText(date->time, m_start, date->detail);
            i += date->length;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::int64_t Shield::panelShift() const
{
    // The difference of two Mondays is whole weeks, which keeps the weekday. A start in the week
    // of Monday 2024.01.15, day 19737, gives 368 - 19737 = -19369 days, or -2767 weeks.
    return hides() ? (panelBaseDay - mondayOf(dayNumber(m_start))) * daySeconds : 0;
}

std::int64_t Shield::dayOf(std::int64_t time) const
{
    return dayNumber(time) - dayNumber(m_start) + 1;
}

std::int64_t Shield::timeOf(std::int64_t day, std::int64_t secondsOfDay) const
{
    // The inverse of dayOf: the - 1 undoes its + 1, so day 1 is the start's own day.
    return (dayNumber(m_start) + day - 1) * daySeconds + secondsOfDay;
}

} // namespace BlindDates

} // namespace korvel::tester
