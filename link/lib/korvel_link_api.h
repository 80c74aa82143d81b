/* SPDX-License-Identifier: MIT */
/*
 * Korvel link: the handle-based C API. Any number of servers (receiving endpoints) and
 * clients (senders) per process, each opened by ID and closed by its handle. Every call
 * returns a KORVEL_LINK_* code (0 or a positive count on success, a negative error), and
 * diagnostics go to the log callback given at open, never to standard output.
 *
 * The 13 functions of korvel_link.h work as before beside these: they drive one default
 * server and one default client of their own.
 */
#ifndef KORVEL_LINK_API_H
#define KORVEL_LINK_API_H

#include "korvel_link.h"

#ifdef __cplusplus
extern "C" {
#endif

enum
{
    KORVEL_LINK_OK = 0,
    KORVEL_LINK_E_ARGUMENT = -1, /* a null handle or pointer, or a value out of range */
    KORVEL_LINK_E_NAME_TAKEN = -2, /* another live endpoint of this user holds the ID */
    KORVEL_LINK_E_SYSTEM = -3, /* the operating system refused (see the log) */
    KORVEL_LINK_E_NOT_RUNNING = -4, /* the target endpoint is not running */
    KORVEL_LINK_E_REFUSED = -5, /* the target refused the frame: its slot is full or not read */
    KORVEL_LINK_E_DROPPED = -6, /* not handed over within the send bound, or no room to queue */
    KORVEL_LINK_E_EMPTY = -7, /* the slot holds nothing */
    KORVEL_LINK_E_TOO_SMALL = -8 /* the buffer cannot hold the message and its NUL */
};

/* Transports an endpoint may use; 0 means all of them. A client tries the Unix socket
 * file first, then loopback TCP. */
enum
{
    KORVEL_LINK_UNIX = 1,
    KORVEL_LINK_TCP = 2
};

typedef struct korvel_link_server korvel_link_server;
typedef struct korvel_link_client korvel_link_client;

/* Receives one line of diagnostics at a time, on any of the library's threads. */
typedef void (*korvel_link_log_fn)(void *user, const char *line);

/* A text for an error code ("" for an unknown one). */
KORVEL_LINK_API const char *korvel_link_error_text(int32_t code);

/* Opens a server under id and starts listening. transports: 0 or KORVEL_LINK_* flags. */
KORVEL_LINK_API int32_t korvel_link_server_open(
    int32_t id, uint32_t transports, korvel_link_log_fn log, void *user, korvel_link_server **server);
/* Stops listening (taking in what had already arrived) and frees the server. */
KORVEL_LINK_API int32_t korvel_link_server_close(korvel_link_server *server);
/* Frames for slots outside first..last are refused at once. */
KORVEL_LINK_API int32_t korvel_link_server_read_slots(korvel_link_server *server, int32_t first, int32_t last);
/* Waits up to timeout_ms for a message; gives the slot of the oldest one. Returns 1 or 0.
 * The waiting thread reads the sockets itself, so this is the fastest way to hear a message. */
KORVEL_LINK_API int32_t korvel_link_server_wait(korvel_link_server *server, int32_t timeout_ms, int32_t *slot);
/* Takes the oldest message of a slot into buffer with a NUL; its length in *length. On
 * KORVEL_LINK_E_TOO_SMALL nothing is taken and *length tells the size needed. */
KORVEL_LINK_API int32_t korvel_link_server_take(
    korvel_link_server *server, int32_t slot, char *buffer, uint32_t capacity, uint32_t *length);
/* Counters: frames refused, failed TCP handshakes, connections now open. */
KORVEL_LINK_API int32_t korvel_link_server_counters(
    korvel_link_server *server, uint64_t *refused, uint64_t *failed_handshakes, uint64_t *connections);

/* Opens a client aimed at nothing yet. */
KORVEL_LINK_API int32_t korvel_link_client_open(
    uint32_t transports, korvel_link_log_fn log, void *user, korvel_link_client **client);
/* Delivers what is still queued (each frame within its second), then frees the client. */
KORVEL_LINK_API int32_t korvel_link_client_close(korvel_link_client *client);
/* 1 when endpoint id runs, 0 when not. */
KORVEL_LINK_API int32_t korvel_link_client_running(korvel_link_client *client, int32_t id);
/* Queues length bytes for a slot of endpoint id and returns at once: KORVEL_LINK_OK, or
 * KORVEL_LINK_E_DROPPED when the frame was dropped at once (the send queue is full or the
 * text is longer than 16 MiB). A frame dropped later is counted by
 * korvel_link_client_dropped. */
KORVEL_LINK_API int32_t korvel_link_client_post(
    korvel_link_client *client, int32_t id, int32_t slot, const char *text, uint32_t length);
/* Frames this client gave up on so far: dropped at once or after their second, or not
 * delivered because their endpoint was not running. */
KORVEL_LINK_API int32_t korvel_link_client_dropped(korvel_link_client *client, uint64_t *dropped);
/* Sends and waits (at most about a second) for the receiver's verdict: KORVEL_LINK_OK when
 * it took the frame, else _NOT_RUNNING, _REFUSED or _DROPPED. */
KORVEL_LINK_API int32_t korvel_link_client_send(
    korvel_link_client *client, int32_t id, int32_t slot, const char *text, uint32_t length);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_LINK_API_H */
