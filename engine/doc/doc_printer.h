#pragma once
// The virtual-printer calls a Document makes for its job.
#include "inc/virtual_printer.h"

inline constexpr DWORD kSpecialBanner = 0xC0100000;
inline constexpr DWORD kSpecialTurnOverAlternate = 0xC0200000;
inline constexpr DWORD kSpecialTurnOver = 0xC0300000;

int32_t DocVPStartJob(VirtualPrinter* vp, DeviceContext* dc, DWORD* token);
int32_t DocVPEndJob(VirtualPrinter* vp, DeviceContext* dc, DWORD token);
int32_t DocVPAbortJob(VirtualPrinter* vp, DeviceContext* dc, CANCEL_STATE cancelState, DRIVER_MODE driverMode);
int32_t DocVPSendSpecialCommand(VirtualPrinter* vp, DeviceContext* dc, DWORD command, DWORD argument);
int32_t DocVPEmitBlankPage(VirtualPrinter* vp, DeviceContext* dc);
// True when the printer model cannot take manual duplex; the error is then shown.
bool DocVPRefusesManualDuplex(VirtualPrinter* vp, DeviceContext* dc);
