/*
 * Plain records of calls, gathered in one UiCalls with a separate vector for each kind, so order
 * is kept within a kind but not between kinds. Names are owned strings, but handles, inputs and
 * outputs are bare pointer values that keep nothing they point to alive.
 */
#pragma once
// What the spooler's test user-interface module recorded.
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace qx::spool::test {

struct PrinterEventCall {
    std::u16string printer;
    INT event;
    DWORD flags;
    LPARAM parameter;
};

struct DocumentEventCall {
    HANDLE printer;
    INT event;
    ULONG inputSize;
    PVOID input;
    ULONG outputSize;
    PVOID output;
};

struct CapabilitiesCall {
    HANDLE printer;
    std::u16string device;
    WORD capability;
    PVOID output;
    void* devmode;
};

struct PropertiesCall {
    HANDLE printer;
    std::u16string device;
    void* output;
    void* input;
    DWORD mode;
};

struct UiCalls {
    std::vector<PrinterEventCall> printerEvents;
    std::vector<DocumentEventCall> documentEvents;
    std::vector<CapabilitiesCall> capabilities;
    std::vector<PropertiesCall> properties;
};

using UiCallsFn = UiCalls*();

} // namespace qx::spool::test
