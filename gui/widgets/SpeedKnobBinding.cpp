// SPDX-License-Identifier: MIT
#include "gui/widgets/SpeedKnobBinding.h"

#include "core/session/TradeSession.h"
#include "core/terminal/TradeCommands.h"
#include "gui/widgets/SpeedKnob.h"

void bindSpeedKnob(SpeedKnob &knob, const TradeSession &session, TradeCommands &commands)
{
    knob.setPosition(session.speedPosition());
    QObject::connect(&session, &TradeSession::speedPositionChanged, &knob, &SpeedKnob::setPosition);
    QObject::connect(
        &knob, &SpeedKnob::changed, &commands, [&knob, &commands] { commands.setSpeedFromKnob(knob.position()); });
    QObject::connect(&knob, &SpeedKnob::mouseUp, &commands, &TradeCommands::sendSpeed);
    QObject::connect(
        &knob, &SpeedKnob::mouseWheel, &commands, [&commands](int delta, Qt::KeyboardModifiers, bool *handled) {
            commands.stepSpeed(delta);
            if (handled)
                *handled = true;
        });
}
