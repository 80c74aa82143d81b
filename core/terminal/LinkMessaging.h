// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <cstdint>

// The panel's messaging over the link library: reading what arrived in its server's slots and
// sending to an endpoint. Everything in the core that reads or sends goes through these three.
// Texts cross the link as 8-bit bytes; QString holds them as Latin-1, one char per byte.

// Reads the oldest message of a slot of this process's server ("" when the slot is empty);
// with reset, removes it from the slot.
QString ReadServerSlot(std::int32_t slot, bool reset);

// Sends the text to the client's current target when that endpoint runs; returns whether it
// was queued (false too when the link dropped it at once: its send queue was full).
bool SendMessageToTarget(std::int32_t slot, const QString &text);

// Aims the client at id (it stays aimed there), then does what SendMessageToTarget does.
bool SendMessageToID(std::int32_t id, std::int32_t slot, const QString &text);
