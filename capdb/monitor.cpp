// The monitor services' module handles and the strings and resources they serve.
#include "inc/monitor.h"

#include "capdb/custom_paper_store.h"
#include "capdb/vp_cap_cache.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/win/last_error.h"
#include "platform/win/wide_string.h"

namespace {

// Loads and releases the resource library and serves strings, dialog templates and raw resources
// from two modules. MonInit must run first: it sets hInst, the module passed in by the caller, and
// hRes, the library it loads. MonLoadString and MonLoadPrinterString read hRes and divert one id
// range to the user's custom paper names, while MonResourceString and MonResource read hInst.
// Before MonInit and after MonDeInit both handles are null, and lookups in them return 0 or null.
constexpr WCHAR kResourceLibrary[] = u"QELTARES.DLL";
constexpr WORD kFirstCustomPaperString = 464;
constexpr WORD kLastCustomPaperString = 478;
constexpr WORD kCustomPaperFallbackString = 463;
constexpr WORD kNoPrinterIndex = 254;

// Turns repeated calls into no-ops but does not count them: after two MonInit calls a single
// MonDeInit releases everything.
bool initialised = false;

WORD LoadModuleString(HMODULE module, WORD id, WCHAR* buffer, SHORT length)
{
    if (module == nullptr)
        return 0;
    return static_cast<WORD>(LoadStringW(module, id, buffer, length));
}

// The name of the user's custom paper of the printer behind a string id, or the generic custom
// name.
WORD LoadCustomPaperName(const WCHAR* printerName, WORD id, WCHAR* buffer, SHORT length)
{
    const auto code = static_cast<WORD>(id - qx::capdb::kCustomCodeToStringId);
    if (printerName == nullptr || printerName[0] == 0)
        return LoadModuleString(Monitor::hRes, kCustomPaperFallbackString, buffer, length);
    if (const std::optional<qx::capdb::CustomPaper> paper = qx::capdb::CustomPaperStore(printerName).Find(code)) {
        // The name is cut to fit the buffer, so the length is taken from what was copied, not from
        // paper->name.
        qx::CopyBounded(buffer, static_cast<size_t>(length), paper->name);
        return static_cast<WORD>(lstrlenW(buffer));
    }
    return LoadModuleString(Monitor::hRes, kCustomPaperFallbackString, buffer, length);
}

} // namespace

HINSTANCE Monitor::hInst = nullptr;
HMODULE Monitor::hRes = nullptr;

void Monitor::MonInit(HINSTANCE instance)
{
    if (initialised)
        return;
    initialised = true;
    hInst = instance;
    // A failed load leaves hRes null while initialised stays true, so a later MonInit does not try
    // again.
    hRes = LoadLibraryW(kResourceLibrary);
    qx::capdb::VPCapCacheInit();
}

void Monitor::MonDeInit()
{
    if (!initialised)
        return;
    if (hRes != nullptr)
        FreeLibrary(hRes);
    hRes = nullptr;
    qx::capdb::VPCapCacheFree();
    hInst = nullptr;
    initialised = false;
}

HINSTANCE Monitor::GetInstance()
{
    return hInst;
}

WORD Monitor::MonLoadString(WORD id, WCHAR* buffer, SHORT length)
{
    // With no printer name, ids 464 to 478 resolve to the generic string 463.
    return MonLoadPrinterString(nullptr, id, buffer, length);
}

WORD Monitor::MonLoadPrinterString(const WCHAR* printerName, WORD id, WCHAR* buffer, SHORT length)
{
    return qx::CatchToLastError<WORD>(0, [&]() -> WORD {
        // A zero length must not reach LoadStringW, which would then store a pointer in the buffer
        // instead of text.
        if (buffer == nullptr || length <= 0)
            return 0;
        // Emptied first, so a failing lookup leaves a valid empty string.
        buffer[0] = u'\0';
        if (id == 0)
            return 0;
        if (id >= kFirstCustomPaperString && id <= kLastCustomPaperString)
            return LoadCustomPaperName(printerName, id, buffer, length);
        return LoadModuleString(hRes, id, buffer, length);
    });
}

WORD Monitor::MonResourceString(WORD id, WCHAR* buffer, SHORT length)
{
    return qx::CatchToLastError<WORD>(0, [&]() -> WORD {
        if (buffer == nullptr || length <= 0)
            return 0;
        buffer[0] = u'\0';
        return LoadModuleString(hInst, id, buffer, length);
    });
}

HGLOBAL Monitor::MonResource(const WCHAR* name, const WCHAR* type, DWORD* size)
{
    return qx::CatchToLastError<HGLOBAL>(nullptr, [&]() -> HGLOBAL {
        if (name == nullptr || type == nullptr || size == nullptr)
            return nullptr;
        *size = 0;
        // FindResourceW with a null module would search the process's executable, so a null
        // instance is treated as not found.
        const HRSRC found = hInst ? FindResourceW(hInst, name, type) : nullptr;
        if (found == nullptr)
            return nullptr;
        *size = SizeofResource(hInst, found);
        return LoadResource(hInst, found);
    });
}

HGLOBAL Monitor::MonLoadTemplate(const WCHAR* name)
{
    return qx::CatchToLastError<HGLOBAL>(nullptr, [&]() -> HGLOBAL {
        if (name == nullptr || hRes == nullptr)
            return nullptr;
        const HRSRC found = FindResourceW(hRes, name, RT_DIALOG);
        return found ? LoadResource(hRes, found) : nullptr;
    });
}

// QELTAMON holds no printer strings, so no printer is ever one of the listed ones.
WORD Monitor::MonGetPrinterIndexAndKVC(const WCHAR* printer, WCHAR* out, SHORT length)
{
    constexpr WORD kFirstPrinterString = 256;
    constexpr WORD kPrinterStrings = 7;
    constexpr WORD kFirstKVCString = 272;
    constexpr SHORT kNameLength = 256;
    return qx::CatchToLastError(kNoPrinterIndex, [&] {
        if (printer == nullptr)
            return kNoPrinterIndex;
        // Index 3, for example, compares string 259 and on a match copies string 275 to out.
        for (WORD index = 0; index < kPrinterStrings; ++index) {
            WCHAR name[kNameLength] = {};
            // A missing string skips this index and the search goes on; lstrcmpW compares with
            // regard to case.
            if (MonResourceString(static_cast<WORD>(kFirstPrinterString + index), name, kNameLength) == 0 ||
                lstrcmpW(name, printer) != 0)
                continue;
            if (out != nullptr && length > 0)
                MonResourceString(static_cast<WORD>(kFirstKVCString + index), out, length);
            return index;
        }
        return kNoPrinterIndex;
    });
}
