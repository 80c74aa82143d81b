// SPDX-License-Identifier: MIT
#include "data/DateTimeText.h"

#include "data/TextFormat.h"

#include <array>

namespace korvel::tester {

namespace DateTimeText {

namespace {

// Reads dates, times of day, zones and whole time stamps from text. Days and zone offsets are in
// seconds, clock times and stamps in milliseconds. stamp cuts its text and passes the parts to
// day, zoneOffset and clock; clock tries the fixed shapes of plainClock first and the looser ones
// of otherClock after. Most numbers go through this digit reader, which takes no sign or blank.
// Text that does not fit gives an empty optional or false, and no state is kept between calls.
std::optional<std::int64_t> digits(std::string_view text, std::size_t least, std::size_t most)
{
    // At most nine digits here: the value cannot overflow.
    if (text.size() < least || text.size() > most || most > 9)
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Cuts a text at `separator` into exactly three parts.
std::optional<std::array<std::string_view, 3>> threeParts(std::string_view text, char separator)
{
    // Empty parts, as in "2024..15", are let through here and refused later, when digits asks for
    // at least one digit.
    const std::size_t first = text.find(separator);
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::size_t second = text.find(separator, first + 1);
    if (second == std::string_view::npos || text.find(separator, second + 1) != std::string_view::npos)
        return std::nullopt;
    return std::array { text.substr(0, first), text.substr(first + 1, second - first - 1), text.substr(second + 1) };
}

std::optional<std::int64_t> midnight(
    std::optional<std::int64_t> year, std::optional<std::int64_t> month, std::optional<std::int64_t> dayOfMonth)
{
    // Taking optionals lets callers pass the results of digits straight in; this one test covers
    // all three. The ranges of month and day are not checked here but left to toEpoch.
    if (!year || !month || !dayOfMonth)
        return std::nullopt;
    return TextFormat::toEpoch(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*dayOfMonth), 0, 0);
}

} // namespace

std::optional<std::int64_t> day(std::string_view text)
{
    // The search for a separator is needed because "1.1.2024" has eight characters too.
    if (text.size() == 8 && text.find_first_of(".-/") == std::string_view::npos)
        return midnight(digits(text.substr(0, 4), 4, 4), digits(text.substr(4, 2), 2, 2), digits(text.substr(6), 2, 2));
    // The first separator that gives three parts decides, and a misfit after that is final.
    // "04.09.2023" has its four digits last, so it is read as 4 September 2023.
    for (const char separator : { '.', '-', '/' }) {
        const auto parts = threeParts(text, separator);
        if (!parts)
            continue;
        const auto &[a, b, c] = *parts;
        if (a.size() == 4)
            return midnight(digits(a, 4, 4), digits(b, 1, 2), digits(c, 1, 2));
        // Day first only with a point or a dash: with a slash it may be the month.
        if (c.size() == 4 && separator != '/')
            return midnight(digits(c, 4, 4), digits(b, 1, 2), digits(a, 1, 2));
        // Reached by "01/15/2024", among others: its order of day and month cannot be known, so it
        // is refused instead of guessed.
        return std::nullopt;
    }
    return std::nullopt;
}

// Takes just hh:mm, hh:mm:ss and hh:mm:ss.fff, told apart by length 5, 8 or 12. `ms` is written
// only on success.
bool plainClock(std::string_view text, std::int64_t &ms)
{
    // The subtraction is unsigned, so a character below '0' wraps to a huge number and the one
    // test for at most 9 catches both sides.
    const auto digit = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]) - unsigned('0'); };
    const auto two = [&digit](std::size_t at) {
        const unsigned a = digit(at), b = digit(at + 1);
        // 99 is above every limit checked below, so a pair that is not two digits fails as out of
        // range.
        return a <= 9 && b <= 9 ? int(a * 10 + b) : 99;
    };
    const std::size_t size = text.size();
    // The length is tested first; the fixed positions read after it depend on that.
    if ((size != 5 && size != 8 && size != 12) || text[2] != ':' || (size >= 8 && text[5] != ':')
        || (size == 12 && text[8] != '.'))
        return false;
    const int hour = two(0), minute = two(3), second = size >= 8 ? two(6) : 0;
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    int millisecond = 0;
    if (size == 12) {
        const unsigned a = digit(9), b = digit(10), c = digit(11);
        if (a > 9 || b > 9 || c > 9)
            return false;
        millisecond = int(a * 100 + b * 10 + c);
    }
    // 01:00:05.962 is 3605 seconds, so 3605962 ms.
    ms = ((hour * 60 + minute) * 60 + second) * std::int64_t(1000) + millisecond;
    return true;
}

namespace {

// Any other shape of a time.
std::optional<std::int64_t> otherClock(std::string_view text)
{
    // Hour and minute start empty, so text of no known shape fails the test at the end. Seconds
    // and milliseconds may be left out and start at 0.
    std::optional<std::int64_t> hour, minute, second = 0, millisecond = 0;
    if (text.find(':') != std::string_view::npos) {
        const std::size_t colon = text.find(':');
        // One digit is enough for the hour, so "9:30" is read; minutes and seconds need two.
        hour = digits(text.substr(0, colon), 1, 2);
        std::string_view rest = text.substr(colon + 1);
        const std::size_t secondColon = rest.find(':');
        minute = digits(rest.substr(0, secondColon), 2, 2);
        if (secondColon != std::string_view::npos) {
            std::string_view seconds = rest.substr(secondColon + 1);
            const std::size_t point = seconds.find('.');
            if (point != std::string_view::npos) {
                const std::string_view fraction = seconds.substr(point + 1);
                // Digits after the third are dropped, not rounded: ".123987" gives 123. The whole
                // fraction must still be one to nine digits.
                millisecond = digits(fraction.substr(0, 3), 1, 3);
                if (!digits(fraction, 1, 9))
                    return std::nullopt;
                // Scales a short fraction up to thousandths: ".5" gives 5, then 50, then 500.
                for (std::size_t i = fraction.size(); millisecond && i < 3; ++i)
                    *millisecond *= 10;
                seconds = seconds.substr(0, point);
            }
            second = digits(seconds, 2, 2);
        }
    } else if (text.size() == 4 || text.size() == 6 || text.size() == 9) {
        // Without colons the length fixes the shape: "010005962" is cut into 01, 00, 05 and 962.
        hour = digits(text.substr(0, 2), 2, 2);
        minute = digits(text.substr(2, 2), 2, 2);
        if (text.size() >= 6)
            second = digits(text.substr(4, 2), 2, 2);
        if (text.size() == 9)
            millisecond = digits(text.substr(6), 3, 3);
    }
    // 24:00 and a leap second's 60 are refused, so a result is always below 86400000.
    if (!hour || !minute || !second || !millisecond || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    return ((*hour * 60 + *minute) * 60 + *second) * 1000 + *millisecond;
}

} // namespace

bool clock(std::string_view text, std::int64_t &ms)
{
    if (plainClock(text, ms))
        return true;
    // Also reached when a fixed shape was out of range, such as "25:00"; the same limits refuse it
    // again there, and `ms` stays untouched.
    const auto other = otherClock(text);
    if (other)
        ms = *other;
    return other.has_value();
}

std::optional<std::int64_t> clock(std::string_view text)
{
    std::int64_t ms = 0;
    if (!clock(text, ms))
        return std::nullopt;
    return ms;
}

// The offset is in seconds, positive east of UTC: "GMT+0300" gives 10800 and "UTC-05:00" gives
// -18000. A bare "GMT", "UTC" or an empty text counts as 0.
std::optional<std::int64_t> zoneOffset(std::string_view text)
{
    if (text == "Z")
        return 0;
    if (text.substr(0, 3) == "GMT" || text.substr(0, 3) == "UTC")
        text.remove_prefix(3);
    if (text.empty())
        return 0;
    if (text.front() != '+' && text.front() != '-')
        return std::nullopt;
    const std::int64_t sign = text.front() == '-' ? -1 : 1;
    text.remove_prefix(1);
    std::optional<std::int64_t> hours, minutes = 0;
    if (text.size() == 2) {
        hours = digits(text, 2, 2);
    } else if (text.size() == 4 || (text.size() == 5 && text[2] == ':')) {
        hours = digits(text.substr(0, 2), 2, 2);
        minutes = digits(text.substr(text.size() - 2), 2, 2);
    }
    // Text of any other length after the sign has left the hours empty and is refused here.
    if (!hours || !minutes || *hours > 14 || *minutes > 59)
        return std::nullopt;
    return sign * (*hours * 3600 + *minutes * 60);
}

std::optional<std::int64_t> stamp(std::string_view text)
{
    // The first blank or 'T' ends the date, so later blanks belong to the time and its zone.
    const std::size_t gap = text.find_first_of(" T");
    const auto date = day(text.substr(0, gap));
    if (!date)
        return std::nullopt;
    if (gap == std::string_view::npos)
        return *date * 1000;
    std::string_view time = text.substr(gap + 1);
    std::int64_t offset = 0;
    // A zone after a blank, or glued to the time as ISO 8601 writes it.
    std::size_t zone = time.find(' ');
    if (zone == std::string_view::npos) {
        // The date is already cut off, so the dashes of "2024-01-15" cannot be taken for the sign
        // of a zone.
        zone = time.find_first_of("Z+-");
        if (zone != std::string_view::npos) {
            const auto glued = zoneOffset(time.substr(zone));
            if (!glued)
                return std::nullopt;
            offset = *glued;
        }
    } else {
        const auto apart = zoneOffset(time.substr(zone + 1));
        if (!apart)
            return std::nullopt;
        offset = *apart;
    }
    // With no zone, `zone` is npos and substr takes the whole time.
    const auto milliseconds = clock(time.substr(0, zone));
    if (!milliseconds)
        return std::nullopt;
    // Subtracting the offset gives UTC: 01:00:05.962 on 4 September with GMT+0300 becomes
    // 22:00:05.962 on 3 September. The offset is in seconds like the date, so both are scaled
    // before the milliseconds are added.
    return (*date - offset) * 1000 + *milliseconds;
}

} // namespace DateTimeText

} // namespace korvel::tester
