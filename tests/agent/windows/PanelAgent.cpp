// SPDX-License-Identifier: MIT
// Plays the terminal agent against the real panel through korvel_link.dll, loaded as a
// terminal loads it (LoadLibrary, GetProcAddress, __stdcall, UTF-16): a market at
// 1.10000 / 1.10010, orders carried out at once, and every journal line of the agent on
// standard output. Runs under wine for the desktop test until its standard input closes
// or SECONDS pass.
//   panel-agent.exe AGENT_ID PANEL_ID SECONDS
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

HMODULE g_dll = nullptr;

template <typename Function> Function load(const char *name)
{
    auto address = reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(g_dll, name)));
    if (!address) {
        std::printf("no export %s\n", name);
        std::exit(1);
    }
    return address;
}

struct OpenOrder
{
    int ticket;
    int type;
    double lots;
    double price;
    double stopLoss;
    double takeProfit;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::printf("usage: panel-agent.exe AGENT_ID PANEL_ID SECONDS\n");
        return 2;
    }
    g_dll = LoadLibraryW(L"korvel_link.dll");
    if (!g_dll) {
        std::printf("cannot load korvel_link.dll (error %lu)\n", GetLastError());
        return 1;
    }
    const auto open = load<int(__stdcall *)(int, int)>("AgentOpen");
    const auto setMarket
        = load<void(__stdcall *)(int, const wchar_t *, int, double, double, const wchar_t *)>("AgentSetMarket");
    const auto setAccount = load<void(__stdcall *)(int, double, double, double, double)>("AgentSetAccount");
    const auto clearOrders = load<void(__stdcall *)(int)>("AgentClearOpenOrders");
    const auto addOrder = load<void(__stdcall *)(int, int, int, double, double, double, double, const wchar_t *, double,
        double, double, const wchar_t *)>("AgentAddOrder");
    const auto poll = load<int(__stdcall *)(int)>("AgentPoll");
    const auto nextRequest = load<int(__stdcall *)(int, double *, int)>("AgentNextRequest");
    const auto requestDone = load<void(__stdcall *)(int, int, int, int)>("AgentRequestDone");
    const auto answer = load<void(__stdcall *)(int)>("AgentAnswer");
    const auto journal = load<int(__stdcall *)(int, wchar_t *, int)>("AgentJournal");
    const auto close = load<void(__stdcall *)(int)>("AgentClose");

    std::vector<OpenOrder> orders;
    int nextTicket = 1;
    int agent = 0; // the handle; 0 reads why an open was refused
    const auto tellState = [&] {
        setMarket(agent, L"EURUSD", 5, 1.1, 1.1001, L"2026.01.02 10:00:00");
        setAccount(agent, 10000, 10000, 0, 10000);
        clearOrders(agent);
        for (const OpenOrder &o : orders)
            addOrder(agent, o.ticket, o.type, o.lots, o.price, o.stopLoss, o.takeProfit, L"2026.01.02 10:00:00", 0, 0,
                0, L"EURUSD");
    };
    const auto printJournal = [&] {
        wchar_t line[1024];
        for (int length = journal(agent, line, 1024); length >= 0; length = journal(agent, line, 1024))
            std::printf("journal: %ls\n", std::wstring(line, std::size_t(length)).c_str());
        std::fflush(stdout);
    };

    agent = open(std::atoi(argv[1]), std::atoi(argv[2]));
    if (agent == 0) {
        printJournal();
        return 1;
    }
    std::printf("agent open\n");
    std::fflush(stdout);
    const DWORD end = GetTickCount() + DWORD(std::atoi(argv[3])) * 1000;
    while (GetTickCount() < end) {
        tellState();
        if (poll(agent) > 0) {
            double request[8];
            for (int kind = nextRequest(agent, request, 8); kind > 0; kind = nextRequest(agent, request, 8)) {
                int ticket = 0;
                if (kind == 1) {
                    ticket = nextTicket++;
                    orders.push_back({ ticket, int(request[1]), request[3], request[4], request[5], request[6] });
                }
                requestDone(agent, 1, 0, ticket);
            }
            tellState();
        }
        answer(agent);
        printJournal();
        Sleep(20);
    }
    close(agent);
    return 0;
}
