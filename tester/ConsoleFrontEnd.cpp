// SPDX-License-Identifier: MIT
#include "ConsoleFrontEnd.h"

#include "TesterOptions.h"
#include "TextFormat.h"

#include <poll.h>
#include <unistd.h>

#include <iostream>
#include <optional>
#include <sstream>

namespace {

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
        if (!m_stdinOpen) {
            if (timeoutMs > 0)
                ::poll(nullptr, 0, timeoutMs);
            return;
        }
        pollfd input { STDIN_FILENO, POLLIN, 0 };
        if (::poll(&input, 1, timeoutMs) <= 0 || !(input.revents & (POLLIN | POLLHUP)))
            return;
        char chunk[512];
        const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (count <= 0) {
            m_stdinOpen = false; // no console (e.g. started from a script): keep running
            return;
        }
        m_buffer.append(chunk, static_cast<std::size_t>(count));
        for (std::size_t end = m_buffer.find('\n'); end != std::string::npos; end = m_buffer.find('\n')) {
            handleLine(m_buffer.substr(0, end));
            m_buffer.erase(0, end + 1);
        }
        if (m_buffer.size() > 4096)
            m_buffer.clear();
    }

private:
    void handleLine(const std::string &line)
    {
        std::istringstream words(line);
        std::string command, argument;
        words >> command >> argument;
        if (command.empty())
            return;
        TesterEngine &engine = m_session.engine();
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
        } else if (command == "tick") {
            m_loop.stepTick();
        } else if (command == "bar") {
            m_loop.stepBar();
        } else if (command == "restart") {
            report(m_loop.restart());
        } else if (command == "rewind") {
            std::string clock;
            words >> clock;
            const auto time = parseDateTime(argument, clock);
            if (!time)
                std::cout << "usage: rewind yyyy.mm.dd hh:mm\n";
            else
                report(m_loop.rewindToTime(*time));
        } else if (command == "save") {
            std::string rest; // a file name may hold blanks
            std::getline(words, rest);
            if (argument.empty())
                std::cout << "usage: save FILE\n";
            else
                std::cout << m_keeper.save(argument + rest, m_session) << '\n';
        } else if (command == "status") {
            std::cout << engine.statusText() << '\n';
        } else if (command == "report") {
            std::cout << formatReport(engine.report());
        } else if (command == "quit") {
            m_quit = true;
        } else {
            std::cout << "commands: tp PRICE, sl PRICE, pd PRICE, pause, resume, tick, bar, restart, rewind yyyy.mm.dd "
                         "hh:mm, save FILE, status, report, quit\n";
        }
        for (const std::string &journalLine : engine.takeJournal())
            std::cout << journalLine << '\n';
        std::cout.flush();
    }

    // The journal of a replay is history the console has shown already: only the summary,
    // printed by the loop, and a refusal are shown.
    static void report(const LinkLoop::Rewound &rewound)
    {
        if (!rewound.error.empty())
            std::cout << "rewind refused: " << rewound.error << '\n';
    }

    static std::optional<std::int64_t> parseDateTime(const std::string &date, const std::string &clock)
    {
        const auto day = TextFormat::parseDate(date);
        if (!day || clock.size() != 5 || clock[2] != ':')
            return std::nullopt;
        const auto hour = TextFormat::parseUnsigned(std::string_view(clock).substr(0, 2));
        const auto minute = TextFormat::parseUnsigned(std::string_view(clock).substr(3, 2));
        if (!hour || !minute || *hour > 23 || *minute > 59)
            return std::nullopt;
        return *day + *hour * 3600 + *minute * 60;
    }

    ReplaySession &m_session;
    LinkLoop &m_loop;
    SessionKeeper &m_keeper;
    bool m_quit = false;
    bool m_stdinOpen = true;
    std::string m_buffer;
};

} // namespace

int runConsole(ReplaySession &session, LinkLoop &loop, SessionKeeper &keeper, const volatile int &stopRequested)
{
    Console console(session, loop, keeper);
    while (!stopRequested && !console.quit()) {
        const int timeoutMs = loop.runOnce();
        if (const std::string failed = keeper.autosaveIfDue(session); !failed.empty())
            std::cout << failed << std::endl;
        console.waitForInput(timeoutMs);
    }
    std::cout << formatReport(session.engine().report()) << std::flush;
    return 0;
}

void resumeConsole(ReplaySession &session, LinkLoop &loop, SessionKeeper &keeper, const SessionFile::Session &saved)
{
    keeper.setWindowState(saved.drawings, saved.indicators);
    for (const std::string &line : session.replay(saved.log, saved.tick, true))
        std::cout << line << '\n';
    loop.setPaused(true);
    std::cout << "resumed at " << TextFormat::dateTime(session.engine().time()) << ": " << saved.log.size()
              << " commands replayed" << std::endl;
}
