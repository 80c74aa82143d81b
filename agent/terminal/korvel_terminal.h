/* SPDX-License-Identifier: MIT */
/*
 * korvel_link.dll: what a trading terminal imports. Every function is __stdcall with a
 * plain name, takes only int, double and UTF-16 text, passes arrays with their length and
 * writes results into buffers the caller gives.
 *
 * The 13 link functions are those of korvel_link.h with UTF-16 texts: the text of a slot is
 * UTF-8 on the wire and UTF-16 here. GetServerParamSizeString counts UTF-16 code units
 * without the terminating NUL; the buffer of GetServerParamString holds that many plus one.
 *
 * The Agent functions run the terminal agent: the Expert Advisor tells it the market, the
 * account, the orders and its chart lines, lets it read the panel's messages, carries out
 * the trade requests it gets back and prints its journal lines.
 */
#ifndef KORVEL_TERMINAL_H
#define KORVEL_TERMINAL_H

#include <stdint.h>

#if defined(_WIN32)
#define KORVEL_TERMINAL_API __declspec(dllexport)
#define KORVEL_STDCALL __stdcall
typedef wchar_t korvel_utf16;
#else
#define KORVEL_TERMINAL_API __attribute__((visibility("default")))
#define KORVEL_STDCALL
#ifdef __cplusplus
typedef char16_t korvel_utf16;
#else
typedef uint16_t korvel_utf16;
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The link: one server and one client per process. */
KORVEL_TERMINAL_API void KORVEL_STDCALL ServerCreate(int id);
KORVEL_TERMINAL_API void KORVEL_STDCALL SetServerID(int id);
KORVEL_TERMINAL_API void KORVEL_STDCALL SetServerActive(int active);
KORVEL_TERMINAL_API int KORVEL_STDCALL GetServerParamSizeString(int slot);
KORVEL_TERMINAL_API void KORVEL_STDCALL GetServerParamString(int slot, korvel_utf16 *buffer);
KORVEL_TERMINAL_API void KORVEL_STDCALL ResetServerParamString(int slot);
KORVEL_TERMINAL_API void KORVEL_STDCALL ServerDestroy(void);
KORVEL_TERMINAL_API void KORVEL_STDCALL CreateClient(int id);
KORVEL_TERMINAL_API void KORVEL_STDCALL SetClientID(int id);
KORVEL_TERMINAL_API int KORVEL_STDCALL CheckTargetServerRunning(void);
KORVEL_TERMINAL_API int KORVEL_STDCALL CheckTargetServerRunning_ID(int id);
KORVEL_TERMINAL_API void KORVEL_STDCALL ClientSendMessageString(int slot, const korvel_utf16 *text);
KORVEL_TERMINAL_API void KORVEL_STDCALL DestroyClient(void);

/* The terminal agent: one per chart. AgentOpen gives the agent's handle, every other Agent
 * function takes it as its first argument; a call with a handle that is not open does nothing.
 * AgentOpen: opens the agent's endpoint under ownId and aims at the panel's panelId, and
 * sends the panel "MT4_Status,OnInit". The handle (above 0) when the endpoint listens; 0 when
 * it is refused (its ID is used by another chart of this terminal or by another program),
 * with the reason in the journal of handle 0. A refused open leaves nothing running.
 * AgentClose: stops the agent and its link threads; harmless for 0 or a closed handle. An
 * agent left open keeps the DLL loaded until the process ends, and the DLL's unload or the
 * process's exit never waits on its threads. */
KORVEL_TERMINAL_API int KORVEL_STDCALL AgentOpen(int ownId, int panelId);
KORVEL_TERMINAL_API void KORVEL_STDCALL AgentClose(int agent);

/* The state, given before every AgentPoll and again before AgentAnswer after trades: the
 * market, the account, the lines and all open orders each time (AgentClearOpenOrders, then
 * AgentAddOrder for each), but each closed order only once. The agent keeps the closed ones;
 * one whose ticket it holds already is left out. */
KORVEL_TERMINAL_API void KORVEL_STDCALL AgentSetMarket(
    int agent, const korvel_utf16 *symbol, int digits, double bid, double ask, const korvel_utf16 *time);
KORVEL_TERMINAL_API void KORVEL_STDCALL AgentSetAccount(
    int agent, double balance, double equity, double margin, double freeMargin);
KORVEL_TERMINAL_API void KORVEL_STDCALL AgentClearOpenOrders(int agent);
/* type: OP_BUY 0, OP_SELL 1, OP_BUYLIMIT 2, OP_SELLLIMIT 3, OP_BUYSTOP 4, OP_SELLSTOP 5;
 * other types are left out. profit, swap and commission apart (OrderProfit(), OrderSwap(),
 * OrderCommission()): the agent reports their sum as the order's profit. */
KORVEL_TERMINAL_API void KORVEL_STDCALL AgentAddOrder(int agent, int ticket, int type, double lots, double openPrice,
    double stopLoss, double takeProfit, const korvel_utf16 *openTime, double profit, double swap, double commission,
    const korvel_utf16 *symbol);
KORVEL_TERMINAL_API void KORVEL_STDCALL AgentAddClosedOrder(int agent, int ticket, int type, double lots,
    double openPrice, double stopLoss, double takeProfit, const korvel_utf16 *openTime, double profit, double swap,
    double commission, double closePrice, const korvel_utf16 *closeTime);
/* line: 0 TP, 1 SL, 2 PD; drawn 0 or 1. */
KORVEL_TERMINAL_API void KORVEL_STDCALL AgentSetLine(int agent, int line, int drawn, double price);
/* The chart object name of a line, into buffer (capacity code units with the NUL); its length. */
KORVEL_TERMINAL_API int KORVEL_STDCALL AgentLineName(int agent, int line, korvel_utf16 *buffer, int capacity);

/* Reads every waiting message of the panel: commands become trade requests, fetch requests
 * are kept for AgentAnswer. A trade command that waited at the endpoint longer than 5 s is
 * refused (journal). Returns the number of trade requests waiting. */
KORVEL_TERMINAL_API int KORVEL_STDCALL AgentPoll(int agent);
/* The next trade request into values (count at least AGENT_REQUEST_VALUES):
 * [0] kind, [1] order type, [2] ticket, [3] lots, [4] price, [5] stop loss, [6] take profit,
 * [7] line. Kinds: 1 open, 2 close, 3 delete, 4 modify, 5 draw or move a line, 6 remove a
 * line. Returns the kind, 0 when none is waiting. Each one is answered by AgentRequestDone. */
#define AGENT_REQUEST_VALUES 8
KORVEL_TERMINAL_API int KORVEL_STDCALL AgentNextRequest(int agent, double *values, int count);
/* ok 1 or 0, the terminal's error code when not ok, the new ticket of an opened order. */
KORVEL_TERMINAL_API void KORVEL_STDCALL AgentRequestDone(int agent, int ok, int error, int ticket);
/* Sends the answers to the fetch requests read by the last AgentPoll. */
KORVEL_TERMINAL_API void KORVEL_STDCALL AgentAnswer(int agent);
/* The next journal line into buffer (capacity code units with the NUL; a longer line is
 * cut). Returns its length, or -1 when no line is waiting. Handle 0: why an open was refused. */
KORVEL_TERMINAL_API int KORVEL_STDCALL AgentJournal(int agent, korvel_utf16 *buffer, int capacity);
/* The panel's tester speed as a pause per tick, and the pause itself (the terminal's own
 * Sleep does not wait in the strategy tester). */
KORVEL_TERMINAL_API int KORVEL_STDCALL AgentPauseMilliseconds(int agent);
KORVEL_TERMINAL_API void KORVEL_STDCALL AgentPause(int agent);

/* The MT5 Expert Advisor's functions; tickets and position identifiers are 64-bit there.
 * AgentSetAccountMode: ACCOUNT_MARGIN_MODE; on a netting account (not retail hedging) a market
 * order is refused while a position is open, and the journal says what differs.
 * AgentSetSymbolTerms: SYMBOL_TRADE_TICK_SIZE, SYMBOL_VOLUME_MIN, _STEP and _MAX: the requests'
 * prices are put on the tick, their volume rounded down to the step, and refused outside.
 * AgentFillingMode: the ORDER_FILLING_* a request of orderType (ORDER_TYPE_*) takes, from
 * SYMBOL_FILLING_MODE and SYMBOL_TRADE_EXEMODE. */
KORVEL_TERMINAL_API void KORVEL_STDCALL AgentSetAccountMode(int agent, int marginMode);
KORVEL_TERMINAL_API void KORVEL_STDCALL AgentSetSymbolTerms(
    int agent, double tickSize, double volumeMin, double volumeStep, double volumeMax);
KORVEL_TERMINAL_API int KORVEL_STDCALL AgentFillingMode(int agent, int fillingFlags, int executionMode, int orderType);
/* Each deal of the history once, in its order (DEAL_POSITION_ID, DEAL_ENTRY, DEAL_TYPE, ...):
 * a position whose exit deals took all its volume becomes a closed order, its profit, swap and
 * commission summed over its deals, its levels those of the last exit deal. */
KORVEL_TERMINAL_API void KORVEL_STDCALL AgentAddDeal(int agent, int64_t position, int entry, int type, double volume,
    double price, const korvel_utf16 *time, double profit, double swap, double commission, double stopLoss,
    double takeProfit);
/* The open positions (type POSITION_TYPE_BUY 0 or SELL 1, their commission from the deals told)
 * and the pending orders (the four kinds ORDER_TYPE_BUY_LIMIT 2 .. SELL_STOP 5; others are
 * left out), each time after AgentClearOpenOrders; listed in ticket order. */
KORVEL_TERMINAL_API void KORVEL_STDCALL AgentAddPosition(int agent, int64_t ticket, int type, double lots,
    double openPrice, double stopLoss, double takeProfit, const korvel_utf16 *openTime, double profit, double swap,
    const korvel_utf16 *symbol);
KORVEL_TERMINAL_API void KORVEL_STDCALL AgentAddPendingOrder(int agent, int64_t ticket, int type, double lots,
    double openPrice, double stopLoss, double takeProfit, const korvel_utf16 *openTime, const korvel_utf16 *symbol);
/* Answers the request handed out last with OrderSend's outcome: done when retcode is
 * TRADE_RETCODE_PLACED, DONE or DONE_PARTIAL; else failed with the retcode, or with lastError
 * (GetLastError) when none came back. ticket: MqlTradeResult.order. */
KORVEL_TERMINAL_API void KORVEL_STDCALL AgentTradeDone(int agent, int retcode, int lastError, int64_t ticket);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_TERMINAL_H */
