// SPDX-License-Identifier: MIT
/*
 * Korvel link: extra functions for tools and tests that need more than the panel's
 * calls (whether the server really holds its name, the order of arrival across slots,
 * and whether a send went through). Not needed by a terminal agent.
 */
#ifndef KORVEL_LINK_EXT_H
#define KORVEL_LINK_EXT_H

#include "korvel_link.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when this process's server is active and holds its endpoint name, else 0. */
KORVEL_LINK_API int32_t KorvelLinkServerListening(void);

/* Waits up to timeout_ms for a message in any slot of this process's server. Returns 1
 * and the slot of the oldest unread message (the one that arrived first), or 0. */
KORVEL_LINK_API int32_t KorvelLinkWaitMessage(int32_t timeout_ms, int32_t *slot);

/* Sends length bytes of text to the client's current target, after what is already
 * queued for it, and waits for the outcome (at most about one second). Returns 1 when the
 * whole frame was handed over, 0 when the target is not running or did not take it. */
KORVEL_LINK_API int32_t KorvelLinkClientSend(int32_t slot, const char *text, uint32_t length);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_LINK_EXT_H */
