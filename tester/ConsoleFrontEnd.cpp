// SPDX-License-Identifier: MIT
#include "ConsoleFrontEnd.h"

#include "ReportText.h"
#include "TesterOptions.h"
#include "TextFormat.h"
#include "report/HtmlReport.h"
#include "report/TradeShots.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

// "yyyy.mm.dd" and "hh:mm" to epoch seconds.
std::optional<std::int64_t> dateTime(const std::string &date, const std::string &clock)
{
    const auto day = TextFormat::parseDate(date);
    if (!day || clock.size() != 5 || clock[2] != ':')
        return std::nullopt;
    const auto hours = TextFormat::parseUnsigned(std::string_view(clock).substr(0, 2));
    const auto minutes = TextFormat::parseUnsigned(std::string_view(clock).substr(3, 2));
    if (!hours || !minutes || *hours > 23 || *minutes > 59)
        return std::nullopt;
    return *day + *hours * 3600 + *minutes * 60;
}

// Reads what standard input holds, waiting at most the timeout for something to come:
// the number of bytes read, 0 when nothing came, -1 at the end of the input.
long readInput(char *buffer, std::size_t size, int timeoutMs)
{
#ifdef _WIN32
    // Windows has no poll() for pipes and consoles: look before reading, so a read never blocks.
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE)
        return -1;
    DWORD available = 0;
    switch (GetFileType(input)) {
    case FILE_TYPE_PIPE:
        if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr))
            return -1; // the writer has gone
        break;
    case FILE_TYPE_CHAR: {
        // A console hands out whole lines: read once the user has pressed Enter.
        INPUT_RECORD records[256];
        DWORD count = 0;
        if (WaitForSingleObject(input, DWORD(timeoutMs)) != WAIT_OBJECT_0)
            return 0;
        if (PeekConsoleInputW(input, records, 256, &count)) {
            for (DWORD i = 0; i < count && !available; ++i) {
                const KEY_EVENT_RECORD &key = records[i].Event.KeyEvent;
                available = records[i].EventType == KEY_EVENT && key.bKeyDown && key.uChar.UnicodeChar == L'\r';
            }
        }
        break; // without a whole line: wait out the timeout below
    }
    default: available = DWORD(size); // a file: reads never wait
    }
    if (available == 0) {
        Sleep(DWORD(timeoutMs));
        return 0;
    }
    DWORD read = 0;
    if (!ReadFile(input, buffer, DWORD(std::min<std::size_t>(size, available)), &read, nullptr) || read == 0)
        return -1;
    return long(read);
#else
    pollfd input { STDIN_FILENO, POLLIN, 0 };
    if (::poll(&input, 1, timeoutMs) <= 0 || !(input.revents & (POLLIN | POLLHUP)))
        return 0;
    const ssize_t count = ::read(STDIN_FILENO, buffer, size);
    return count > 0 ? long(count) : -1;
#endif
}

void waitWithoutInput(int timeoutMs)
{
#ifdef _WIN32
    Sleep(DWORD(timeoutMs));
#else
    ::poll(nullptr, 0, timeoutMs);
#endif
}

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
                waitWithoutInput(timeoutMs);
            return;
        }
        char chunk[512];
        const long count = readInput(chunk, sizeof chunk, timeoutMs);
        if (count == 0)
            return;
        if (count < 0) {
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
        } else if (command == "jump") {
            std::string clock;
            words >> clock;
            const auto time = dateTime(argument, clock);
            if (!time)
                std::cout << "usage: jump yyyy.mm.dd hh:mm\n";
            else
                m_loop.jumpTo(*time);
        } else if (command == "tick") {
            m_loop.stepTick();
        } else if (command == "bar") {
            m_loop.stepBar();
        } else if (command == "restart") {
            restart(argument == "yes");
        } else if (command == "rewind") {
            std::string clock;
            words >> clock;
            const auto time = dateTime(argument, clock);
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
        } else if (command == "note" || command == "tag" || command == "untag") {
            noteCommand(command, argument, line);
        } else if (command == "status") {
            std::cout << engine.statusText() << '\n';
        } else if (command == "report") {
            std::string rest; // a file name may hold blanks
            std::getline(words, rest);
            const std::string path = argument + rest;
            if (HtmlReport::isHtmlName(path))
                std::cout << HtmlReport::write(
                    path, m_session, m_keeper.run(), TradeShots::folderFor(m_keeper.autosavePath()))
                          << '\n';
            else
                std::cout << formatReport(engine.report());
        } else if (command == "quit") {
            m_quit = true;
        } else {
            std::cout << "commands: tp PRICE, sl PRICE, pd PRICE, pause, resume, tick, bar, jump yyyy.mm.dd hh:mm, "
                         "restart [yes], rewind yyyy.mm.dd hh:mm, save FILE, note TICKET TEXT, tag TICKET WORD, "
                         "untag TICKET WORD, status, report [FILE.html], quit\n";
        }
        for (const std::string &journalLine : engine.takeJournal())
            std::cout << journalLine << '\n';
        std::cout.flush();
    }

    // "note 12 text", "tag 12 word", "untag 12 word": the text is the rest of the line as
    // typed (only checked and stored, never read as a command or a path).
    void noteCommand(const std::string &command, const std::string &argument, std::string line)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string digits = !argument.empty() && argument[0] == '#' ? argument.substr(1) : argument;
        const auto ticket = TextFormat::parseUnsigned(digits);
        const std::size_t at = line.find(argument, line.find(command) + command.size());
        const std::size_t start = line.find_first_not_of(' ', at + argument.size());
        const std::string rest = start == std::string::npos ? std::string() : line.substr(start);
        const bool isNote = command == "note";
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
        const std::size_t trades = engine.openOrders().size() + engine.history().size();
        if (trades > 0 && !confirmed) {
            std::cout << "restart: this session holds " << trades << (trades == 1 ? " trade" : " trades")
                      << "; send \"restart yes\" to end it and play from the first bar (it is kept under a dated "
                         "name beside the autosave)\n";
            return;
        }
        if (const std::string kept = m_keeper.keepEnded(m_session); !kept.empty())
            std::cout << kept << '\n';
        report(m_loop.restart());
    }

    // The journal of a replay is history the console has shown already: only the summary,
    // printed by the loop, and a refusal are shown.
    static void report(const LinkLoop::Rewound &rewound)
    {
        if (!rewound.error.empty())
            std::cout << "rewind refused: " << rewound.error << '\n';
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
    keeper.attach(session);
    while (!stopRequested && !console.quit()) {
        const int timeoutMs = loop.runOnce();
        if (const std::string failed = keeper.autosaveIfDue(session); !failed.empty())
            std::cout << failed << std::endl;
        console.waitForInput(timeoutMs);
    }
    keeper.finish(session);
    std::cout << formatReport(session.engine().report()) << std::flush;
    return 0;
}

void resumeConsole(ReplaySession &session, LinkLoop &loop, SessionKeeper &keeper, const SessionFile::Session &saved)
{
    keeper.setWindowState(saved.drawings, saved.indicators);
    keeper.attach(session);
    for (const std::string &line : session.replay(saved.log, saved.tick, true))
        std::cout << line << '\n';
    session.restoreTrades(saved.tradeNotes, saved.droppedTrades);
    for (const std::string &note : saved.notes)
        std::cout << note << '\n';
    loop.setPaused(true);
    std::cout << "resumed at " << TextFormat::dateTime(session.engine().time()) << ": " << saved.log.size()
              << " commands replayed" << std::endl;
}
