#pragma once
// The encapsulator: turns a job into the printer's byte stream (PJL job header, PCL3GUI page
// set-up, compressed raster rows, page ends, PJL trailer). Most commands are rows of the
// capability's escape table, so another model needs other data, not other code. Every byte
// goes through the job's DataCommPath.
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/encap/raster_mode.h"
#include "engine/usage/usage_counter.h"
#include "inc/capability_records.h"
#include "platform/win/types.h"

class CSPerPrinter;
class DataCommPath;
class VPCapabilities;
struct DeviceContext;
struct PUBLICPAGEDATA;
class BITMAP_OBJ;

inline constexpr LONG kEncapNoCompression = -1202;
inline constexpr LONG kEncapNoTopOfPage = -1206;
inline constexpr LONG kEncapBadKind = -1207;
inline constexpr LONG kEncapBadQuality = -1208;
inline constexpr LONG kEncapBadMove = -1204;
inline constexpr LONG kEncapNoMove = -1200;
inline constexpr int kMaxPlaneRows = 18;

class Encapsulator {
public:
    virtual ~Encapsulator() = default;
    virtual LONG StartJob(DeviceContext* dc) = 0;
    virtual LONG EndJob(DeviceContext* dc, int abort) = 0;
    virtual LONG SendPreamble(DeviceContext* dc) = 0;
    virtual LONG MoveVertical(DeviceContext* dc, LONG distance) = 0;
    virtual LONG StartPage(DeviceContext* dc, PUBLICPAGEDATA* page, WORD, WORD, WORD rowResolution) = 0;
    virtual LONG EndPage(DeviceContext* dc) = 0;
    virtual LONG TopOfPage(DeviceContext* dc, PUBLICPAGEDATA* page) = 0;
    virtual LONG BeginRaster(DeviceContext* dc, PUBLICPAGEDATA* page, RASTERMODE* mode, int) = 0;
    virtual LONG ConfigureRasterData(DeviceContext* dc, int black, int colour, WORD bx, WORD by, WORD cx,
                                     WORD cy) = 0;
    virtual LONG StartRowBlock(DeviceContext* dc, int rowCount, WORD firstColourRow, SHORT* lastRow,
                               DWORD rowFlags) = 0;
    virtual LONG SendPlaneRow(DeviceContext* dc, BYTE* row, int length, int used, WORD planeRow) = 0;
    // A row slot of seven values that no caller fills.
    virtual LONG SendRowSpare(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) = 0;
    // Whole bands for a device that takes them (a KVA device).
    virtual LONG SendBlackBand(DeviceContext* dc, BITMAP_OBJ* band) = 0;
    virtual LONG SendColourBand(DeviceContext* dc, BITMAP_OBJ* band) = 0;
    // One text element (position, character size, characters) for a device that prints text
    // itself.
    virtual LONG SendText(DeviceContext* dc, LONG x, LONG y, LONG charSize, const WCHAR* text, WORD length) = 0;
    virtual LONG StartPageLog(DeviceContext* dc, PUBLICPAGEDATA* page) = 0;
    virtual LONG EndPageLog(DeviceContext* dc) = 0;
    virtual LONG SetBandScale(DeviceContext* dc, WORD value) = 0;
    virtual LONG EmitBlankPage(DeviceContext* dc) = 0;
    virtual LONG SetupPage(DeviceContext* dc, PUBLICPAGEDATA* page) = 0;
    virtual LONG SendRow(DeviceContext* dc, WORD planeRow, WORD lastRow, int inKArea, const BYTE* bytes,
                         int size) = 0;
    virtual LONG ReleaseRasterBuffers(DeviceContext* dc) = 0;
    // A command the document order sends between pages (banner length, manual duplex
    // turn-over); a banner job holds it for its first page.
    virtual LONG SpecialCommand(DeviceContext* dc, DWORD code, DWORD argument) = 0;
    virtual LONG SendCodeCommand(DeviceContext* dc, DWORD code) = 0;
    // Writes a capability resource as it is; a resource the data does not hold writes nothing.
    virtual LONG SendBinaryResource(DeviceContext* dc, WORD id) = 0;
    // Ends the raster and starts it again in the page's whole mode (fullMode 1) or with its
    // black plane alone (0).
    virtual LONG RestartRaster(DeviceContext* dc, int fullMode) = 0;
    virtual LONG SetCompressionMode(DeviceContext* dc, WORD digit) = 0;
    // One row compressed with method 9 against seed row 0, inside the open raster group.
    virtual LONG SendMode9Row(DeviceContext* dc, BYTE* row, int length, int, int lastPlane) = 0;
};

// Makes the encapsulator of the capability's kind: 1 PCL3GUI, 9 the Ostrel variant.
LONG CreateEncapsulator(Encapsulator** out, VPCapabilities* caps, CSPerPrinter& printer);

class PCLEncapsulator : public Encapsulator {
public:
    PCLEncapsulator(VPCapabilities* caps, CSPerPrinter& printer, LONG* status);
    ~PCLEncapsulator() override;
    PCLEncapsulator(const PCLEncapsulator&) = delete;
    PCLEncapsulator& operator=(const PCLEncapsulator&) = delete;

    LONG StartJob(DeviceContext* dc) override;
    LONG EndJob(DeviceContext* dc, int abort) override;
    LONG SendPreamble(DeviceContext* dc) override;
    LONG MoveVertical(DeviceContext* dc, LONG distance) override;
    LONG StartPage(DeviceContext* dc, PUBLICPAGEDATA* page, WORD, WORD, WORD rowResolution) override;
    LONG EndPage(DeviceContext* dc) override;
    LONG TopOfPage(DeviceContext* dc, PUBLICPAGEDATA* page) override;
    LONG BeginRaster(DeviceContext* dc, PUBLICPAGEDATA* page, RASTERMODE* mode, int) override;
    LONG ConfigureRasterData(DeviceContext* dc, int black, int colour, WORD bx, WORD by, WORD cx,
                             WORD cy) override;
    LONG StartRowBlock(DeviceContext* dc, int rowCount, WORD firstColourRow, SHORT* lastRow,
                       DWORD rowFlags) override;
    LONG SendPlaneRow(DeviceContext* dc, BYTE* row, int length, int used, WORD planeRow) override;
    // The printers here take raster rows only: these send nothing.
    LONG SendRowSpare(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) override { return 0; }
    LONG SendBlackBand(DeviceContext*, BITMAP_OBJ*) override { return 0; }
    LONG SendColourBand(DeviceContext*, BITMAP_OBJ*) override { return 0; }
    LONG SendText(DeviceContext*, LONG, LONG, LONG, const WCHAR*, WORD) override { return 0; }
    LONG StartPageLog(DeviceContext* dc, PUBLICPAGEDATA* page) override;
    LONG EndPageLog(DeviceContext* dc) override;
    LONG SetBandScale(DeviceContext*, WORD value) override;
    LONG EmitBlankPage(DeviceContext* dc) override;
    LONG SetupPage(DeviceContext* dc, PUBLICPAGEDATA* page) override;
    LONG SendRow(DeviceContext* dc, WORD planeRow, WORD lastRow, int inKArea, const BYTE* bytes,
                 int size) override;
    LONG ReleaseRasterBuffers(DeviceContext* dc) override;
    LONG SpecialCommand(DeviceContext* dc, DWORD code, DWORD argument) override;
    LONG SendCodeCommand(DeviceContext* dc, DWORD code) override;
    LONG SendBinaryResource(DeviceContext* dc, WORD id) override;
    LONG RestartRaster(DeviceContext* dc, int fullMode) override;
    LONG SetCompressionMode(DeviceContext* dc, WORD digit) override;
    LONG SendMode9Row(DeviceContext* dc, BYTE* row, int length, int, int lastPlane) override;
    // Enters (leave 0) or leaves a black-only area by hand; with method 9 entering clears the
    // seed rows on both sides.
    LONG SetBlackAreaMode(DeviceContext* dc, int leave);
    int NeedsSimplexCode(DeviceContext* dc, WORD paperCode, WORD mediaId) const;
    // Today's UTC date as days since 1994 (0 before).
    WORD GetDayNumber() const;
    // Today's UTC date, or this library's file date when that is a later month, as yyddd.
    DWORD GetDateCode() const;

protected:
    LONG Write(DeviceContext* dc, const void* bytes, size_t length);
    LONG Write(DeviceContext* dc, std::string_view text) { return Write(dc, text.data(), text.size()); }
    LONG WriteNumber(DeviceContext* dc, long value);
    LONG WriteEscapeRow(DeviceContext* dc, WORD row);
    bool EscapeRowEmpty(WORD row) const;
    LONG Flush(DeviceContext* dc);
    bool RowEnds(WORD planeRow, WORD lastRow, int inKArea) const;
    const char* RowTerminator() const;
    LONG MoveRows(DeviceContext* dc, LONG distance);

    DataCommPath* pPath = nullptr;
    WORD wBandScale = 0;
    std::array<BYTE, 1200> abNullBlock{};
    EncapsulatorData encap{};
    WORD wBlackPlanes = 0;
    DWORD bBlankRun = 0;
    std::array<DWORD, kMaxPlaneRows> adwSeedBlank{};
    DWORD bGroupOpen = 0;
    DWORD bRasterStarted = 0;
    WORD wPendingBlankRows = 0;
    DWORD dwCompression = 0;
    std::array<std::vector<BYTE>, kMaxPlaneRows> apSeedRow;
    std::array<std::vector<BYTE>, kMaxPlaneRows> apOutRow;
    WORD wPlaneRows = 0;
    RASTERMODE rasterMode{};
    DWORD dwRowFlags = 0;
    std::vector<BYTE> blankCacheA;
    std::vector<BYTE> blankCacheB;
    size_t blankLengthA = 0;
    size_t blankLengthB = 0;
    WORD wPagesStarted = 0;
    WORD wRowPosition = 0;
    WORD wKAreaStart = 0xFFFF;
    WORD wKAreaEnd = 0xFFFF;
    DWORD bInKArea = 0;
    WORD wPageUnit = 0;
    WORD wYResolution = 0;
    WORD wMotionMode = 0;
    SHORT wLastRow = 0;
    SHORT wFirstColourRow = 0;
    std::array<EscapeEntry, 112> escapes{};
    std::vector<BYTE> pEscapeBlob;
    DWORD bSpecialPending = 0;
    DWORD dwSpecialCode = 0;
    WORD wSpecialArg = 0;
    DWORD dwRasterKind = 0;
    DWORD bWidthSensingAll = 0;
    DWORD bUnidiDraftSent = 0;
    DWORD bLog = 0;
    qx::usage::UsageDotCounter usageCounter;

private:
    LONG WriteJobHeader(DeviceContext* dc);
    LONG WriteJobTrailer(DeviceContext* dc);
    LONG AbortJob(DeviceContext* dc);
    void WritePageStartBlocks(DeviceContext* dc, const PUBLICPAGEDATA& page);
    bool DryTimeApplies(const DeviceContext& dc, const PUBLICPAGEDATA& page) const;
    LONG SetDryTime(DeviceContext* dc, const PUBLICPAGEDATA& page, int kind, WORD value);
    void StartPageDryTime(DeviceContext* dc, const PUBLICPAGEDATA& page);
    LONG PageFormatAtUnit(DeviceContext* dc, const PUBLICPAGEDATA& page, WORD paperId, PAPERFORMAT& out) const;
    LONG PageFormatAtUnit(DeviceContext* dc, const PUBLICPAGEDATA& page, WORD paperId, WORD orientation,
                          PAPERFORMAT& out) const;
    LONG WritePagePosition(DeviceContext* dc, const PUBLICPAGEDATA& page);
    LONG WriteBannerBottomMove(DeviceContext* dc, const PUBLICPAGEDATA& page);
    LONG WriteSheetEnd(DeviceContext* dc);
    LONG WriteManualDuplexBlock(DeviceContext* dc, const PUBLICPAGEDATA& page);
    void FindFirstKArea(PUBLICPAGEDATA& page);
    LONG WritePageModeCommands(DeviceContext* dc, const PUBLICPAGEDATA& page, bool firstPage, bool firstBanner);
    LONG WritePageCommands(DeviceContext* dc, const PUBLICPAGEDATA& page);
    LONG WriteUserDefinedPaperLength(DeviceContext* dc, const PUBLICPAGEDATA& page);
    LONG SendMediaType(DeviceContext* dc, WORD mediaId, WORD quality);
    LONG SendPaperSize(DeviceContext* dc, WORD paperCode);
    LONG SendPaperSource(DeviceContext* dc, WORD paperCode, WORD source);
    LONG SendOverrideMediaType(DeviceContext* dc);
    LONG ExecuteSpecialCommand(DeviceContext* dc, DWORD code, DWORD argument);
    LONG RunHeldSpecialCommand(DeviceContext* dc, bool firstBanner);
    LONG AllocateRasterBuffers();
    LONG WriteCompressionMethod(DeviceContext* dc);
    RASTERMODE RestartMode(int fullMode) const;
    LONG WriteRestartCompression(DeviceContext* dc);
    LONG FollowKAreas(DeviceContext* dc);
    LONG EncodeRow(BYTE* row, size_t length, WORD planeRow, int used);
};
