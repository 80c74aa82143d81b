// SPDX-License-Identifier: MIT
/* Sends a message to its own endpoint through the installed link library and reads it back. */
#include <korvel/korvel_link.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    const int32_t id = argc > 1 ? (int32_t)atoi(argv[1]) : 9000;
    char text[300] = "";
    ServerCreate(id);
    SetServerActive(1);
    CreateClient(id);
    if (CheckTargetServerRunning())
        ClientSendMessageString(0, "Ping,installed");
    for (int i = 0; i < 500 && GetServerParamSizeString(0) == 0; ++i)
        usleep(10000);
    if (GetServerParamSizeString(0) > 0)
        GetServerParamString(0, text);
    DestroyClient();
    ServerDestroy();
    printf("%s\n", text);
    return strcmp(text, "Ping,installed") == 0 ? 0 : 1;
}
