#pragma once
// CCapabilityAccess: the settings dialogs' one door to the model's capabilities. Every query
// is safe while it is not bound (it does nothing or answers 0), and it converts between the
// numberings of papers, bins and media: capability ids, DEVMODE codes, string ids and tray
// bits. It keeps the print job engine module loaded while it lives.
#include <memory>

#include "inc/capability_records.h"
#include "platform/win/types.h"

class VPCapabilities;

class CCapabilityAccess {
public:
    // The module (the settings sheet passes "QELTAWIN.DLL") is loaded beside this library
    // and freed with the object; it is never called.
    explicit CCapabilityAccess(const WCHAR* moduleName);
    ~CCapabilityAccess();
    CCapabilityAccess(const CCapabilityAccess&) = delete;
    CCapabilityAccess& operator=(const CCapabilityAccess&) = delete;

    bool IsUsable() const { return true; }
    bool Bind(const WCHAR* printerName, const WCHAR* port);
    bool IsBound() const { return caps_ != nullptr; }

    LONG GetPaperFormat(PAPERFORMAT* out, WORD paperId, WORD xRes, WORD yRes, WORD orientation, WORD customWidth,
                        WORD customHeight, int equalMargins, int turn) const;
    LONG GetPaperList(PAPERLIST* list) const;
    LONG GetPaperBinInfo(PAPERBININFO* out) const;
    LONG GetUISettings(UISETTINGS* out) const;
    LONG GetUIFlags(DWORD* out) const;
    LONG GetDeviceSettingFlags(DWORD* out) const;
    // A resolution of 0 asks at 300 dpi.
    LONG GetCustomPaperRange(PAPERRANGE* out, WORD xRes, WORD yRes) const;
    WORD GetTrayPaperSizeInfoSize() const;
    int LoadTrayPaperSizeInfo(BYTE* buffer, DWORD size) const;
    WORD GetTrayPaperTypeInfoSize() const;
    int LoadTrayPaperTypeInfo(BYTE* buffer, DWORD size) const;

    // Tray bits of a DEVMODE paper code or a media id; 0 for no restriction or no match.
    BYTE GetPaperSizeTrays(WORD devmodePaper) const;
    BYTE GetPaperTypeTrays(WORD mediaId) const;
    // Portrait width and height at 300 dpi of the paper of a string id; false when unknown.
    bool GetPaperExtent(WORD* width, WORD* height, WORD paperNameId, WORD customWidth, WORD customHeight) const;

    // The media table, loaded once; the count is 0 when it cannot be had.
    const MEDIATABLE* LoadMediaTable(WORD* count);
    void FreeMediaTable();
    // Bit 0, 1, 2 when the mask meets the first, second, third mask word of the media.
    WORD GetMediaMaskBits(WORD mediaNameId, DWORD mask);
    // The nonzero page template ids, then a terminating 0 (room for 6).
    void GetPageIds(WORD* out) const;

    static bool IsMediaType288(WORD mediaNameId) { return mediaNameId == 288; }
    static bool HasMediaBit400(WORD word) { return (word & 0x400) != 0; }
    static bool HasMediaBit2000(WORD word) { return (word & 0x2000) != 0; }
    static bool IsOversizePaper(WORD paperNameId) { return paperNameId == 448 || paperNameId == 449; }

    // ConvertPaperSizes with the scheme; -16 while not bound.
    LONG ConvertPaperSize(WORD scheme, WORD value, WORD* out) const;
    WORD PaperSizeNameId(WORD paperId) const;
    WORD DevmodePaperNameId(WORD devmodePaper) const;
    WORD DefaultPaperNameId() const;
    WORD PaperSizeFromDevmode(WORD devmodePaper) const;
    WORD DevmodePaperFromNameId(WORD nameId) const;
    WORD PaperSizeFromNameId(WORD nameId) const;
    WORD PaperBinNameId(DWORD bin) const;
    WORD DevmodeBinNameId(DWORD devmodeBin) const;
    WORD DevmodeBinFromNameId(DWORD nameId) const;
    WORD MediaTypeNameId(WORD mediaId) const;
    WORD MediaTypeFromNameId(WORD nameId) const;

    static WORD GetLayoutNameId(WORD layout, bool bit2, bool duplex);
    static WORD GetLayoutBits(WORD layoutNameId, bool flag);
    // Direction 0: layout string id to code; 1: code to string id. False when absent.
    static bool LookupLayoutTable(int direction, WORD value, WORD* out);
    // 256 when the papers are the same or the second is at least as high but not narrower.
    WORD GetFitLayoutBit(WORD paperA, WORD paperB) const;

private:
    WORD ConvertPaper(WORD scheme, WORD value) const;
    WORD ConvertBin(WORD scheme, DWORD value) const;
    BYTE TrayBits(bool papers, WORD id) const;

    HMODULE module_ = nullptr;
    VPCapabilities* caps_ = nullptr;
    std::unique_ptr<MEDIATABLE[]> media_;
    WORD mediaCount_ = 0;
};
