// SPDX-License-Identifier: MIT
#pragma once

#include "replay/ReplaySession.h"
#include "session/SessionFile.h"

#include <string>
#include <string_view>

namespace korvel::tester {

// The whole report of a session as one self-contained HTML page: inline CSS, the equity,
// balance and drawdown curves as inline SVG, the settings with the data's SHA-256, the
// statistics and the tables by setup, and every trade with its costs, note, tags and
// the chart pictures of its entry and exit (linked relative to the page, into the folder
// of pictures beside the session). Every text of the trader's or the data's is escaped.
namespace HtmlReport {

struct Input
{
    const ReplaySession &replay;
    const SessionFile::Session &run; // the data and options
    std::string shotsFolder; // absolute; empty: no pictures
    std::string pageFolder; // where the page goes, for the pictures' relative links
};

// "<" -> "&lt;", and & > " ' likewise.
std::string escape(std::string_view text);

std::string page(const Input &input);

// Writes the page to `path` whole or not at all; returns the line for the journal.
std::string write(const std::string &path, const ReplaySession &replay, const SessionFile::Session &run,
    const std::string &shotsFolder);

// Whether a report file name asks for HTML: it ends in ".html" or ".htm", in any case.
bool isHtmlName(const std::string &path);

} // namespace HtmlReport

} // namespace korvel::tester
