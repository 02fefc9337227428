// DrvDeviceCapabilities: the DC_* answers from the job record, the model's capabilities and
// the ready media of the printer's tray table.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "inc/jvx_error.h"
#include "inc/monitor.h"
#include "inc/vp_cap.h"
#include "platform/win/wide_string.h"
#include "ui/driverui/devmode/devmode_record.h"
#include "ui/driverui/devmode/ui_per_printer.h"
#include "ui/driverui/entry/driverui_exports.h"
#include "ui/driverui/entry/ready_media.h"

namespace {

// Answers queries about what a printer can do, one index at a time. DrvDeviceCapabilities builds a
// Capabilities object for the call; its constructor finds the printer's identity, port and
// capability table and settles on one job record, and Answer then picks the method for the index.
// List answers follow one pattern: a null output yields only the count, and a second call with a
// buffer fills that many slots. Sizes are obtained in dots and converted to tenths of a millimetre
// with the same resolution they were requested in. An answer that cannot be given is kNoAnswer.
constexpr DWORD kNoAnswer = 0xFFFFFFFF;
constexpr DWORD kFixSheetPapers = 0x80000;
constexpr WORD kAllPapers = 0;
constexpr WORD kSheetPapers = 0x300;
constexpr WORD kPaperClassWord = 7;
// Slot widths in characters for the name lists. Callers size their buffers by them, since the call
// carries no buffer length.
constexpr size_t kPaperNameChars = 64;
constexpr size_t kBinNameChars = 24;
constexpr WORD kDefaultResolution = 300;

struct Resolution {
    WORD x;
    WORD y;
};

// An inch is 254 tenths of a millimetre, so 2550 dots at 300 dpi give 2159. The product is formed
// in 64 bits because a LONG would overflow above about 8.4 million dots. Fractions are cut off,
// and a resolution of 0 gives 0 instead of a division by zero.
LONG TenthsOfMillimetre(LONG dots, WORD resolution)
{
    return resolution == 0 ? 0 : static_cast<LONG>(int64_t{dots} * 254 / resolution);
}

// Selects the layouts whose sizes are measured at the resolution from GetGDIRes; for the others
// ConversionResolution takes the one in the record.
bool IsGdiResolutionLayout(WORD layout)
{
    switch (layout) {
    case kLayoutFitSmall:
    case kLayoutFitToPaper:
    case kLayoutPoster:
    case kLayoutPagesPerSheet:
    case kLayoutScaled:
    case kLayoutCentred:
    case kLayoutFirstHalf:
    case kLayoutSecondHalf:
        return true;
    default:
        return false;
    }
}

// Lives for a single query. Papers and Resolutions change record_ while answering, so a fresh
// object keeps one query from affecting the next.
class Capabilities {
public:
    Capabilities(HANDLE printer, LPWSTR deviceName, const DEVMODEW* devmode)
        : handle_(printer), identity_(identityError_, u"", deviceName)
    {
        if (identityError_ == PerPrinterOK)
            identity_.GetStr(CSPerPrinterPortName, port_, std::size(port_));
        // A failed lookup is not fatal: caps_ becomes null, the methods that need it test for
        // that, and answers taken from the record still work.
        if (VPCapabilities::VPCapGetPointer(caps_, deviceName, port_) < 0)
            caps_ = nullptr;
        // Comes last because it reads identity_ and identityError_.
        ReadRecord(devmode, deviceName);
    }

    DWORD Answer(WORD index, PVOID output)
    {
        switch (index) {
        case DC_FIELDS:
            return record_.dm.dmFields;
        case DC_PAPERS:
        case DC_PAPERSIZE:
        case DC_PAPERNAMES:
            return Papers(index, output);
        case DC_MINEXTENT:
        case DC_MAXEXTENT:
            return Extent(index == DC_MINEXTENT);
        case DC_BINS:
        case DC_BINNAMES:
            return Bins(index, output);
        case DC_DUPLEX:
        case DC_FILEDEPENDENCIES:
            return 0;
        case DC_SIZE:
            return record_.dm.dmSize;
        case DC_EXTRA:
            return record_.dm.dmDriverExtra;
        case DC_VERSION:
            return record_.dm.dmSpecVersion;
        case DC_DRIVER:
            return record_.dm.dmDriverVersion;
        case DC_ENUMRESOLUTIONS:
            return Resolutions(output);
        case DC_TRUETYPE:
        case DC_EMF_COMPLIANT:
        case DC_PRINTRATEUNIT:
            return 1;
        case DC_ORIENTATION:
            return Orientation();
        case DC_COPIES:
            return 999;
        case DC_PERSONALITY:
            return Personality(output);
        case DC_MEDIAREADY:
            return ReadyMedia(handle_, static_cast<WCHAR*>(output));
        default:
            // Indexes without a case above end here, where unknown ones receive kNoAnswer.
            return SettingsAnswer(index);
        }
    }

private:
    // Chooses the record all answers rest on. A valid caller's DEVMODE wins; with none given, the
    // one kept for the printer is used. A DEVMODE that is present but invalid gets the driver
    // defaults, not the kept record, and so does a printer whose identity could not be found.
    void ReadRecord(const DEVMODEW* devmode, const WCHAR* deviceName)
    {
        if (IsValidDevmode(devmode)) {
            // This copies the full record size, so it depends on IsValidDevmode having accepted
            // the DEVMODE first.
            std::memcpy(&record_, devmode, sizeof record_);
            NormalizePrivateDevmode(record_);
        } else if (devmode == nullptr && identityError_ == PerPrinterOK) {
            DWORD size = 0;
            identity_.GetBytes(kUIPerPrinterDevmode, &record_, sizeof record_, &size);
        } else {
            SetDefaultDevmode(&record_.dm, deviceName);
        }
        // A resolution of 0 would turn every converted size into 0, so it is worked out here
        // before any answer needs it.
        if (record_.pdmXRes == 0 && identityError_ == PerPrinterOK)
            SetDevmodeResolution(&record_.dm, identity_);
    }

    // The result must go both to the capability call and to TenthsOfMillimetre; mixing two
    // resolutions would scale the physical size wrongly. If GetGDIRes cannot answer, 300 by 300
    // serves for both.
    Resolution ConversionResolution() const
    {
        if (!IsGdiResolutionLayout(record_.pdmLayout))
            return {record_.pdmXRes, record_.pdmYRes};
        Res_2d gdi{};
        if (caps_ == nullptr || caps_->GetGDIRes(record_.pdmMediaType, record_.pdmPrintQuality, record_.pdmFlags, &gdi) < 0)
            return {kDefaultResolution, kDefaultResolution};
        return {static_cast<WORD>(gdi.x), static_cast<WORD>(gdi.y)};
    }

    // Dereferences caps_ unchecked, so callers test it first. A false result means format must not
    // be relied on.
    bool Format(PAPERFORMAT& format, WORD paperId, const Resolution& resolution, WORD orientation) const
    {
        return caps_->GetPaperFormat(&format, paperId, resolution.x, resolution.y, orientation, record_.pdmCustomWidth,
                                     record_.pdmCustomHeight, (record_.pdmFlags & kJobFlagEqualMargins) != 0,
                                     (record_.pdmFlags & kJobFlagTurnLandscape) != 0) >= 0;
    }

    DWORD Papers(WORD index, PVOID output)
    {
        if (caps_ == nullptr)
            return kNoAnswer;
        FillApplicationFields(record_);
        PAPERLIST list{};
        // One bit of pdmAppFixBits narrows the list by switching the selector from 0 to 0x300.
        list.wSelector = (record_.pdmAppFixBits & kFixSheetPapers) != 0 ? kSheetPapers : kAllPapers;
        // wCount works in both directions: it goes in as 7 and comes back as the number of ids.
        list.wCount = kPaperClassWord;
        if (caps_->GetPaperList(&list) < 0)
            return kNoAnswer;
        // The cap keeps the loop below inside dwPaperIds, and also applies to the count-only
        // answer so that both calls agree.
        const WORD count = std::min<WORD>(list.wCount, kPaperListMaxIds);
        if (output == nullptr)
            return count;
        const Resolution resolution = ConversionResolution();
        for (WORD i = 0; i < count; ++i)
            WritePaper(index, static_cast<WORD>(list.dwPaperIds[i]), i, resolution, output);
        return count;
    }

    // Writes one slot in the element type of the index: WORD codes, POINT sizes or 64-character
    // names. Slot numbers mean the same paper in all three lists, so a paper must never be
    // skipped.
    void WritePaper(WORD index, WORD paperId, WORD slot, const Resolution& resolution, PVOID output) const
    {
        WORD converted = 0;
        if (index == DC_PAPERS) {
            caps_->ConvertPaperSizes(VPCapabilities::kCapabilityToDevMode, paperId, &converted);
            static_cast<WORD*>(output)[slot] = converted;
        } else if (index == DC_PAPERSIZE) {
            PAPERFORMAT format{};
            // The size is asked for in portrait orientation. If the format is refused, whatever
            // the call left behind is cleared and the slot becomes 0 by 0.
            if (!Format(format, paperId, resolution, 1))
                format = PAPERFORMAT{};
            static_cast<POINT*>(output)[slot] = POINT{TenthsOfMillimetre(static_cast<LONG>(format.dwWidth), resolution.x),
                                                      TenthsOfMillimetre(static_cast<LONG>(format.dwHeight), resolution.y)};
        } else {
            caps_->ConvertPaperSizes(VPCapabilities::kCapabilityToString, paperId, &converted);
            WCHAR* name = static_cast<WCHAR*>(output) + size_t{slot} * kPaperNameChars;
            Monitor::MonLoadPrinterString(identity_.GetCStr(CSPerPrinterFriendlyName), converted, name, static_cast<SHORT>(kPaperNameChars));
        }
    }

    // Packs both lengths into one DWORD, width in the low word and height in the high word: 999 by
    // 1479 becomes 999 | (1479 << 16).
    DWORD Extent(bool smallest) const
    {
        PAPERRANGE range{};
        const Resolution resolution = ConversionResolution();
        if (caps_ == nullptr || caps_->GetCustomPaperRange(&range, resolution.x, resolution.y) < 0)
            return kNoAnswer;
        const LONG width = TenthsOfMillimetre(smallest ? range.wMinWidth : range.wMaxWidth, resolution.x);
        const LONG height = TenthsOfMillimetre(smallest ? range.wMinHeight : static_cast<LONG>(range.dwMaxHeight),
                                               resolution.y);
        return (static_cast<DWORD>(width) & 0xFFFF) | (static_cast<DWORD>(height) << 16);
    }

    DWORD Bins(WORD index, PVOID output) const
    {
        if (caps_ == nullptr)
            return kNoAnswer;
        PAPERBININFO bins{};
        if (caps_->GetPaperBinInfo(&bins) < 0)
            return kNoAnswer;
        DWORD count = 0;
        // Each set bit is one bin, taken from the highest down. Codes and names use the same
        // order, so entry n of one list belongs to entry n of the other. The counter is signed
        // because the loop ends when it drops below 0.
        for (int bit = 31; bit >= 0; --bit) {
            const DWORD mask = DWORD{1} << bit;
            if ((bins.dwBinMask & mask) == 0)
                continue;
            if (output != nullptr) {
                DWORD converted = 0;
                if (index == DC_BINS) {
                    caps_->ConvertPaperBins(VPCapabilities::kCapabilityToDevMode, mask, &converted);
                    static_cast<WORD*>(output)[count] = static_cast<WORD>(converted);
                } else {
                    caps_->ConvertPaperBins(VPCapabilities::kCapabilityToString, mask, &converted);
                    WCHAR* name = static_cast<WCHAR*>(output) + size_t{count} * kBinNameChars;
                    Monitor::MonLoadString(static_cast<WORD>(converted), name, static_cast<SHORT>(kBinNameChars));
                }
            }
            ++count;
        }
        return count;
    }

    DWORD Resolutions(PVOID output)
    {
        if (output == nullptr)
            return 1;
        // Recalculates the resolution from the record's current settings before the pair is read
        // from its public fields.
        if (identityError_ == PerPrinterOK)
            SetDevmodeResolution(&record_.dm, identity_);
        LONG* pair = static_cast<LONG*>(output);
        pair[0] = record_.dm.dmPrintQuality;
        pair[1] = record_.dm.dmYResolution;
        return 1;
    }

    DWORD Orientation() const
    {
        WORD paperId = 0;
        PAPERFORMAT format{};
        // The order of the tests matters: caps_ guards both calls, and ConvertPaperSizes supplies
        // the paperId that Format uses.
        if (caps_ == nullptr ||
            caps_->ConvertPaperSizes(VPCapabilities::kDevModeToCapability, static_cast<WORD>(record_.dm.dmPaperSize),
                                     &paperId) != 0 ||
            !Format(format, paperId, ConversionResolution(), static_cast<WORD>(record_.dm.dmOrientation)))
            return kNoAnswer;
        // Turns the rotation into the opposite direction and brings it into 0 to 359: 90 gives
        // 270, 0 gives 0 and -90 gives 90. The second remainder handles rotations above 360, where
        // the first one is negative.
        return static_cast<DWORD>(((360 - format.sLandscapeRotation) % 360 + 360) % 360);
    }

    DWORD Personality(PVOID output) const
    {
        if (output == nullptr)
            return 1;
        UISETTINGS ui{};
        if (caps_ == nullptr || caps_->GetUISettings(&ui) < 0)
            return kNoAnswer;
        WCHAR* text = static_cast<WCHAR*>(output);
        std::memcpy(text, ui.szPersonality, sizeof ui.szPersonality);
        // The terminator goes one element past the copied array, since a text that fills
        // szPersonality has none. The caller's buffer needs room for that extra character.
        text[std::size(ui.szPersonality)] = u'\0';
        return 1;
    }

    DWORD SettingsAnswer(WORD index) const
    {
        // Filtering first avoids fetching settings for an unknown index and leaves only the two
        // print rate indexes for the default case below. A new index must be added both here and
        // in the switch.
        const bool known = index == DC_COLLATE || index == DC_PRINTRATE || index == DC_PRINTRATEPPM ||
                           index == DC_STAPLE || index == DC_COLORDEVICE || index == DC_NUP;
        UISETTINGS ui{};
        if (!known || caps_ == nullptr || caps_->GetUISettings(&ui) < 0)
            return kNoAnswer;
        switch (index) {
        case DC_COLLATE:
            return ui.dwCollate;
        case DC_STAPLE:
            return ui.dwStaple;
        case DC_COLORDEVICE:
            return ui.dwColour;
        case DC_NUP:
            return ui.dwNUp;
        default:
            // A rate of 0 counts as unknown, whereas 0 from the other settings is a real answer.
            return ui.dwPrintRate != 0 ? ui.dwPrintRate : kNoAnswer;
        }
    }

    // Borrowed from the caller and never closed here.
    HANDLE handle_;
    // Must stay declared before identity_, whose constructor receives it by reference; declared
    // later, its initialiser would overwrite the error just reported.
    PerPrinterErr identityError_ = PerPrinterOK;
    CUIPerPrinter identity_;
    WCHAR port_[256] = {};
    VPCapabilities* caps_ = nullptr;
    PRIVDEVMODE record_{};
};

} // namespace

DWORD DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD capability, PVOID output, DEVMODEW* devmode)
{
    try {
        if (deviceName == nullptr)
            return kNoAnswer;
        auto answers = std::make_unique<Capabilities>(printer, deviceName, devmode);
        return answers->Answer(capability, output);
    } catch (...) {
        JvxLogInternalError(-1, u"device_capabilities.cpp", __LINE__);
        return kNoAnswer;
    }
}
