// SPDX-License-Identifier: MIT
//+------------------------------------------------------------------+
//| KorvelAgent: the terminal agent of Korvel Remote.                 |
//| Run it in the strategy tester in visual mode while the Korvel     |
//| Remote panel runs. It carries out the panel's orders with the     |
//| terminal's own functions, draws the TP, SL and PD lines and       |
//| reports prices, account figures and orders back. Every decision   |
//| is made in korvel_link.dll; this file only passes the terminal's  |
//| state in and carries the requests out.                            |
//+------------------------------------------------------------------+
#ifdef __MQL4__
#property copyright "Korvel Remote"
#property version   "1.00"
#property description "Terminal agent of the Korvel Remote trade panel"
#property strict

#import "korvel_link.dll"
int  AgentOpen(int ownId, int panelId);
void AgentClose(int agent);
void AgentSetMarket(int agent, string symbol, int digits, double bid, double ask, string time);
void AgentSetAccount(int agent, double balance, double equity, double margin, double freeMargin);
void AgentClearOpenOrders(int agent);
void AgentAddOrder(int agent, int ticket, int type, double lots, double openPrice, double stopLoss, double takeProfit, string openTime, double profit, double swap, double commission, string symbol);
void AgentAddClosedOrder(int agent, int ticket, int type, double lots, double openPrice, double stopLoss, double takeProfit, string openTime, double profit, double swap, double commission, double closePrice, string closeTime);
void AgentSetLine(int agent, int line, int drawn, double price);
int  AgentLineName(int agent, int line, ushort &buffer[], int capacity);
int  AgentPoll(int agent);
int  AgentNextRequest(int agent, double &values[], int count);
void AgentRequestDone(int agent, int ok, int error, int ticket);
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
int closedSent = 0;   // the closed orders told so far; the agent keeps them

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

// Tells the agent the market, the account, the orders and the lines as they are now.
void TellState()
{
   RefreshRates();
   AgentSetMarket(agentHandle, Symbol(), Digits, Bid, Ask, TimeToString(TimeCurrent(), TIME_DATE | TIME_SECONDS));
   AgentSetAccount(agentHandle, AccountBalance(), AccountEquity(), AccountMargin(), AccountFreeMargin());
   AgentClearOpenOrders(agentHandle);
   int total = OrdersTotal();
   for(int i = 0; i < total; i++)
     {
      if(OrderSelect(i, SELECT_BY_POS, MODE_TRADES))
         AgentAddOrder(agentHandle, OrderTicket(), OrderType(), OrderLots(), OrderOpenPrice(), OrderStopLoss(), OrderTakeProfit(),
                       TimeToString(OrderOpenTime(), TIME_DATE | TIME_SECONDS),
                       OrderProfit(), OrderSwap(), OrderCommission(), OrderSymbol());
     }
   // Only the orders closed since the last tick: the agent keeps those it was told.
   int closed = OrdersHistoryTotal();
   for(int k = closedSent; k < closed; k++)
     {
      if(OrderSelect(k, SELECT_BY_POS, MODE_HISTORY))
         AgentAddClosedOrder(agentHandle, OrderTicket(), OrderType(), OrderLots(), OrderOpenPrice(), OrderStopLoss(),
                             OrderTakeProfit(), TimeToString(OrderOpenTime(), TIME_DATE | TIME_SECONDS),
                             OrderProfit(), OrderSwap(), OrderCommission(), OrderClosePrice(),
                             TimeToString(OrderCloseTime(), TIME_DATE | TIME_SECONDS));
     }
   closedSent = closed;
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

// Carries out the agent's trade requests with the terminal's own functions.
void CarryOutRequests()
{
   double request[8];
   int kind = AgentNextRequest(agentHandle, request, 8);
   while(kind > 0)
     {
      int type = (int)request[1];
      int ticket = (int)request[2];
      double lots = request[3];
      double price = request[4];
      double stopLoss = request[5];
      double takeProfit = request[6];
      int line = (int)request[7];
      bool ok = false;
      int opened = 0;
      ResetLastError();
      if(kind == 1)
        {
         opened = OrderSend(Symbol(), type, lots, price, Slippage, stopLoss, takeProfit, "Korvel", 0, 0, clrNONE);
         ok = opened > 0;
        }
      if(kind == 2)
         ok = OrderClose(ticket, lots, price, Slippage, clrNONE);
      if(kind == 3)
         ok = OrderDelete(ticket, clrNONE);
      if(kind == 4)
         ok = OrderModify(ticket, price, stopLoss, takeProfit, 0, clrNONE);
      if(kind == 5)
         ok = DrawLine(line, price);
      if(kind == 6)
         ok = ObjectDelete(0, LineName(line));
      int error = 0;
      if(!ok)
         error = GetLastError();
      AgentRequestDone(agentHandle, ok ? 1 : 0, error, opened);
      kind = AgentNextRequest(agentHandle, request, 8);
     }
}

int OnInit()
{
   if(!IsDllsAllowed())
     {
      Print("Korvel agent: DLL imports are not allowed, so the agent cannot reach the panel. Tick \"Allow DLL imports\" in Tools > Options > Expert Advisors and start the test again.");
      return INIT_FAILED;
     }
   if(!IsTesting() && !AllowLiveTrading)
     {
      Print("Korvel agent: this chart is not in the strategy tester, and the agent would trade the live account. It runs in the strategy tester only, unless its input \"Allow live trading\" is true.");
      return INIT_FAILED;
     }
   agentHandle = AgentOpen(AgentId, PanelId);
   closedSent = 0;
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
   if(IsVisualMode())
      AgentPause(agentHandle);
}
