// SPDX-License-Identifier: MIT
//+------------------------------------------------------------------+
//| KorvelAgent: the terminal agent of Korvel Remote, for MT5.        |
//| Run it in the strategy tester in visual mode while the Korvel     |
//| Remote panel runs. It carries out the panel's orders with the     |
//| terminal's own trade requests, draws the TP, SL and PD lines and  |
//| reports prices, account figures, positions and orders back. Every |
//| decision is made in korvel_link.dll (64-bit); this file only      |
//| passes the terminal's state in and carries the requests out.      |
//+------------------------------------------------------------------+
#ifdef __MQL5__
#property copyright "Korvel Remote"
#property version   "1.00"
#property description "Terminal agent of the Korvel Remote trade panel"

#import "korvel_link.dll"
int  AgentOpen(int ownId, int panelId);
void AgentClose(int agent);
void AgentSetMarket(int agent, string symbol, int digits, double bid, double ask, string time);
void AgentSetAccount(int agent, double balance, double equity, double margin, double freeMargin);
void AgentSetAccountMode(int agent, int marginMode);
void AgentSetSymbolTerms(int agent, double tickSize, double volumeMin, double volumeStep, double volumeMax);
int  AgentFillingMode(int agent, int fillingFlags, int executionMode, int orderType);
void AgentClearOpenOrders(int agent);
void AgentAddDeal(int agent, long position, int entry, int type, double volume, double price, string time, double profit, double swap, double commission, double stopLoss, double takeProfit);
void AgentAddPosition(int agent, long ticket, int type, double lots, double openPrice, double stopLoss, double takeProfit, string openTime, double profit, double swap, string symbol);
void AgentAddPendingOrder(int agent, long ticket, int type, double lots, double openPrice, double stopLoss, double takeProfit, string openTime, string symbol);
void AgentSetLine(int agent, int line, int drawn, double price);
int  AgentLineName(int agent, int line, ushort &buffer[], int capacity);
int  AgentPoll(int agent);
int  AgentNextRequest(int agent, double &values[], int count);
void AgentRequestDone(int agent, int ok, int error, int ticket);
void AgentTradeDone(int agent, int retcode, int lastError, long ticket);
void AgentAnswer(int agent);
int  AgentJournal(int agent, ushort &buffer[], int capacity);
void AgentPause(int agent);
#import
#endif

input int AgentId = 100;  // Agent ID (the panel's "MT4 Server ID")
input int PanelId = 200;  // Panel ID (the panel's "Panel Server ID")
input int Slippage = 3;   // Slippage in points for market orders and closes
input bool AllowLiveTrading = false; // Allow live trading (outside the strategy tester)

int agentHandle = 0; // this chart's agent in the DLL; 0 when none is open
int dealsSent = 0;   // the history's deals told so far; the agent keeps them

// The chart object name of a line: 0 TP, 1 SL, 2 PD.
string LineName(int line)
{
   ushort text[64];
   int length = AgentLineName(agentHandle, line, text, 64);
   return ShortArrayToString(text, 0, length);
}

// Prints what the agent has to say, one journal line each (handle 0: why it did not open).
void PrintJournal()
{
   ushort text[1024];
   int length = AgentJournal(agentHandle, text, 1024);
   while(length >= 0)
     {
      Print("Korvel agent: ", ShortArrayToString(text, 0, length));
      length = AgentJournal(agentHandle, text, 1024);
     }
}

string TimeText(long time)
{
   return TimeToString((datetime)time, TIME_DATE | TIME_SECONDS);
}

// Only the deals made since the last tick: the agent keeps those it was told and puts the
// closed positions together from them.
void TellDeals()
{
   if(!HistorySelect(0, TimeCurrent()))
      return;
   int total = HistoryDealsTotal();
   for(int i = dealsSent; i < total; i++)
     {
      ulong deal = HistoryDealGetTicket(i);
      if(deal > 0)
         AgentAddDeal(agentHandle, HistoryDealGetInteger(deal, DEAL_POSITION_ID), (int)HistoryDealGetInteger(deal, DEAL_ENTRY),
                      (int)HistoryDealGetInteger(deal, DEAL_TYPE), HistoryDealGetDouble(deal, DEAL_VOLUME),
                      HistoryDealGetDouble(deal, DEAL_PRICE), TimeText(HistoryDealGetInteger(deal, DEAL_TIME)),
                      HistoryDealGetDouble(deal, DEAL_PROFIT), HistoryDealGetDouble(deal, DEAL_SWAP),
                      HistoryDealGetDouble(deal, DEAL_COMMISSION), HistoryDealGetDouble(deal, DEAL_SL),
                      HistoryDealGetDouble(deal, DEAL_TP));
     }
   dealsSent = total;
}

// Tells the agent the open positions and the pending orders.
void TellOrders()
{
   AgentClearOpenOrders(agentHandle);
   int positions = PositionsTotal();
   for(int i = 0; i < positions; i++)
     {
      ulong ticket = PositionGetTicket(i);
      if(ticket > 0)
         AgentAddPosition(agentHandle, (long)ticket, (int)PositionGetInteger(POSITION_TYPE), PositionGetDouble(POSITION_VOLUME),
                          PositionGetDouble(POSITION_PRICE_OPEN), PositionGetDouble(POSITION_SL), PositionGetDouble(POSITION_TP),
                          TimeText(PositionGetInteger(POSITION_TIME)), PositionGetDouble(POSITION_PROFIT),
                          PositionGetDouble(POSITION_SWAP), PositionGetString(POSITION_SYMBOL));
     }
   int orders = OrdersTotal();
   for(int k = 0; k < orders; k++)
     {
      ulong ticket = OrderGetTicket(k);
      if(ticket > 0)
         AgentAddPendingOrder(agentHandle, (long)ticket, (int)OrderGetInteger(ORDER_TYPE), OrderGetDouble(ORDER_VOLUME_CURRENT),
                              OrderGetDouble(ORDER_PRICE_OPEN), OrderGetDouble(ORDER_SL), OrderGetDouble(ORDER_TP),
                              TimeText(OrderGetInteger(ORDER_TIME_SETUP)), OrderGetString(ORDER_SYMBOL));
     }
}

// Tells the agent the market, the account, the deals, the orders and the lines as they are now.
void TellState()
{
   MqlTick tick;
   if(!SymbolInfoTick(Symbol(), tick))
      return;
   AgentSetMarket(agentHandle, Symbol(), (int)SymbolInfoInteger(Symbol(), SYMBOL_DIGITS), tick.bid, tick.ask,
                  TimeToString(TimeCurrent(), TIME_DATE | TIME_SECONDS));
   AgentSetAccount(agentHandle, AccountInfoDouble(ACCOUNT_BALANCE), AccountInfoDouble(ACCOUNT_EQUITY),
                   AccountInfoDouble(ACCOUNT_MARGIN), AccountInfoDouble(ACCOUNT_MARGIN_FREE));
   TellDeals();
   TellOrders();
   for(int line = 0; line < 3; line++)
     {
      string name = LineName(line);
      if(ObjectFind(0, name) >= 0)
         AgentSetLine(agentHandle, line, 1, ObjectGetDouble(0, name, OBJPROP_PRICE, 0));
      else
         AgentSetLine(agentHandle, line, 0, 0.0);
     }
}

// A line's colour, as the panel's tester draws it: TP green, SL red, PD the pending amber.
// Colours are 0xBBGGRR values.
color LineColor(int line)
{
   if(line == 0)
      return (color)0x53C800;
   if(line == 1)
      return (color)0x5252FF;
   return (color)0x00B3FF;
}

// A line's label beside it on the chart.
string LineLabel(int line)
{
   if(line == 0)
      return "Korvel TP";
   if(line == 1)
      return "Korvel SL";
   return "Korvel PD";
}

// Draws a line at a price, or moves it there when it is drawn; the trader can drag it.
// The main chart window is subwindow 0.
bool DrawLine(int line, double price)
{
   string name = LineName(line);
   if(ObjectFind(0, name) >= 0)
      return ObjectMove(0, name, 0, 0, price);
   if(!ObjectCreate(0, name, OBJ_HLINE, 0, 0, price))
      return false;
   ObjectSetInteger(0, name, OBJPROP_COLOR, LineColor(line));
   ObjectSetInteger(0, name, OBJPROP_STYLE, STYLE_DASH);
   ObjectSetString(0, name, OBJPROP_TEXT, LineLabel(line));
   ObjectSetInteger(0, name, OBJPROP_SELECTABLE, 1);
   ObjectSetInteger(0, name, OBJPROP_SELECTED, 1);
   return true;
}

// An order: a deal at the market, or a pending order that waits until cancelled.
void OpenRequest(MqlTradeRequest &request, int type, double lots, double price, double stopLoss, double takeProfit)
{
   request.type = (ENUM_ORDER_TYPE)type;
   request.volume = lots;
   request.price = price;
   request.sl = stopLoss;
   request.tp = takeProfit;
   if(type == ORDER_TYPE_BUY || type == ORDER_TYPE_SELL)
      request.action = TRADE_ACTION_DEAL;
   else
     {
      request.action = TRADE_ACTION_PENDING;
      request.type_time = ORDER_TIME_GTC;
     }
}

// A close: the opposite deal on the position, its whole volume.
void CloseRequest(MqlTradeRequest &request, int type, ulong ticket, double lots, double price)
{
   request.action = TRADE_ACTION_DEAL;
   request.position = ticket;
   request.type = type == ORDER_TYPE_BUY ? ORDER_TYPE_SELL : ORDER_TYPE_BUY;
   request.volume = lots;
   request.price = price;
}

// New levels: of a position, or of a pending order at its open price.
void ModifyRequest(MqlTradeRequest &request, int type, ulong ticket, double price, double stopLoss, double takeProfit)
{
   request.sl = stopLoss;
   request.tp = takeProfit;
   if(type == ORDER_TYPE_BUY || type == ORDER_TYPE_SELL)
     {
      request.action = TRADE_ACTION_SLTP;
      request.position = ticket;
     }
   else
     {
      request.action = TRADE_ACTION_MODIFY;
      request.order = ticket;
      request.price = price;
      request.type_time = ORDER_TIME_GTC;
     }
}

// Sends one trade request of the agent (kinds 1 open, 2 close, 3 delete, 4 modify) and tells
// the agent the trade server's answer.
void Trade(int kind, int type, ulong ticket, double lots, double price, double stopLoss, double takeProfit)
{
   MqlTradeRequest request = {};
   MqlTradeResult result = {};
   request.symbol = Symbol();
   request.magic = AgentId;
   request.deviation = Slippage;
   request.comment = "Korvel";
   if(kind == 1)
      OpenRequest(request, type, lots, price, stopLoss, takeProfit);
   if(kind == 2)
      CloseRequest(request, type, ticket, lots, price);
   if(kind == 3)
     {
      request.action = TRADE_ACTION_REMOVE;
      request.order = ticket;
     }
   if(kind == 4)
      ModifyRequest(request, type, ticket, price, stopLoss, takeProfit);
   request.type_filling = (ENUM_ORDER_TYPE_FILLING)AgentFillingMode(agentHandle, (int)SymbolInfoInteger(Symbol(), SYMBOL_FILLING_MODE),
                          (int)SymbolInfoInteger(Symbol(), SYMBOL_TRADE_EXEMODE), (int)request.type);
   ResetLastError();
   bool sent = OrderSend(request, result);
   // OrderSend's true only says the request was sent: the return code says how it went.
   AgentTradeDone(agentHandle, (int)result.retcode, sent ? 0 : GetLastError(), (long)result.order);
}

// Carries out the agent's trade requests with the terminal's own functions.
void CarryOutRequests()
{
   double values[8];
   int kind = AgentNextRequest(agentHandle, values, 8);
   while(kind > 0)
     {
      int line = (int)values[7];
      if(kind <= 4)
         Trade(kind, (int)values[1], (ulong)values[2], values[3], values[4], values[5], values[6]);
      else
        {
         ResetLastError();
         bool ok = false;
         if(kind == 5)
            ok = DrawLine(line, values[4]);
         if(kind == 6)
            ok = ObjectDelete(0, LineName(line));
         AgentRequestDone(agentHandle, ok ? 1 : 0, ok ? 0 : GetLastError(), 0);
        }
      kind = AgentNextRequest(agentHandle, values, 8);
     }
}

int OnInit()
{
   if(!MQLInfoInteger(MQL_DLLS_ALLOWED))
     {
      Print("Korvel agent: DLL imports are not allowed, so the agent cannot reach the panel. Tick \"Allow DLL imports\" in Tools > Options > Expert Advisors and start the test again.");
      return INIT_FAILED;
     }
   if(!MQLInfoInteger(MQL_TESTER) && !AllowLiveTrading)
     {
      Print("Korvel agent: this chart is not in the strategy tester, and the agent would trade the live account. It runs in the strategy tester only, unless its input \"Allow live trading\" is true.");
      return INIT_FAILED;
     }
   agentHandle = AgentOpen(AgentId, PanelId);
   dealsSent = 0;
   if(agentHandle != 0)
     {
      AgentSetAccountMode(agentHandle, (int)AccountInfoInteger(ACCOUNT_MARGIN_MODE));
      AgentSetSymbolTerms(agentHandle, SymbolInfoDouble(Symbol(), SYMBOL_TRADE_TICK_SIZE), SymbolInfoDouble(Symbol(), SYMBOL_VOLUME_MIN),
                          SymbolInfoDouble(Symbol(), SYMBOL_VOLUME_STEP), SymbolInfoDouble(Symbol(), SYMBOL_VOLUME_MAX));
     }
   PrintJournal();
   if(agentHandle == 0)
      return INIT_FAILED;
   Print("Korvel agent: listening as ", AgentId, ", reporting to the panel ", PanelId);
   return INIT_SUCCEEDED;
}

// Runs after INIT_FAILED too; closing no agent (handle 0) is harmless.
void OnDeinit(const int reason)
{
   AgentClose(agentHandle);
   agentHandle = 0;
}

void OnTick()
{
   if(agentHandle == 0)
      return;
   TellState();
   if(AgentPoll(agentHandle) > 0)
     {
      CarryOutRequests();
      TellState();
     }
   AgentAnswer(agentHandle);
   PrintJournal();
   if(MQLInfoInteger(MQL_VISUAL_MODE))
      AgentPause(agentHandle);
}
