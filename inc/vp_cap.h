#pragma once
// The capability object of one printer: the model's capability tables, loaded from QELTAMON's
// resources and kept in a process-wide cache. Callers hold pointers handed out by
// VPCapGetPointer and never create, copy or delete an object themselves.
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "inc/capability_records.h"

class CSPerPrinter;

namespace qx::capdb {
struct PrinterNames;
struct CapabilitiesAccess;
} // namespace qx::capdb

class VPCapabilities {
public:
    static LONG VPCapGetPointer(VPCapabilities*& out, CSPerPrinter& printer);
    // An empty port stands for "LPT1:".
    static LONG VPCapGetPointer(VPCapabilities*& out, const WCHAR* printerName, const WCHAR* port);

    static WORD FindPrinterBaseID(const WCHAR* modelName);
    static int LoadKVC(WORD baseId, WORD subId, BYTE* dest, DWORD size);
    static WORD DefaultPaperSize();
    static int Is_Report6x6(WORD mediaId, WORD quality, int flag);
    // The model's printer picture, a bitmap of QELTAMON; null for an unknown model.
    static HBITMAP LoadKVCPrinterBitmap(const WCHAR* modelName);

    // 0 paper table, 1 media table, 2 print modes, 3 binary-resource directory.
    LONG LoadTable(WORD which);

    // Paper.
    LONG GetPaperList(PAPERLIST* list);
    LONG GetPaperFormat(PAPERFORMAT* out, WORD paperId, WORD xResolution, WORD yResolution, WORD orientation,
                        WORD customWidth, WORD customHeight, int equalMargins, int forceRotation90);
    LONG GetCustomPaperRange(PAPERRANGE* out, WORD xResolution, WORD yResolution);
    LONG GetPaperBinInfo(PAPERBININFO* out);
    WORD GetCustomPaperNumber();
    void LoadCustomPaper();
    WORD GetNumRPLScale(WORD paperId);
    LONG GetBillboardMaxSize(WORD* out, WORD paperId, WORD customWidth, WORD customHeight);

    // Media and quality.
    SHORT GetMediaIndex(WORD mediaId);
    LONG GetMediaEntries(WORD* count);
    LONG FillMediaTable(WORD count, MEDIATABLE* out);
    int IsValidMediaType(WORD mediaId, WORD* quality);
    WORD GetDefaultPQ(WORD mediaId);
    WORD GetMediaCooldotID(WORD mediaId);
    LONG GetReportedRes(WORD mediaId, DWORD res[3]);
    LONG GetPossiblePaperTypeandPQ(WORD mediaId, WORD quality, PaperTypeandPQ* out, SHORT* count);
    LONG GetGDIRes(WORD mediaId, WORD quality, WORD flags, Res_2d* out);
    DWORD GetPageScanMode(WORD mediaId, WORD quality);
    DWORD GetBandingMode(WORD mediaId, WORD quality);

    // Print modes.
    LONG GetPrintMode(PrintMode* out, WORD mediaId, WORD first, WORD quality, WORD second, WORD flags);

    // Device record and settings.
    LONG GetBasicInfo(BASICINFO* out);
    LONG GetDefaults(DEFAULTS* out);
    LONG GetEncapsulatorData(EncapsulatorData* out);
    LONG GetDataCommPathData(DataCommPathData* out);
    LONG GetLinkInfo(LINKINFO* out);
    LONG GetCooldotIndex(WORD* out);
    LONG GetDropVolumeID(WORD* out);
    WORD IsGrayCodeSupported();
    int IsKVADevice();
    // `name` takes at least 14 characters.
    LONG FindVideo(WORD id, WCHAR* name);
    LONG GetUISettings(UISETTINGS* out);
    LONG GetUIFlags(DWORD* out);
    LONG GetDeviceSettingFlags(DWORD* out);
    LONG GetVPCVersion(Version* out);
    // Copy at most length - 1 characters and a terminator.
    LONG GetFriendlyName(WCHAR* buffer, SHORT length);
    LONG GetRealName(WCHAR* buffer, SHORT length);
    WORD GetHackerMenuInfoByteSize();
    int LoadHackerMenuInfo(BYTE* buffer, DWORD size);
    WORD GetTrayInfo_PaperSize_ByteSize();
    int LoadTrayInfo_PaperSize(BYTE* buffer, DWORD size);
    WORD GetTrayInfo_PaperType_ByteSize();
    int LoadTrayInfo_PaperType(BYTE* buffer, DWORD size);

    // Escapes and binary resources.
    LONG GetEscapeSize(WORD* size);
    // `table` takes 112 rows, `blob` GetEscapeSize bytes.
    LONG FillEscapeInfo(EscapeEntry* table, BYTE* blob);
    DWORD GetBinaryResourceSize(WORD id);
    HGLOBAL LoadBinaryResource(WORD id, DWORD size);

    // Conversions between capability ids, DEVMODE codes and string ids, by kind.
    enum ConversionKind : WORD {
        kCapabilityToDevMode = 5,
        kDevModeToCapability = 6,
        kCapabilityToString = 7,
        kStringToDevMode = 8,
        kDevModeToString = 9,
        kStringToCapability = 10,
    };
    LONG ConvertPaperSizes(WORD kind, WORD value, WORD* out);
    LONG ConvertPaperTypes(WORD kind, WORD value, WORD* out);
    LONG ConvertPaperBins(WORD kind, DWORD value, DWORD* out);

    VPCapabilities(const VPCapabilities&) = delete;
    VPCapabilities& operator=(const VPCapabilities&) = delete;

private:
    friend struct qx::capdb::CapabilitiesAccess;

    struct PaperRequest {
        WORD paperId;
        WORD xResolution;
        WORD yResolution;
        WORD orientation;
        WORD customWidth;
        WORD customHeight;
        bool equalMargins;
        bool forceRotation90;
    };

    VPCapabilities(CSPerPrinter& printer, LONG& error);
    VPCapabilities(const qx::capdb::PrinterNames& names, LONG& error);
    ~VPCapabilities();

    void VPCapInit(LONG& error);
    int MatchPrinter(CSPerPrinter& printer);
    bool HasNames(std::u16string_view friendlyName, std::u16string_view port) const;

    bool CustomSizesEnabled() const;
    LONG LoadPaperTable();
    const PAPERENTRY* FindPaper(WORD paperId) const;
    LONG PaperFormatOf(PAPERFORMAT& format, WORD paperId, WORD& customWidth, WORD& customHeight);
    bool IsUserPaper(WORD paperId) const;
    LONG ApplyCustomSize(PAPERFORMAT& format, const PaperRequest& request, WORD customWidth, WORD customHeight);
    LONG ComputePaperFormat(PAPERFORMAT& out, const PaperRequest& request);
    std::optional<WORD> ConvertStoredPaper(WORD kind, WORD value);
    const MEDIAENTRY* MediaRow(WORD mediaId);
    WORD RaisedQuality(WORD mediaId, WORD quality, WORD flags, bool printMode);

    std::unique_ptr<CAPHEADER> header_;
    std::unique_ptr<DEVICEINFO> device_;
    std::unique_ptr<PAPERENTRY[]> papers_;
    std::unique_ptr<MEDIAENTRY[]> media_;
    std::unique_ptr<PrintMode[]> printModes_;
    std::unique_ptr<BINARYRESENTRY[]> binaryResources_;
    WORD baseId_ = 0;
    WCHAR friendlyName_[257] = {};
    WCHAR port_[256] = {};
    WCHAR modelName_[64] = {};
    std::unique_ptr<UISETTINGS> uiSettings_;
    WORD customCount_ = 0;
    WORD appendedCount_ = 0;
    std::unique_ptr<PAPERENTRY> customTemplate_;
    // Rows the paper table has room for: the stored rows and, with custom sizes, 15 more.
    WORD paperCapacity_ = 0;
    // Lazy loads and custom rows change the shared object: one thread at a time.
    std::recursive_mutex tables_;
};
