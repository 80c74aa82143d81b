// SPDX-License-Identifier: MIT
#pragma once

#include "data/PriceSeries.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::tester {

// Blind sessions: the replay starts at a random bar, and every time the tester shows keeps
// its weekday and time of day but not its calendar date, so that a trader's memory of the
// chart does not help. The dates come back when the session ends or the trader reveals them.
namespace BlindDates {

// A blind start lies at least this far after the first bar of the data.
constexpr std::int64_t minimumLead = 30 * 86400;

// Where a blind session starts: the time of its first replayed bar, or why there is none.
struct Start
{
    std::int64_t time = 0;
    std::string error; // empty when a start was found
};

// The bar of `bars` (sorted by time) that a blind session of `seed` starts at, chosen evenly
// among the bars at least minimumLead after the first one; `from` and `to` (0 = open) narrow
// the data first, as --from and --to do. The same seed and bars give the same start on every
// system.
Start pickStart(const std::vector<Bar> &bars, std::uint64_t seed, std::int64_t from = 0, std::int64_t to = 0);

// A seed from the system's random source, for a start nobody can foresee.
std::uint64_t freshSeed();

// How much of a time a place shows.
enum class Detail
{
    Day, // "2024.01.15", hidden "Day 12 Tue"
    Minute, // "2024.01.15 14:35", hidden "Day 12 Tue 14:35"
    Second, // "2024.01.15 14:35:07", hidden "Day 12 Tue 14:35:07"
};

// The hidden text of `time`: its day counted from the day of `startTime` (that day is day 1,
// the days before it 0, -1, ...), its weekday and its time of day.
std::string hiddenText(std::int64_t time, std::int64_t startTime, Detail detail);

// The one rule by which every place shows a time: the real date, or while a blind session's
// dates are hidden the hidden text.
class Shield
{
public:
    Shield() = default; // not blind: every date shows
    explicit Shield(std::int64_t startTime, bool revealed = false);

    bool blind() const { return m_blind; }
    bool hides() const { return m_blind && !m_revealed; }
    void reveal() { m_revealed = true; }
    std::int64_t startTime() const { return m_start; }

    std::string text(std::int64_t time, Detail detail) const;
    // The text with every date in it ("yyyy.mm.dd", with "hh:mm" or "hh:mm:ss" after it)
    // shown by the rule: for lines written with real dates, such as the journal's.
    std::string hideIn(std::string_view text) const;

    // What the panel is told instead of a time while the dates are hidden: the time moved by
    // whole weeks so that the start's week is the week of Monday 1971.01.04, an obviously
    // made-up date with the same weekday and time of day; the real time when nothing hides.
    std::int64_t panelShift() const;

    // The day number of a time (day 1 is the start's day), and a day number and a time of
    // day (seconds) back to a time: how a blind time is typed in.
    std::int64_t dayOf(std::int64_t time) const;
    std::int64_t timeOf(std::int64_t day, std::int64_t secondsOfDay) const;

private:
    bool m_blind = false;
    bool m_revealed = false;
    std::int64_t m_start = 0;
};

} // namespace BlindDates

} // namespace korvel::tester
