// SPDX-License-Identifier: MIT
#include "session/report/TradeShots.h"

#include "data/TextFormat.h"

#include <string_view>

namespace korvel::tester {

namespace TradeShots {

std::string folderFor(const std::string &sessionPath)
{
    if (sessionPath.empty())
        return {};
    const std::size_t slash = sessionPath.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = sessionPath.rfind('.');
    const std::size_t end = dot == std::string::npos || dot <= nameStart ? sessionPath.size() : dot;
    return sessionPath.substr(0, end) + "-shots";
}

std::string fileName(std::int64_t ticket, bool entry, std::int64_t time)
{
    // "2024.01.15 09:30:00" -> "2024-01-15-093000"
    std::string when;
    for (const char c : TextFormat::dateTime(time))
        if (c == '.' || c == ' ')
            when += '-';
        else if (c != ':')
            when += c;
    return std::to_string(ticket) + (entry ? "-entry-" : "-exit-") + when + ".png";
}

std::string fileName(std::int64_t ticket, bool entry, std::int64_t time, const std::string &chart)
{
    std::string name = fileName(ticket, entry, time);
    return name.insert(name.size() - std::string_view(".png").size(), "-" + chart);
}

} // namespace TradeShots

} // namespace korvel::tester
