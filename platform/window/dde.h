#pragma once
// Dynamic data exchange, the client side, with servers that a test registers: a
// conversation opens when a server answers the service and topic, and every transaction is
// recorded.
#include "platform/win/types.h"

#include <string>
#include <vector>

struct HSZ__ {
    int unused;
};
using HSZ = HSZ__*;
struct HCONV__ {
    int unused;
};
using HCONV = HCONV__*;
struct HDDEDATA__ {
    int unused;
};
using HDDEDATA = HDDEDATA__*;
using PFNCALLBACK = HDDEDATA (*)(UINT type, UINT format, HCONV conversation, HSZ first, HSZ second, HDDEDATA data,
                                 ULONG_PTR data1, ULONG_PTR data2);

inline constexpr DWORD CBF_SKIP_ALLNOTIFICATIONS = 0x003C0000;
inline constexpr int CP_WINANSI = 1004;
inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT XTYP_EXECUTE = 0x4050;
inline constexpr UINT XTYP_POKE = 0x4090;
inline constexpr UINT XTYP_REQUEST = 0x20B0;
inline constexpr DWORD TIMEOUT_ASYNC = 0xFFFFFFFF;
inline constexpr UINT DMLERR_NO_ERROR = 0;
inline constexpr UINT DMLERR_NO_CONV_ESTABLISHED = 0x400A;

extern "C" {
UINT DdeInitializeW(DWORD* instance, PFNCALLBACK callback, DWORD flags, DWORD reserved);
BOOL DdeUninitialize(DWORD instance);
HSZ DdeCreateStringHandleA(DWORD instance, LPCSTR text, int codePage);
BOOL DdeFreeStringHandle(DWORD instance, HSZ text);
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, void* context);
BOOL DdeDisconnect(HCONV conversation);
HDDEDATA DdeClientTransaction(LPBYTE data, DWORD length, HCONV conversation, HSZ item, UINT format, UINT type,
                              DWORD timeout, DWORD* result);
UINT DdeGetLastError(DWORD instance);
}

namespace qx::window {

struct DdeTransaction {
    std::string service;
    std::string topic;
    UINT type;
    std::string item;
    std::string data;
};

// A server that answers `service` on `topic` (as a running browser would).
void RegisterDdeServer(const std::string& service, const std::string& topic);
std::vector<DdeTransaction> DdeJournal();
// Servers and journal emptied.
void ResetDde();

} // namespace qx::window
