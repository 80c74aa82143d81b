// SPDX-License-Identifier: MIT
#include "loop/ConsoleFrontEnd.h"

#include "data/TextFormat.h"
#include "engine/BlindDates.h"
#include "engine/ReportText.h"
#include "engine/options/TesterOptions.h"
#include "loop/platform/ConsoleInput.h"
#include "session/report/HtmlReport.h"
#include "session/report/TradeShots.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <sstream>

namespace korvel::tester {

namespace {

// "yyyy.mm.dd" and "hh:mm" to epoch seconds.
std::optional<std::int64_t> dateTime(const std::string &date, const std::string &clock)
{
    // A failed parse is carried on as an empty result, which the callers answer with a usage line.
    const auto day = TextFormat::parseDate(date);
    if (!day || clock.size() != 5 || clock[2] != ':')
        return std::nullopt;
    // The length and the colon have been checked, so both cuts lie inside the text and are two
    // characters long. "09:30" is read as 9 and 30, while "9:30" has been refused for its length.
    const auto hours = TextFormat::parseUnsigned(std::string_view(clock).substr(0, 2));
    const auto minutes = TextFormat::parseUnsigned(std::string_view(clock).substr(3, 2));
    if (!hours || !minutes || *hours > 23 || *minutes > 59)
        return std::nullopt;
    // For example, 1970.01.02 01:30 is 86400 + 3600 + 1800 = 91800.
    return *day + *hours * 3600 + *minutes * 60;
}

// "day N hh:mm" (N counted from the start's day, day 1) of a blind session, as its hidden
// times show it.
std::optional<std::int64_t> dayTime(const BlindDates::Shield &dates, const std::string &day, const std::string &clock)
{
    // The sign is taken off by hand because the parser reads unsigned numbers. A negative count
    // names a day before the start's day.
    const bool negative = !day.empty() && day[0] == '-';
    const auto number = TextFormat::parseUnsigned(negative ? day.substr(1) : day);
    // The first day of the epoch adds nothing, so the result is just the seconds into the day:
    // "14:35" gives 50400 + 2100 = 52500. This reuses the clock checks of dateTime.
    const auto midnight = dateTime("1970.01.01", clock);
    // The count is limited to a million days either way before it goes into the time calculation.
    if (!number || *number > 1000000 || !midnight)
        return std::nullopt;
    return dates.timeOf(negative ? -*number : *number, *midnight);
}

// Reads commands from standard input and carries them out on the session, the loop and the keeper.
// Raw input is gathered in a buffer, cut into lines, and each line goes through handleLine, which
// also prints the journal lines the command caused. The three objects are held by reference and
// must outlive the console.
class Console
{
public:
    Console(ReplaySession &session, LinkLoop &loop, SessionKeeper &keeper)
        : m_session(session)
        , m_loop(loop)
        , m_keeper(keeper)
    { }

    bool quit() const { return m_quit; }

    // Waits up to the timeout for input and handles the complete lines that came.
    void waitForInput(int timeoutMs)
    {
        // Once input has ended, the wait itself must still happen, or the loop in runConsole would
        // spin without a pause.
        if (!m_stdinOpen) {
            if (timeoutMs > 0)
                ConsoleInput::waitWithoutInput(timeoutMs);
            return;
        }
        char chunk[512];
        // A negative count means that there is no more input, and 0 that nothing came within the
        // timeout.
        const long count = ConsoleInput::readInput(chunk, sizeof chunk, timeoutMs);
        if (count == 0)
            return;
        if (count < 0) {
            m_stdinOpen = false; // no console (e.g. started from a script): keep running
            return;
        }
        // Input arrives in pieces that need not match lines. After "tick" with its line break and
        // then "ju", tick is carried out and "ju" waits in the buffer for the rest of its line.
        m_buffer.append(chunk, static_cast<std::size_t>(count));
        // Every complete line is handled before returning, also those that follow a quit in the
        // same piece, as quit only sets a flag.
        for (std::size_t end = m_buffer.find('\n'); end != std::string::npos; end = m_buffer.find('\n')) {
            handleLine(m_buffer.substr(0, end));
            m_buffer.erase(0, end + 1);
        }
        // What is left here is an unfinished line. The limit keeps input without line breaks from
        // growing the buffer for ever.
        if (m_buffer.size() > 4096)
            m_buffer.clear();
    }

private:
    void handleLine(const std::string &line)
    {
        // Reading by words skips leading blanks and a trailing carriage return. Branches that need
        // more than two words go on reading from this same stream, so the first two are already
        // gone from it.
        std::istringstream words(line);
        std::string command, argument;
        words >> command >> argument;
        if (command.empty())
            return;
        TesterEngine &engine = m_session.engine();
        const bool blind = m_session.dates().blind();
        if (command == "tp" || command == "sl" || command == "pd") {
            const auto value = TextFormat::parseDecimal(argument);
            if (!value)
                std::cout << "usage: " << command << " PRICE (a number with a point)\n";
            else
                m_session.moveLine(command == "tp" ? LineKind::TakeProfit
                                                   : (command == "sl" ? LineKind::StopLoss : LineKind::PendingOpen),
                    *value);
        } else if (command == "pause") {
            m_loop.setPaused(true);
        } else if (command == "resume") {
            m_loop.setPaused(false);
        } else if (command == "jump") {
            // The first word is passed along because it has been read already; readTime takes the
            // remaining ones from the stream.
            const auto time = readTime(argument, words);
            if (!time)
                std::cout << "usage: jump yyyy.mm.dd hh:mm" << (blind ? " or jump day N hh:mm\n" : "\n");
            else
                m_loop.jumpTo(*time);
        } else if (command == "tick") {
            m_loop.stepTick();
        } else if (command == "bar") {
            m_loop.stepBar();
        } else if (command == "restart") {
            restart(argument == "yes");
        } else if (command == "rewind") {
            const auto time = readTime(argument, words);
            if (!time)
                std::cout << "usage: rewind yyyy.mm.dd hh:mm" << (blind ? " or rewind day N hh:mm\n" : "\n");
            else
                report(m_loop.rewindToTime(*time));
        } else if (command == "save") {
            // The rest begins with the blank after the first word, so joining the two restores the
            // name as typed: "save my file.json" gives "my" and " file.json".
            std::string rest; // a file name may hold blanks
            std::getline(words, rest);
            if (argument.empty())
                std::cout << "usage: save FILE\n";
            else
                std::cout << m_keeper.save(argument + rest, m_session) << '\n';
        } else if (command == "note" || command == "tag" || command == "untag") {
            // Gets the whole line and not the split words, so that blanks inside a note survive.
            noteCommand(command, argument, line);
        } else if (command == "status") {
            std::cout << m_session.dates().hideIn(engine.statusText()) << '\n';
        } else if (command == "reveal") {
            reveal(argument == "yes");
        } else if (command == "report") {
            std::string rest; // a file name may hold blanks
            std::getline(words, rest);
            const std::string path = argument + rest;
            // Only a name that counts as HTML writes a file; with no name or another kind of name
            // the text report is printed. The trade pictures are looked up in the folder that
            // belongs to the autosave.
            if (HtmlReport::isHtmlName(path))
                std::cout << HtmlReport::write(
                    path, m_session, m_keeper.run(), TradeShots::folderFor(m_keeper.autosavePath()))
                          << '\n';
            else
                std::cout << formatReport(engine.report());
        } else if (command == "quit") {
            // The loop in runConsole sees the flag after this round, so the session is still
            // finished in the usual way.
            m_quit = true;
        } else {
            std::cout << "commands: tp PRICE, sl PRICE, pd PRICE, pause, resume, tick, bar, jump yyyy.mm.dd hh:mm, "
                         "restart [yes], rewind yyyy.mm.dd hh:mm, save FILE, note TICKET TEXT, tag TICKET WORD, "
                         "untag TICKET WORD, status, report [FILE.html], "
                      << (blind ? "reveal [yes], " : "") << "quit\n";
        }
        // Printed after the command's own answer, so its effects show at once. Each line passes
        // through hideIn, because journal lines may hold dates that a blind session must not show.
        for (const std::string &journalLine : engine.takeJournal())
            std::cout << m_session.dates().hideIn(journalLine) << '\n';
        // Output to a pipe or a file is usually buffered, and a program reading it would otherwise
        // wait for the answer.
        std::cout.flush();
    }

    // "note 12 text", "tag 12 word", "untag 12 word": the text is the rest of the line as
    // typed (only checked and stored, never read as a command or a path).
    void noteCommand(const std::string &command, const std::string &argument, std::string line)
    {
        // Lines are cut at the line feed only, so a Windows line end leaves a carriage return that
        // would become part of the note.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The ticket may be typed as 12 or #12.
        const std::string digits = !argument.empty() && argument[0] == '#' ? argument.substr(1) : argument;
        const auto ticket = TextFormat::parseUnsigned(digits);
        // The search starts behind the command word, so the argument cannot be found inside it.
        // With no argument the position is just after the command, the rest is empty, and the
        // missing ticket leads to the usage line.
        const std::size_t at = line.find(argument, line.find(command) + command.size());
        // Only the blanks before the text are dropped. In "note 12 12 lots too many" the first 12
        // is the ticket and the text is "12 lots too many".
        const std::size_t start = line.find_first_not_of(' ', at + argument.size());
        const std::string rest = start == std::string::npos ? std::string() : line.substr(start);
        const bool isNote = command == "note";
        // Empty text is valid for a note, where it clears the note, but not for tag and untag,
        // which need a word. Ticket 0 is refused.
        if (!ticket || *ticket == 0 || (!isNote && rest.empty())) {
            std::cout << "usage: "
                      << (isNote ? "note TICKET TEXT (no text: clears the note)" : command + " TICKET WORD") << '\n';
            return;
        }
        const auto number = static_cast<std::int64_t>(*ticket);
        std::cout << (isNote ? m_session.noteTrade(number, rest) : m_session.tagTrade(number, rest, command == "tag"))
                  << '\n';
    }

    // A session with trades is ended only when asked twice: "restart yes". The ended
    // session is kept under a dated name beside the autosave.
    void restart(bool confirmed)
    {
        const TesterEngine &engine = m_session.engine();
        // Closed trades count as well as open orders, so a session whose trades are all closed is
        // protected too.
        const std::size_t trades = engine.openOrders().size() + engine.history().size();
        if (trades > 0 && !confirmed) {
            std::cout << "restart: this session holds " << trades << (trades == 1 ? " trade" : " trades")
                      << "; send \"restart yes\" to end it and play from the first bar (it is kept under a dated "
                         "name beside the autosave)\n";
            return;
        }
        // Has to come before the restart, which begins again without the orders that are to be
        // kept.
        if (const std::string kept = m_keeper.keepEnded(m_session); !kept.empty())
            std::cout << kept << '\n';
        report(m_loop.restart());
    }

    // The journal of a replay is history the console has shown already: only the summary,
    // printed by the loop, and a refusal are shown.
    void report(const LinkLoop::Rewound &rewound) const
    {
        // The refusal may name a time, so it is hidden like the journal. Success prints nothing
        // here.
        if (!rewound.error.empty())
            std::cout << "rewind refused: " << m_session.dates().hideIn(rewound.error) << '\n';
    }

    // A time as typed after jump or rewind: a date and time, or in a blind session also
    // "day N hh:mm".
    std::optional<std::int64_t> readTime(const std::string &argument, std::istringstream &words) const
    {
        std::string clock;
        words >> clock;
        // The words shift by one in this form: for "day 3 10:15" the variable clock holds "3" and
        // the time is read next. Outside a blind session "day" is tried as a date, fails, and
        // gives the usage line.
        if (argument == "day" && m_session.dates().blind()) {
            std::string time;
            words >> time;
            return dayTime(m_session.dates(), clock, time);
        }
        return dateTime(argument, clock);
    }

    // The dates of a blind session are shown only when asked twice: "reveal yes".
    void reveal(bool confirmed)
    {
        // True for a session that was never blind as well as for one already revealed.
        if (!m_session.dates().hides()) {
            std::cout << "reveal: the dates are shown already\n";
            return;
        }
        if (!confirmed) {
            std::cout << "reveal: send \"reveal yes\" to show the real dates for the rest of this session\n";
            return;
        }
        m_session.revealDates();
        // The history bars come before the start, so their count is the index of the first bar
        // that was replayed. The time is printed without hideIn, since showing it is the purpose.
        std::cout << "dates revealed: the session started at "
                  << TextFormat::dateTime(m_session.bars()[m_session.historyBars()].time) << '\n';
    }

    ReplaySession &m_session;
    LinkLoop &m_loop;
    SessionKeeper &m_keeper;
    bool m_quit = false;
    // Once false it stays false: a closed input is not tried again.
    bool m_stdinOpen = true;
    // Input received but not yet ended by a line break, kept from one call to the next.
    std::string m_buffer;
};

} // namespace

// Alternates one round of the loop, an autosave if one is due, and a wait for commands, until quit
// is typed or stopRequested becomes nonzero. All of it runs in this one thread of control, so a
// command takes effect between two rounds and not in the middle of one.
int runConsole(ReplaySession &session, LinkLoop &loop, SessionKeeper &keeper, const volatile int &stopRequested)
{
    Console console(session, loop, keeper);
    // Comes before the first round, so the keeper is in place before any command. After
    // resumeConsole this is a second attach of the same session, so attach has to allow for being
    // repeated.
    keeper.attach(session);
    while (!stopRequested && !console.quit()) {
        // The loop says how long it can rest, and that time is spent waiting for input below, so a
        // typed command need not wait for the full pause.
        const int timeoutMs = loop.runOnce();
        // The text is empty unless there is something to report; a failed autosave is printed and
        // the replay goes on.
        if (const std::string failed = keeper.autosaveIfDue(session); !failed.empty())
            std::cout << failed << std::endl;
        console.waitForInput(timeoutMs);
    }
    // Reached after quit and after a stop request alike, so both ways out finish the session and
    // print the final report.
    keeper.finish(session);
    std::cout << formatReport(session.engine().report()) << std::flush;
    return 0;
}

// The order matters: the keeper is set up first, then the log is replayed, then what belongs to
// the trades is put back, and only then does the loop announce the resumed session.
void resumeConsole(ReplaySession &session, LinkLoop &loop, SessionKeeper &keeper, const SessionFile::Session &saved)
{
    // The console shows no window, so the saved drawings, indicators and charts are simply handed
    // to the keeper, before it is attached.
    keeper.setWindowState(saved.drawings, saved.indicators, saved.charts, saved.window);
    keeper.attach(session);
    for (const std::string &line : session.replay(saved.log, saved.tick, true))
        std::cout << session.dates().hideIn(line) << '\n';
    // Notes and dropped trades refer to trades, which exist again only after the commands have
    // been replayed.
    session.restoreTrades(saved.tradeNotes, saved.droppedTrades);
    for (const std::string &note : saved.notes)
        std::cout << note << '\n';
    // Printed through the loop, which hides a blind session's dates in it.
    loop.resumed("resumed at " + TextFormat::dateTime(session.engine().time()) + ": " + std::to_string(saved.log.size())
        + " commands replayed");
}

} // namespace korvel::tester
