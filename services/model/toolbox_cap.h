#pragma once
// The printer models the services support: printer names, model names and base ids from
// the string table, and the model records (type 555, base + data id) under each base.
#include "common/cisstringlist.h"
#include "platform/win/types.h"

#include <cstdint>

inline constexpr UINT kModelDirectoryId = 21;
inline constexpr UINT kModelEventTableId = 22;
inline constexpr UINT kModelServiceRecordId = 23;
inline constexpr UINT kModelHardwareRecordId = 25;
inline constexpr UINT kModelUpdateAddressId = 30;

struct _EventDataInfo {
    DWORD dwFirst;
    DWORD dwSecond;
    _EventDataInfo& operator=(const _EventDataInfo& other);
};
static_assert(sizeof(_EventDataInfo) == 8);

class CToolboxCap {
public:
    static constexpr int kMaxNames = 100;

    // The process's instance, made and filled on first use; null when it cannot be made.
    static CToolboxCap* Instance();
    static void ExitInstance();

    int Init();
    // Appends every printer name in order; returns the count.
    int GetAllSupportedRealnames(CISStringList& names);
    // The base id of the first printer name equal to `printer` ignoring case; 0 for none.
    DWORD GetPrinterBaseID(const char* printer);
    // The printer name at the position of the first model name equal to `model` ignoring
    // case, into `printer` (64 bytes); 1, or 0 for none.
    int GetRealnameFromModel(char* printer, const char* model);
    DWORD GetDataSize(const char* printer, UINT dataId);
    // Copies record base + data id; *size becomes its size. 1, or 0 when the record is
    // missing or the buffer is missing or too small.
    int GetData(const char* printer, UINT dataId, void* buffer, DWORD* size);
    // String base + data id into the buffer, at most *size - 1 characters; 0.
    int GetStrData(const char* printer, UINT dataId, char* buffer, DWORD* size);
    // Word 15 of the service record; 0 without one.
    DWORD GetMibTypeFromSPC(const char* printer);

private:
    CToolboxCap() = default;
    void EnsureInit();

    CISStringList printerNames_;
    CISStringList modelNames_;
    int count_ = 0;
    DWORD baseIds_[kMaxNames] = {};
    bool initialised_ = false;
};

extern "C" {
int GetAllSupportedRealnames(CISStringList* names);
int GetRealnameFromModel(char* printer, const char* model);
DWORD GetDataSize(const char* printer, UINT dataId);
int GetDataFromSPC(const char* printer, UINT dataId, void* buffer, DWORD* size);
int GetStrDataFromSPC(const char* printer, UINT dataId, char* buffer, DWORD* size);
DWORD GetMibTypeFromSPC(const char* printer);
int LoadEventTableFromSPC(const char* printer, void* buffer, DWORD* size);
}
