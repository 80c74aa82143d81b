// SPDX-License-Identifier: MIT
/*
 * Korvel link: extra functions on the default server and client of korvel_link.h, for
 * programs that need more than the panel's calls. Not needed by a terminal agent.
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
 * queued for it, and waits for the receiver's verdict (at most about one second).
 * Returns 1 when the receiver took the frame, 0 when the target is not running, did not
 * take it in time or refused it. */
KORVEL_LINK_API int32_t KorvelLinkClientSend(int32_t slot, const char *text, uint32_t length);

/* Queues length bytes of text for the client's current target and returns at once, as
 * ClientSendMessageString does. Returns 1 when queued, 0 when there is no client or the
 * frame was dropped at once (the send queue is full or the text is longer than 16 MiB). */
KORVEL_LINK_API int32_t KorvelLinkClientPost(int32_t slot, const char *text, uint32_t length);

/* Messages the default client gave up on since it was created: dropped at once or after
 * their second, or not delivered because their endpoint was not running. 0 without a
 * client. */
KORVEL_LINK_API uint64_t KorvelLinkClientDropped(void);

/* The server reads only slots first..last: frames for any other slot are refused at once.
 * Holds across SetServerID and activation; may be called before ServerCreate. */
KORVEL_LINK_API void KorvelLinkServerReadSlots(int32_t first, int32_t last);

/* Where the default server's and client's diagnostics go. Without a call they are
 * written to standard output; a null function silences them. */
typedef void (*KorvelLinkLogFunction)(void *user, const char *line);
KORVEL_LINK_API void KorvelLinkSetLogCallback(KorvelLinkLogFunction function, void *user);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_LINK_EXT_H */
