// SPDX-License-Identifier: MIT
// Loads korvel_link.dll exactly as a terminal does (LoadLibrary, GetProcAddress, __stdcall,
// UTF-16 texts) and runs it over the real link: a panel played by the DLL's own default
// server and client, and the agent under its own ID. Prints one line per check; exit code 0
// when all pass. Runs under wine in the tests.
#include <windows.h>

#include <cstdio>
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
using SetMarket = void(__stdcall *)(const wchar_t *, int, double, double, const wchar_t *);
using SetAccount = void(__stdcall *)(double, double, double, double);
using AddOrder = void(__stdcall *)(int, int, double, double, double, double, const wchar_t *, double, const wchar_t *);
using NextRequest = int(__stdcall *)(double *, int);
using RequestDone = void(__stdcall *)(int, int, int);
using Journal = int(__stdcall *)(wchar_t *, int);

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

int main()
{
    g_dll = LoadLibraryW(L"korvel_link.dll");
    if (!g_dll) {
        std::printf("FAILED: LoadLibrary korvel_link.dll (error %lu)\n", GetLastError());
        return 1;
    }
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
    check(load<IntIntInt>("AgentOpen")(agentId, panelId) == 1, "AgentOpen listens");
    check(waitForText(2) == L"MT4_Status,OnInit", "the panel gets MT4_Status,OnInit");
    check(load<IntInt>("CheckTargetServerRunning_ID")(agentId) == 1, "the agent runs");

    // The panel asks for a buy and for the trade information.
    load<VoidInt>("SetClientID")(agentId);
    load<SendString>("ClientSendMessageString")(0, L"OP_Buy,0.10,1.10500,1.09500");
    load<SendString>("ClientSendMessageString")(1, L"Fetch_MT4_Data,TradeInfo");
    Sleep(300);

    const auto setMarket = load<SetMarket>("AgentSetMarket");
    const auto setAccount = load<SetAccount>("AgentSetAccount");
    setMarket(L"EURUSD", 5, 1.1, 1.1001, L"2026.01.02 10:00:00");
    setAccount(10000, 10000, 0, 10000);
    load<VoidVoid>("AgentClearOrders")();
    int waiting = 0;
    for (int i = 0; i < 100 && waiting == 0; ++i) {
        waiting = load<IntVoid>("AgentPoll")();
        if (waiting == 0)
            Sleep(20);
    }
    check(waiting == 1, "the buy becomes one trade request");
    double request[8] = {};
    check(load<NextRequest>("AgentNextRequest")(request, 8) == 1, "the request is an open");
    check(request[1] == 0 && request[3] == 0.1 && request[4] == 1.1001 && request[5] == 1.095 && request[6] == 1.105,
        "type, lots, price, stop loss and take profit as asked");
    load<RequestDone>("AgentRequestDone")(1, 0, 77);
    load<VoidVoid>("AgentClearOrders")();
    load<AddOrder>("AgentAddOrder")(77, 0, 0.1, 1.1001, 1.095, 1.105, L"2026.01.02 10:00:00", -1, L"EURUSD");
    load<VoidVoid>("AgentAnswer")();
    const std::wstring info = waitForText(0);
    check(info.rfind(L"1.10000,10000.00,10000.00,0.00,10000.00,0.00,-1.00,0.00,5,EURUSD,1.10000,1.10010,", 0) == 0,
        "the trade information answers the fetch");

    wchar_t line[256];
    const int length = load<Journal>("AgentJournal")(line, 256);
    check(length > 0 && std::wstring(line, std::size_t(length)).find(L"order #77 Buy 0.10") != std::wstring::npos,
        "the journal tells of the order");

    load<VoidVoid>("AgentClose")();
    load<VoidVoid>("DestroyClient")();
    load<VoidVoid>("ServerDestroy")();
    FreeLibrary(g_dll);
    std::printf("%s\n", g_failures == 0 ? "all passed" : "some checks failed");
    return g_failures == 0 ? 0 : 1;
}
