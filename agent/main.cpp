// korvel-tester: replays price history and plays the terminal agent for the panel.
// The engine does the trading; this loop does the link, the console and the timing.
#include "PriceSeries.h"
#include "TesterEngine.h"
#include "TesterOptions.h"
#include "TextFormat.h"

#include <korvel_link.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

void printLines(const std::vector<std::string> &lines)
{
    for (const std::string &line : lines)
        std::cout << line << '\n';
    std::cout.flush();
}

std::string readSlot(int slot)
{
    const std::int32_t size = GetServerParamSizeString(slot);
    if (size <= 0)
        return {};
    std::vector<char> buffer(static_cast<std::size_t>(size) + 256, '\0');
    GetServerParamString(slot, buffer.data());
    ResetServerParamString(slot);
    buffer.back() = '\0';
    return std::string(buffer.data());
}

bool sendToPanel(int slot, const std::string &text)
{
    if (!CheckTargetServerRunning())
        return false;
    ClientSendMessageString(slot, text.c_str());
    return true;
}

std::vector<Bar> loadBars(const TesterOptions &options, std::string &error)
{
    if (options.dataFile.empty()) {
        const std::int64_t start = TextFormat::toEpoch(2024, 1, 15, 0, 0).value_or(0);
        return generateBars(options.seed, 1440, 1.08500, options.symbol.digits, start);
    }
    std::ifstream file(options.dataFile);
    if (!file) {
        error = options.dataFile + ": cannot open the file";
        return {};
    }
    CsvResult result = loadCsvBars(file);
    if (!result.error.empty())
        error = options.dataFile + ": " + result.error;
    return std::move(result.bars);
}

class Replay
{
public:
    Replay(const TesterOptions &options, std::vector<Bar> bars)
        : m_options(options)
        , m_bars(std::move(bars))
        , m_period(barPeriod(m_bars))
        , m_engine(options.symbol, options.account, options.speed)
    {
        nextTick(); // the first price is known before the run starts
    }

    int run()
    {
        Clock::time_point lastPanelCheck {};
        while (!stopRequested && !m_quit) {
            serviceLink();
            const auto now = Clock::now();
            if (!m_started && now - lastPanelCheck >= std::chrono::milliseconds(250)) {
                lastPanelCheck = now;
                startIfReady();
            }
            if (m_started && !m_paused && !m_finished)
                playDueTicks();
            waitForInput();
        }
        return 0;
    }

private:
    void serviceLink()
    {
        for (int slot = 0; slot <= 1; ++slot) {
            for (std::string message = readSlot(slot); !message.empty(); message = readSlot(slot)) {
                const MessageResult result = m_engine.handleMessage(message);
                if (result.reply)
                    sendToPanel(result.reply->slot, result.reply->text);
            }
        }
        printLines(m_engine.takeJournal());
    }

    void startIfReady()
    {
        const bool panelRunning = CheckTargetServerRunning() != 0;
        if (!panelRunning && m_options.waitForPanel)
            return;
        m_started = true;
        m_lastTick = Clock::now();
        if (panelRunning)
            sendToPanel(2, "MT4_Status,OnInit");
        std::cout << "Replay started: " << m_bars.size() << " bars, " << m_bars.size() * 4 << " ticks, speed "
                  << m_engine.speed() << std::endl;
    }

    void playDueTicks()
    {
        if (m_engine.speed() == 0) {
            // As fast as possible, but keep answering the panel: play for a few ms at a time.
            const auto until = Clock::now() + std::chrono::milliseconds(5);
            while (!m_finished && Clock::now() < until)
                for (int i = 0; i < 64 && !m_finished; ++i)
                    nextTick();
        } else if (Clock::now() - m_lastTick >= pauseForSpeed(m_engine.speed())) {
            nextTick();
            m_lastTick = Clock::now();
        }
        printLines(m_engine.takeJournal());
        if (m_finished && !m_reported) {
            m_reported = true;
            std::cout << "End of data.\n"
                      << formatReport(m_engine.report()) << "Still answering the panel; type quit to end." << std::endl;
        }
    }

    void nextTick()
    {
        if (m_tickIndex >= m_bars.size() * 4) {
            m_finished = true;
            return;
        }
        const std::size_t bar = m_tickIndex / 4;
        if (m_tickIndex % 4 == 0)
            barTicks(m_bars[bar], m_period, m_barTicks);
        m_engine.onTick(m_barTicks[m_tickIndex % 4]);
        ++m_tickIndex;
        if (m_tickIndex >= m_bars.size() * 4)
            m_finished = true;
    }

    void waitForInput()
    {
        int timeoutMs = 10;
        if (m_started && !m_paused && !m_finished) {
            if (m_engine.speed() == 0)
                timeoutMs = 0;
            else {
                const auto due = m_lastTick + pauseForSpeed(m_engine.speed());
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
                timeoutMs = static_cast<int>(std::clamp<long long>(left, 0, 10));
            }
        }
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
        m_console.append(chunk, static_cast<std::size_t>(count));
        for (std::size_t end = m_console.find('\n'); end != std::string::npos; end = m_console.find('\n')) {
            handleConsoleLine(m_console.substr(0, end));
            m_console.erase(0, end + 1);
        }
        if (m_console.size() > 4096)
            m_console.clear();
    }

    void handleConsoleLine(const std::string &line)
    {
        std::istringstream words(line);
        std::string command, argument;
        words >> command >> argument;
        if (command.empty())
            return;
        if (command == "tp" || command == "sl" || command == "pd") {
            const auto value = TextFormat::parseDecimal(argument);
            if (!value)
                std::cout << "usage: " << command << " PRICE (a number with a point)\n";
            else
                m_engine.moveLine(command == "tp" ? LineKind::TakeProfit
                                                  : (command == "sl" ? LineKind::StopLoss : LineKind::PendingOpen),
                    *value);
        } else if (command == "pause") {
            m_paused = true;
            std::cout << "paused\n";
        } else if (command == "resume") {
            m_paused = false;
            std::cout << "resumed\n";
        } else if (command == "status") {
            std::cout << m_engine.statusText() << '\n';
        } else if (command == "quit") {
            m_quit = true;
        } else {
            std::cout << "commands: tp PRICE, sl PRICE, pd PRICE, pause, resume, status, quit\n";
        }
        printLines(m_engine.takeJournal());
    }

    const TesterOptions &m_options;
    std::vector<Bar> m_bars;
    std::int64_t m_period;
    TesterEngine m_engine;
    Tick m_barTicks[4];
    std::size_t m_tickIndex = 0;
    Clock::time_point m_lastTick {};
    bool m_started = false;
    bool m_paused = false;
    bool m_finished = false;
    bool m_reported = false;
    bool m_quit = false;
    bool m_stdinOpen = true;
    std::string m_console;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::cout << "korvel-tester " KORVEL_VERSION "\n";
        return 0;
    }
    const OptionsResult parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << "korvel-tester: " << parsed.error << std::endl;
        return 2;
    }
    const TesterOptions &options = parsed.options;
    if (options.help) {
        std::cout << helpText()
                  << "\nOther:\n  --help, -h        show this help\n  --version         show the version\n";
        return 0;
    }
    std::string error;
    std::vector<Bar> bars = selectRange(loadBars(options, error), options.from, options.to);
    if (!error.empty()) {
        std::cerr << "korvel-tester: " << error << std::endl;
        return 1;
    }
    if (bars.empty()) {
        std::cerr << "korvel-tester: no bars in the chosen date range" << std::endl;
        return 1;
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGPIPE, SIG_IGN);

    ServerCreate(options.ownId);
    SetServerActive(1);
    CreateClient(options.panelId);
    std::cout << "korvel-tester: " << options.symbol.name << ", endpoint " << options.ownId << ", panel "
              << options.panelId << (options.waitForPanel ? "; waiting for the panel" : "") << std::endl;

    Replay replay(options, std::move(bars));
    const int status = replay.run();

    ServerDestroy();
    DestroyClient();
    return status;
}
