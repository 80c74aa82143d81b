// SPDX-License-Identifier: MIT
#pragma once

class SpeedKnob;
class TradeCommands;
class TradeSession;

// Shows the session's one speed position on a knob and hands the knob's turns, releases
// and wheel steps to the trade commands. Both windows' knobs are bound this way, so they
// always show the same position and send the same commands.
void bindSpeedKnob(SpeedKnob &knob, const TradeSession &session, TradeCommands &commands);
