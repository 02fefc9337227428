#pragma once
// Counters of the back end's drawing calls, and switches that make chosen calls skipped
// ("short-circuited") for diagnosis. The 16 counters belong to the caller.
#include "platform/win/types.h"

inline constexpr WORD kDDIProfilerFunctions = 16;
inline constexpr WORD kDDIProfilerNameChars = 11;

class DDIProfiler {
public:
    static const WCHAR FuncName[kDDIProfilerFunctions][kDDIProfilerNameChars];
    static DWORD SCFuncBitfields;
    static BOOL bSettingsRead;

    static void Init(DWORD* counters);
    // Once per process: a non-zero word of the profiler store under a function's name
    // short-circuits that function.
    static void ReadSettings();
    static BOOL SCFunc(WORD index);
    // The new count; it stops at 0xFFFFFFFF.
    static DWORD IncrementCount(WORD index, DWORD* counters);
    // "name=count", with "(SC)" for a short-circuited function, cut to `size` characters;
    // empty for a count of 0.
    static WCHAR* GetResultString(WORD index, const DWORD* counters, WCHAR* out, WORD size);
};
