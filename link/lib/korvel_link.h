// SPDX-License-Identifier: MIT
/*
 * Korvel link: a local message link between the trade panel and the terminal agent.
 *
 * One process holds at most one receiving endpoint (the server) and one sending
 * client. Endpoints are named by small positive integer IDs. A message is a text
 * delivered to a numbered slot of the target server; each slot is a FIFO queue. No call
 * waits for a peer: sends are queued and delivered by a thread of the library.
 * The wire protocol is documented in docs/wire-protocol.md.
 *
 * All functions have C linkage so the library can be loaded from any language.
 */
#ifndef KORVEL_LINK_H
#define KORVEL_LINK_H

#include <stdint.h>

#if defined(_WIN32)
#define KORVEL_LINK_API __declspec(dllexport)
#else
#define KORVEL_LINK_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Server (the receiving endpoint of this process). */
KORVEL_LINK_API void ServerCreate(int32_t id);
KORVEL_LINK_API void SetServerID(int32_t id);
KORVEL_LINK_API void SetServerActive(int32_t active);
KORVEL_LINK_API int32_t GetServerParamSizeString(int32_t slot);
KORVEL_LINK_API void GetServerParamString(int32_t slot, char *buffer);
KORVEL_LINK_API void ResetServerParamString(int32_t slot);
KORVEL_LINK_API void ServerDestroy(void);

/* Client (the sending side of this process). */
KORVEL_LINK_API void CreateClient(int32_t id);
KORVEL_LINK_API void SetClientID(int32_t id);
KORVEL_LINK_API int32_t CheckTargetServerRunning(void);
KORVEL_LINK_API int32_t CheckTargetServerRunning_ID(int32_t id);
KORVEL_LINK_API void ClientSendMessageString(int32_t slot, const char *text);
KORVEL_LINK_API void DestroyClient(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_LINK_H */
