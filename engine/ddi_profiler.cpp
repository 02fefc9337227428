/*
 * Counts drawing calls in an array the caller owns and turns a count into text such as
 * FillPath=42(SC). One index selects the name, the counter and the switch bit of a function. The
 * switch bits are shared by the whole process and read from the store once, under a lock, when the
 * first switch is asked for. Init has to clear the array before counting starts.
 */
#include "inc/ddi_profiler.h"

#include <mutex>
#include <string>

#include "common/c32/percis.h"
#include "platform/win/wide_string.h"

// The order is part of the contract: position gives the index and the bit, and the text doubles as
// the value name in the store.
const WCHAR DDIProfiler::FuncName[kDDIProfilerFunctions][kDDIProfilerNameChars] = {
    u"StretchDIB", u"Outp_Scan", u"Outp_Rect", u"Outp_PLine", u"Outp_WLine", u"Outp_PGon",
    u"Outp_NSupp", u"DrvBitBlt", u"SFPath",    u"StrokePath", u"FillPath",   u"StretchBlt",
    u"Paint",      u"LineTo",    u"CopyBits",  u"KMTextOut",
};
DWORD DDIProfiler::SCFuncBitfields = 0;
BOOL DDIProfiler::bSettingsRead = FALSE;

namespace {
std::mutex g_settingsLock;
} // namespace

void DDIProfiler::Init(DWORD* counters)
{
    if (counters == nullptr)
        return;
    for (WORD i = 0; i < kDDIProfilerFunctions; ++i)
        counters[i] = 0;
}

void DDIProfiler::ReadSettings()
{
    std::lock_guard lock(g_settingsLock);
    if (bSettingsRead)
        return;
    // Set before the store is opened, so a failed open is not retried and leaves all switches off.
    bSettingsRead = TRUE;
    SCFuncBitfields = 0;
    PerPrinterErr error = PerPrinterOK;
    PerDDIProfiler store(error);
    if (error != PerPrinterOK)
        return;
    for (WORD i = 0; i < kDDIProfilerFunctions; ++i) {
        if (store.RetrieveWord(FuncName[i]) != 0)
            SCFuncBitfields |= DWORD{1} << i;
    }
}

BOOL DDIProfiler::SCFunc(WORD index)
{
    ReadSettings();
    return index < kDDIProfilerFunctions && (SCFuncBitfields & (DWORD{1} << index)) ? TRUE : FALSE;
}

DWORD DDIProfiler::IncrementCount(WORD index, DWORD* counters)
{
    if (counters == nullptr || index >= kDDIProfilerFunctions)
        return 0;
    // Stops at the top instead of wrapping to 0, which GetResultString would take for a function
    // never called.
    if (counters[index] != 0xFFFFFFFF)
        ++counters[index];
    return counters[index];
}

WCHAR* DDIProfiler::GetResultString(WORD index, const DWORD* counters, WCHAR* out, WORD size)
{
    if (out == nullptr || size == 0)
        return out;
    out[0] = u'\0';
    if (counters == nullptr || index >= kDDIProfilerFunctions || counters[index] == 0)
        return out;
    std::u16string text = FuncName[index];
    text += u'=';
    for (char c : std::to_string(counters[index]))
        text += static_cast<char16_t>(c);
    if (SCFunc(index))
        text += u"(SC)";
    qx::CopyBounded(out, size, text);
    return out;
}
