// Placeholder: the transport is being written; every call is a no-op for now.
#include "korvel_link.h"

extern "C" {
void ServerCreate(int32_t) {}
void SetServerID(int32_t) {}
void SetServerActive(int32_t) {}
int32_t GetServerParamSizeString(int32_t) { return 0; }
void GetServerParamString(int32_t, char *buffer) { buffer[0] = '\0'; }
void ResetServerParamString(int32_t) {}
void ServerDestroy(void) {}
void CreateClient(int32_t) {}
void SetClientID(int32_t) {}
int32_t CheckTargetServerRunning(void) { return 0; }
int32_t CheckTargetServerRunning_ID(int32_t) { return 0; }
void ClientSendMessageString(int32_t, const char *) {}
void DestroyClient(void) {}
}
