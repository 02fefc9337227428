/*
 * Builds a table of supported printers from string resources and answers lookups by printer name
 * from it. A name leads to a base id, and base plus data id is the resource id of a record or
 * string. One instance, made on first use, holds the table, and the exported functions reach it
 * through OnInstance. List positions count from 1 and baseIds_ from 0, so the name at position i
 * belongs to baseIds_[i - 1].
 */
#include "services/model/toolbox_cap.h"

#include <cstring>
#include <new>

#include "common/csstring.h"
#include "platform/module/resource.h"
#include "services/module/svb_module.h"

namespace {

constexpr UINT kModelRecordType = 555;
constexpr DWORD kFirstBase = 10000;
constexpr DWORD kLastBase = 10900;
constexpr DWORD kBaseStep = 100;
constexpr UINT kNamesPerBase = 10;
// With base 10800, the first printer name is string 10800 and its model name string 10811.
constexpr UINT kModelNameOffset = 11;
constexpr int kNameBytes = 64;

CToolboxCap* g_instance = nullptr;

struct Record {
    const void* data = nullptr;
    DWORD size = 0;
};

Record FindRecord(DWORD id)
{
    const HMODULE module = qx::services::ResourceModule();
    // Resource ids are 16 bits wide, and the cast to WORD below would turn a larger value into the
    // id of some other record.
    if (id == 0 || id > 0xFFFF)
        return {};
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(static_cast<WORD>(id)),
                                      MAKEINTRESOURCEW(kModelRecordType));
    if (!found)
        return {};
    // The pointer leads into the loaded module, so the caller frees nothing and must not use it
    // after the module is unloaded.
    return {LockResource(LoadResource(module, found)), SizeofResource(module, found)};
}

int LoadName(UINT id, char* buffer, int size)
{
    return LoadStringA(qx::services::ResourceModule(), id, buffer, size);
}

} // namespace

_EventDataInfo& _EventDataInfo::operator=(const _EventDataInfo& other)
{
    dwFirst = other.dwFirst;
    dwSecond = other.dwSecond;
    return *this;
}

CToolboxCap* CToolboxCap::Instance()
{
    if (!g_instance) {
        g_instance = new (std::nothrow) CToolboxCap;
        if (g_instance)
            g_instance->Init();
    }
    return g_instance;
}

// Repeated calls do no harm, since deleting null does nothing. The next Instance call reads the
// table again, from whichever resource module is set by then.
void CToolboxCap::ExitInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

int CToolboxCap::Init()
{
    count_ = 0;
    // Ten bases of at most ten names just fill the 100 places of baseIds_. A missing string ends
    // its base but not the scan, so names within a base must follow each other without a gap,
    // while whole bases may be absent.
    for (DWORD base = kFirstBase; base <= kLastBase; base += kBaseStep) {
        for (UINT i = 0; i < kNamesPerBase && count_ < kMaxNames; ++i) {
            char name[kNameBytes] = {};
            if (LoadName(base + i, name, kNameBytes) <= 0)
                break;
            // A name the list does not take gets no base id either, which keeps the positions of
            // both in step.
            if (printerNames_.Add(name) != CISStrOK)
                break;
            baseIds_[count_++] = base;
            // GetRealnameFromModel pairs the two lists by position, so the resources need a model
            // string for each printer string.
            char model[kNameBytes] = {};
            if (LoadName(base + i + kModelNameOffset, model, kNameBytes) > 0)
                modelNames_.Add(model);
        }
    }
    initialised_ = true;
    return 1;
}

void CToolboxCap::EnsureInit()
{
    if (!initialised_)
        Init();
}

int CToolboxCap::GetAllSupportedRealnames(CISStringList& names)
{
    EnsureInit();
    for (int i = 1; i <= count_; ++i)
        names.Add(printerNames_.Find(static_cast<BYTE>(i)));
    return count_;
}

DWORD CToolboxCap::GetPrinterBaseID(const char* printer)
{
    EnsureInit();
    if (!printer)
        return 0;
    for (int i = 1; i <= count_; ++i) {
        const char* name = printerNames_.Find(static_cast<BYTE>(i));
        if (name && CSiStrcmpi(name, printer) == 0)
            return baseIds_[i - 1];
    }
    return 0;
}

int CToolboxCap::GetRealnameFromModel(char* printer, const char* model)
{
    EnsureInit();
    if (!printer || !model)
        return 0;
    for (int i = 1; i <= modelNames_.Count(); ++i) {
        const char* name = modelNames_.Find(static_cast<BYTE>(i));
        const char* match = printerNames_.Find(static_cast<BYTE>(i));
        if (name && match && CSiStrcmpi(name, model) == 0) {
            CSiStrncpy(printer, match, kNameBytes - 1);
            printer[kNameBytes - 1] = 0;
            return 1;
        }
    }
    return 0;
}

DWORD CToolboxCap::GetDataSize(const char* printer, UINT dataId)
{
    const DWORD base = GetPrinterBaseID(printer);
    // Base 0 means an unknown printer; without this test the data id alone would be looked up as a
    // resource.
    return base ? FindRecord(base + dataId).size : 0;
}

int CToolboxCap::GetData(const char* printer, UINT dataId, void* buffer, DWORD* size)
{
    const DWORD base = GetPrinterBaseID(printer);
    const Record record = base ? FindRecord(base + dataId) : Record{};
    if (!record.data || !size)
        return 0;
    // The room must be saved before *size is overwritten. With room 8 for the 80-byte service
    // record the result is 0 and *size becomes 80, so a caller can ask for the size first. An
    // unknown printer or record leaves *size as it was.
    const DWORD room = *size;
    *size = record.size;
    if (!buffer || room < record.size)
        return 0;
    std::memcpy(buffer, record.data, record.size);
    return 1;
}

// The result is 0 whether or not a string was loaded and *size is not updated, so a caller can
// judge by the buffer alone.
int CToolboxCap::GetStrData(const char* printer, UINT dataId, char* buffer, DWORD* size)
{
    const DWORD base = GetPrinterBaseID(printer);
    if (base && buffer && size && *size > 0)
        LoadName(base + dataId, buffer, static_cast<int>(*size));
    return 0;
}

DWORD CToolboxCap::GetMibTypeFromSPC(const char* printer)
{
    DWORD words[20] = {};
    DWORD size = sizeof words;
    // This is the word ServiceRecord reads as CleaningKind. A record longer than the 20 words is
    // refused by GetData and also gives 0.
    return GetData(printer, kModelServiceRecordId, words, &size) ? words[15] : 0;
}

namespace {

// The return type is taken from a decltype, whose operand is not evaluated, so the instance is
// used only after the null test.
template <typename Call>
auto OnInstance(Call call) -> decltype(call(*CToolboxCap::Instance()))
{
    CToolboxCap* cap = CToolboxCap::Instance();
    return cap ? call(*cap) : 0;
}

} // namespace

extern "C" {

int GetAllSupportedRealnames(CISStringList* names)
{
    return names ? OnInstance([&](CToolboxCap& cap) { return cap.GetAllSupportedRealnames(*names); }) : 0;
}

int GetRealnameFromModel(char* printer, const char* model)
{
    return OnInstance([&](CToolboxCap& cap) { return cap.GetRealnameFromModel(printer, model); });
}

DWORD GetDataSize(const char* printer, UINT dataId)
{
    return OnInstance([&](CToolboxCap& cap) { return cap.GetDataSize(printer, dataId); });
}

int GetDataFromSPC(const char* printer, UINT dataId, void* buffer, DWORD* size)
{
    return OnInstance([&](CToolboxCap& cap) { return cap.GetData(printer, dataId, buffer, size); });
}

int GetStrDataFromSPC(const char* printer, UINT dataId, char* buffer, DWORD* size)
{
    return OnInstance([&](CToolboxCap& cap) { return cap.GetStrData(printer, dataId, buffer, size); });
}

DWORD GetMibTypeFromSPC(const char* printer)
{
    return OnInstance([&](CToolboxCap& cap) { return cap.GetMibTypeFromSPC(printer); });
}

int LoadEventTableFromSPC(const char* printer, void* buffer, DWORD* size)
{
    return GetDataFromSPC(printer, kModelEventTableId, buffer, size);
}

} // extern "C"
