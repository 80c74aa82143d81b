// SPDX-License-Identifier: MIT
// Loads korvel_link.dll exactly as a terminal does (LoadLibrary, GetProcAddress, __stdcall,
// UTF-16 texts) and runs it over the real link: a panel played by the DLL's own default
// server and client, and agents under their own IDs. Then, each in a child process of its
// own, the ways a terminal lets go of the DLL: a refused open then FreeLibrary, FreeLibrary
// without AgentClose, and ExitProcess with agents open; each must end within 2 s of the step.
// Prints one line per check; exit code 0 when all pass. Runs under wine in the tests.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

int g_failures = 0;

void check(bool ok, const char *what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    std::fflush(stdout);
    if (!ok)
        ++g_failures;
}

HMODULE g_dll = nullptr;

template <typename Function> Function load(const char *name)
{
    auto address = reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(g_dll, name)));
    if (!address) {
        std::printf("FAILED: no export %s\n", name);
        std::exit(1);
    }
    return address;
}

using VoidInt = void(__stdcall *)(int);
using VoidVoid = void(__stdcall *)();
using IntInt = int(__stdcall *)(int);
using IntVoid = int(__stdcall *)();
using GetString = void(__stdcall *)(int, wchar_t *);
using SendString = void(__stdcall *)(int, const wchar_t *);
using IntIntInt = int(__stdcall *)(int, int);
using VoidIntInt = void(__stdcall *)(int, int);
using SetMarket = void(__stdcall *)(int, const wchar_t *, int, double, double, const wchar_t *);
using SetAccount = void(__stdcall *)(int, double, double, double, double);
using AddOrder = void(__stdcall *)(
    int, int, int, double, double, double, double, const wchar_t *, double, double, double, const wchar_t *);
using NextRequest = int(__stdcall *)(int, double *, int);
using RequestDone = void(__stdcall *)(int, int, int, int);
using Journal = int(__stdcall *)(int, wchar_t *, int);
// The functions only the MT5 Expert Advisor calls; its tickets are 64-bit.
using SymbolTerms = void(__stdcall *)(int, double, double, double, double);
using FillingMode = int(__stdcall *)(int, int, int, int);
using AddDeal = void(__stdcall *)(
    int, long long, int, int, double, double, const wchar_t *, double, double, double, double, double);
using AddPosition = void(__stdcall *)(
    int, long long, int, double, double, double, double, const wchar_t *, double, double, const wchar_t *);
using AddPending
    = void(__stdcall *)(int, long long, int, double, double, double, double, const wchar_t *, const wchar_t *);
using TradeDone = void(__stdcall *)(int, int, int, long long);

std::wstring journalLine(int agent)
{
    wchar_t line[512];
    const int length = load<Journal>("AgentJournal")(agent, line, 512);
    return length < 0 ? std::wstring() : std::wstring(line, std::size_t(length));
}

// The ways a terminal lets go of the DLL, each run as a child process: it signals the
// parent right before the step, and the parent bounds what follows.
const wchar_t *const ReadyEvent = L"korvel-terminal-dll-test-ready";

void ready()
{
    std::fflush(stdout);
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, ReadyEvent);
    if (event) {
        SetEvent(event);
        CloseHandle(event);
    }
}

// What the child does: its exit code is 0 when the steps before the bounded one went as
// they should.
int childScenario(const std::string &scenario, int agentId, int panelId)
{
    const int agent = load<IntIntInt>("AgentOpen")(agentId, panelId);
    if (scenario == "refused-open-then-unload") {
        // The parent holds agentId: the open is refused, and the Expert Advisor's OnDeinit
        // still calls AgentClose with handle 0.
        if (agent != 0 || journalLine(0).find(L"another program holds this ID") == std::wstring::npos)
            return 3;
        load<VoidInt>("AgentClose")(agent);
        ready();
        FreeLibrary(g_dll);
        return 0;
    }
    if (agent == 0)
        return 3;
    // The link functions' own endpoints are left open as well.
    load<VoidInt>("ServerCreate")(agentId + 1);
    load<VoidInt>("SetServerActive")(1);
    load<VoidInt>("CreateClient")(panelId);
    if (scenario == "unload-without-close") {
        ready();
        FreeLibrary(g_dll);
        return 0;
    }
    ready();
    ExitProcess(0);
}

// Runs a child scenario; true when it ends within 2 s of its step, with exit code 0.
bool childEnds(const char *scenario, int agentId, int panelId)
{
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, ReadyEvent);
    ResetEvent(event);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" "
        + std::wstring(scenario, scenario + std::strlen(scenario)) + L" " + std::to_wstring(agentId) + L" "
        + std::to_wstring(panelId);
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION child {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child)) {
        CloseHandle(event);
        return false;
    }
    const HANDLE both[] = { event, child.hProcess };
    // Starting a process under wine may be slow: that is not what is bounded.
    const DWORD started = WaitForMultipleObjects(2, both, FALSE, 60000);
    const bool ended = started <= WAIT_OBJECT_0 + 1 && WaitForSingleObject(child.hProcess, 2000) == WAIT_OBJECT_0;
    DWORD code = 1;
    if (ended)
        GetExitCodeProcess(child.hProcess, &code);
    else
        TerminateProcess(child.hProcess, 9);
    std::printf(
        "%s: %s, exit code %lu\n", scenario, ended ? "ended" : "still running 2 s after its step", ended ? code : 0UL);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    CloseHandle(event);
    return ended && code == 0;
}

// Waits up to about five seconds for a message in a slot of the default server.
std::wstring waitForText(int slot)
{
    static const auto sizeOf = load<IntInt>("GetServerParamSizeString");
    static const auto get = load<GetString>("GetServerParamString");
    static const auto reset = load<VoidInt>("ResetServerParamString");
    for (int i = 0; i < 500; ++i) {
        const int size = sizeOf(slot);
        if (size > 0) {
            std::wstring text(std::size_t(size) + 1, L'\0');
            get(slot, text.data());
            text.resize(std::size_t(size));
            reset(slot);
            return text;
        }
        Sleep(10);
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    g_dll = LoadLibraryW(L"korvel_link.dll");
    if (!g_dll) {
        std::printf("FAILED: LoadLibrary korvel_link.dll (error %lu)\n", GetLastError());
        return 1;
    }
    if (argc == 4)
        return childScenario(argv[1], std::atoi(argv[2]), std::atoi(argv[3]));
    const int panelId = 30000 + int(GetCurrentProcessId() % 10000);
    const int agentId = panelId + 10000;

    // The link alone: a text with characters outside ASCII goes out as UTF-16 and comes back.
    load<VoidInt>("ServerCreate")(panelId);
    load<VoidInt>("SetServerActive")(1);
    load<VoidInt>("CreateClient")(panelId);
    check(load<IntVoid>("CheckTargetServerRunning")() == 1, "the panel's own server runs");
    check(load<IntInt>("CheckTargetServerRunning_ID")(agentId) == 0, "the agent does not run yet");
    const std::wstring greeting = L"Pr\u00fcfung \u20ac \U0001F600";
    load<SendString>("ClientSendMessageString")(3, greeting.c_str());
    check(waitForText(3) == greeting, "UTF-16 text through the link comes back the same");

    // The agent under its own ID announces itself to the panel.
    const int agent = load<IntIntInt>("AgentOpen")(agentId, panelId);
    check(agent > 0, "AgentOpen listens and gives a handle");
    check(waitForText(2) == L"MT4_Status,OnInit", "the panel gets MT4_Status,OnInit");
    check(load<IntInt>("CheckTargetServerRunning_ID")(agentId) == 1, "the agent runs");

    // The panel asks for a buy and for the trade information.
    load<VoidInt>("SetClientID")(agentId);
    load<SendString>("ClientSendMessageString")(0, L"OP_Buy,0.10,1.10500,1.09500");
    load<SendString>("ClientSendMessageString")(1, L"Fetch_MT4_Data,TradeInfo");
    Sleep(300);

    const auto setMarket = load<SetMarket>("AgentSetMarket");
    const auto setAccount = load<SetAccount>("AgentSetAccount");
    setMarket(agent, L"EURUSD", 5, 1.1, 1.1001, L"2026.01.02 10:00:00");
    setAccount(agent, 10000, 10000, 0, 10000);
    load<VoidInt>("AgentClearOpenOrders")(agent);
    int waiting = 0;
    for (int i = 0; i < 100 && waiting == 0; ++i) {
        waiting = load<IntInt>("AgentPoll")(agent);
        if (waiting == 0)
            Sleep(20);
    }
    check(waiting == 1, "the buy becomes one trade request");
    double request[8] = {};
    check(load<NextRequest>("AgentNextRequest")(agent, request, 8) == 1, "the request is an open");
    check(request[1] == 0 && request[3] == 0.1 && request[4] == 1.1001 && request[5] == 1.095 && request[6] == 1.105,
        "type, lots, price, stop loss and take profit as asked");
    load<RequestDone>("AgentRequestDone")(agent, 1, 0, 77);
    load<VoidInt>("AgentClearOpenOrders")(agent);
    // Profit, swap and commission apart: the trade information reports their sum.
    load<AddOrder>("AgentAddOrder")(
        agent, 77, 0, 0.1, 1.1001, 1.095, 1.105, L"2026.01.02 10:00:00", -1, -0.25, -0.5, L"EURUSD");
    load<VoidInt>("AgentAnswer")(agent);
    const std::wstring info = waitForText(0);
    check(info.rfind(L"1.10000,10000.00,10000.00,0.00,10000.00,0.00,-1.75,0.00,5,EURUSD,1.10000,1.10010,", 0) == 0,
        "the trade information answers the fetch");

    check(journalLine(agent).find(L"order #77 Buy 0.10") != std::wstring::npos, "the journal tells of the order");

    // A sell that waits at the endpoint past the limit (no tick while the tester is paused)
    // is refused when read; the buy sent after it is carried out.
    load<SendString>("ClientSendMessageString")(0, L"OP_Sell,0.10,0.00000,0.00000");
    Sleep(5500);
    load<SendString>("ClientSendMessageString")(0, L"OP_Buy,0.20,0.00000,0.00000");
    waiting = 0;
    std::wstring refusal;
    for (int i = 0; i < 100 && waiting == 0; ++i) {
        waiting = load<IntInt>("AgentPoll")(agent);
        if (refusal.empty())
            refusal = journalLine(agent);
        if (waiting == 0)
            Sleep(20);
    }
    check(refusal.find(L"refused \"OP_Sell,0.10,0.00000,0.00000\": it waited ") != std::wstring::npos,
        "a sell that waited over 5 s is refused");
    check(waiting == 1 && load<NextRequest>("AgentNextRequest")(agent, request, 8) == 1 && request[3] == 0.2,
        "the buy sent after it is carried out");
    load<RequestDone>("AgentRequestDone")(agent, 1, 0, 78);

    // What the MT5 Expert Advisor calls: the symbol's terms put a pending order on its tick
    // and volume step, the trade server's return code answers it, and a 64-bit ticket stays
    // whole from the request to the order list.
    load<VoidIntInt>("AgentSetAccountMode")(agent, 2);
    load<SymbolTerms>("AgentSetSymbolTerms")(agent, 0.00005, 0.1, 0.1, 50);
    const auto filling = load<FillingMode>("AgentFillingMode");
    check(filling(agent, 2, 2, 0) == 1 && filling(agent, 3, 2, 1) == 0 && filling(agent, 2, 2, 2) == 2,
        "the filling policy: IOC or FOK as the symbol allows for a deal, Return for a pending order");
    load<SendString>("ClientSendMessageString")(0, L"OP_BuyLimit,1.09003,0.25,0.00000,0.00000");
    waiting = 0;
    for (int i = 0; i < 100 && waiting == 0; ++i) {
        waiting = load<IntInt>("AgentPoll")(agent);
        if (waiting == 0)
            Sleep(20);
    }
    check(waiting == 1 && load<NextRequest>("AgentNextRequest")(agent, request, 8) == 1 && request[1] == 2
            && request[3] == 0.2 && request[4] == 1.09005,
        "a pending order on the symbol's tick and volume step");
    const long long big = 5000000000LL;
    load<TradeDone>("AgentTradeDone")(agent, 10008, 0, big);
    std::wstring line;
    for (std::wstring next = journalLine(agent); !next.empty(); next = journalLine(agent))
        line = next;
    check(line.find(L"order #5000000000 BuyLimit 0.20") != std::wstring::npos, "TRADE_RETCODE_PLACED: placed");
    load<SendString>("ClientSendMessageString")(0, L"OP_Buy,0.10,0.00000,0.00000");
    waiting = 0;
    for (int i = 0; i < 100 && waiting == 0; ++i) {
        waiting = load<IntInt>("AgentPoll")(agent);
        if (waiting == 0)
            Sleep(20);
    }
    check(waiting == 1 && load<NextRequest>("AgentNextRequest")(agent, request, 8) == 1, "a buy to refuse");
    load<TradeDone>("AgentTradeDone")(agent, 10016, 4756, 0);
    check(journalLine(agent).find(L"(error 10016: invalid stops in the request)") != std::wstring::npos,
        "a refusing return code reaches the journal");
    load<AddDeal>("AgentAddDeal")(agent, big + 1, 0, 1, 0.1, 1.1, L"2026.01.02 10:00:00", 0, 0, -0.5, 0, 0);
    load<AddDeal>("AgentAddDeal")(agent, big + 1, 1, 0, 0.1, 1.099, L"2026.01.02 10:05:00", 10, -0.25, -0.5, 0, 1.09);
    load<VoidInt>("AgentClearOpenOrders")(agent);
    load<AddPosition>("AgentAddPosition")(
        agent, big + 2, 0, 0.1, 1.1001, 0, 0, L"2026.01.02 10:06:00", -1, 0, L"EURUSD");
    load<AddPending>("AgentAddPendingOrder")(agent, big, 2, 0.2, 1.09005, 0, 0, L"2026.01.02 10:04:00", L"EURUSD");
    load<SendString>("ClientSendMessageString")(1, L"Fetch_MT4_Data,OrderList");
    Sleep(300);
    load<IntInt>("AgentPoll")(agent);
    load<VoidInt>("AgentAnswer")(agent);
    const std::wstring list = waitForText(1);
    check(list.rfind(L"5000000000,BuyLimit,", 0) == 0 && list.find(L"\n5000000002,Buy,") != std::wstring::npos
            && list.find(L"5000000001,Sell,1.10000,1.09000,0.00000,1.09900,") != std::wstring::npos
            && list.find(L",8.75") != std::wstring::npos,
        "the order list: orders in ticket order, the closed position from its deals, costs summed");
    std::wprintf(L"%ls\n", list.c_str());

    // A second chart's agent under another ID runs beside the first; the same ID is refused.
    const int second = load<IntIntInt>("AgentOpen")(agentId + 1, panelId);
    check(second > 0 && second != agent, "a second agent under another ID gets its own handle");
    check(load<IntInt>("CheckTargetServerRunning_ID")(agentId) == 1
            && load<IntInt>("CheckTargetServerRunning_ID")(agentId + 1) == 1,
        "both agents run");
    check(load<IntIntInt>("AgentOpen")(agentId, panelId) == 0
            && journalLine(0).find(L"another chart of this terminal") != std::wstring::npos,
        "the same ID is refused, and the journal says why");
    load<VoidInt>("AgentClose")(second);
    check(load<IntInt>("CheckTargetServerRunning_ID")(agentId + 1) == 0, "a closed agent's endpoint is gone");
    check(load<IntInt>("CheckTargetServerRunning_ID")(agentId) == 1, "the first agent still runs");

    // Letting go of the DLL never hangs, whatever was left open. This process holds agentId,
    // so the child's open of it is refused.
    check(childEnds("refused-open-then-unload", agentId, panelId), "a refused open, then FreeLibrary");
    check(childEnds("unload-without-close", agentId + 2, panelId), "FreeLibrary without AgentClose");
    check(childEnds("exit-process", agentId + 3, panelId), "ExitProcess with an agent open");

    load<VoidInt>("AgentClose")(agent);
    load<VoidInt>("AgentClose")(agent); // closed twice: harmless
    load<VoidVoid>("DestroyClient")();
    load<VoidVoid>("ServerDestroy")();
    FreeLibrary(g_dll);
    std::printf("%s\n", g_failures == 0 ? "all passed" : "some checks failed");
    return g_failures == 0 ? 0 : 1;
}
