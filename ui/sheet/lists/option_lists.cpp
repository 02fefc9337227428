/*
 * Fills the sheet's choice lists from the model's capabilities and from fixed string ids, selects
 * entries to match a job record, and turns the selected entries back into record numbers. An entry
 * is a string id with a value, and the string id is what ties everything together: lists are
 * searched by it, selections are carried between lists by it, and the capability access converts
 * it to and from paper, media and bin numbers. Load has to run first, because it stores the sheet
 * through which the capabilities are reached. Some paper and sheet lists are parallel, so a row
 * number taken from one is used in the other.
 */
#include "ui/sheet/lists/option_lists.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <vector>

#include "common/c32/percis.h"
#include "ui/driverui/capability_access.h"
#include "ui/sheet/lists/face_names.h"
#include "ui/sheet/settings_sheet.h"

namespace {

// These bases are subtracted from a string id to give the entry's value: paper string 420 is
// stored with value 4.
constexpr short kPaperValueBase = 416;
constexpr short kMediaValueBase = 288;
constexpr short kBinValueBase = 352;
constexpr DWORD kManualFeedBin = 1u << 23;
constexpr WORD kPlainMedia = 288;
// Entries of kMedia288 carry this string id instead of 288, so a search for 288 in that list has
// to be translated first.
constexpr WORD kPlainMediaShown = 302;
constexpr DWORD kBookletRowsBits = 256 | 512;
constexpr WORD kLayoutBannerPaper = 3468;
constexpr short kFaceNamesDefaultId = 13000;

struct LayoutRow {
    DWORD flagBit;
    short layoutId;
    short descriptionId;
};
// Row order is the order shown. The first row's mask matches any nonzero flags, so 3461 is offered
// as soon as one flag bit is set.
constexpr LayoutRow kLayoutRows[] = {
    {0xFFFFFFFF, 3461, 3450}, {16, 3462, 3451},  {128, 3463, 3452},  {64, 3464, 3453},
    {256, 3465, 3454},        {512, 3466, 3455}, {1024, 3467, 3456}, {32, 3468, 3457},
};

// The built-in watermarks: none, then five of the resource library's texts.
constexpr short kWatermarkNames[] = {1266, 1267, 1268, 1269, 1270, 1271};

} // namespace

COptionLists::~COptionLists() { watermarks_.FreeCustom(); }

// The sheet is stored before the fills, which read its capabilities and flags. A watermark's value
// is its own index, with 0 standing for none.
void COptionLists::Load(CSettingsSheet* sheet)
{
    sheet_ = sheet;
    FillPapers();
    FillMedia();
    FillBins();
    FillLayouts();
    quickSetNames_.SetDefaultId(14000);
    FillFixed(kFixed9214, {1233, 1234, 1235});
    FillFixed(kFixed9215, {1234, 1235});
    FillList9218(5);
    FillFixed(kFixed9217, {1236, 1237, 1238, 1239});
    FillFixed(kFixed9216, {1240, 1241, 1242});
    watermarks_.Allocate(static_cast<short>(std::size(kWatermarkNames)));
    for (short i = 0; i < static_cast<short>(std::size(kWatermarkNames)); ++i)
        watermarks_.SetPair(kWatermarkNames[i], i, i);
}

// Sizes the list to the ids given and stores value 0 with each, so only the position and the
// string id tell entries apart.
void COptionLists::FillFixed(Slot slot, std::initializer_list<short> stringIds)
{
    CChoiceList& list = List(slot);
    list.Reallocate(static_cast<short>(stringIds.size()));
    short index = 0;
    for (short id : stringIds)
        list.SetPair(id, 0, index++);
}

void COptionLists::FillList9218(int limit)
{
    // The first entry is the fitted poster, then sizes 2 up to the limit.
    static constexpr short kSizes[] = {1232, 1228, 1229, 1230, 1231};
    // A limit of 4 gives four entries: fitted, 2, 3 and 4. Limits below 2 still give two entries,
    // and limits above 5 give five.
    const int count = std::clamp(limit, 2, 5);
    CChoiceList& list = List(kFixed9218);
    list.Reallocate(static_cast<short>(count));
    for (short i = 0; i < count; ++i)
        list.SetPair(kSizes[i], 0, i);
}

void COptionLists::FillList9252() { FillFixed(kFixed9252, {3908, 3909, 3910, 3911, 3912, 3913, 3914}); }
void COptionLists::FillList9253() { FillFixed(kFixed9253, {3980, 3981, 3982, 3983}); }
void COptionLists::FillFaceNames()
{
    auto faces = std::make_unique<FaceNames>();
    const HDC screen = GetDC(nullptr);
    // A null face name makes EnumFontsW offer one font for each typeface. The screen context has
    // to stay open until the enumeration returns.
    EnumFontsW(screen, nullptr, FontEnumProc, reinterpret_cast<LPARAM>(faces.get()));
    ReleaseDC(nullptr, screen);
    SortFaceNames(*faces);
    // Clearing first lets the fill run again without listing faces twice.
    faceNames_.Clear();
    faceNames_.SetDefaultId(kFaceNamesDefaultId);
    for (int i = 0; i < faces->count; ++i)
        faceNames_.Add(faces->names[i]);
}

void COptionLists::FillList9255() { FillFixed(kFixed9255, {3985, 3986, 3987, 3988, 3989, 3990, 3991, 3992, 3993}); }

void COptionLists::FillPaperList(CChoiceList& list, WORD selector)
{
    CCapabilityAccess& caps = *sheet_->GetCapabilities();
    PAPERLIST papers{};
    papers.wSelector = selector;
    // When the query fails or finds no papers, the list still gets one slot, but no pair is set in
    // it.
    if (caps.GetPaperList(&papers) != 0 || papers.wCount == 0) {
        list.Reallocate(1);
        return;
    }
    // Lists of these three selectors store the string id less 416 as the value; the others store
    // 0.
    const bool valued = selector == 768 || selector == 4 || selector == 1024;
    list.Reallocate(static_cast<short>(papers.wCount));
    for (short i = 0; i < static_cast<short>(papers.wCount); ++i) {
        const auto id = static_cast<short>(caps.PaperSizeNameId(static_cast<WORD>(papers.dwPaperIds[i])));
        list.SetPair(id, valued ? static_cast<short>(id - kPaperValueBase) : 0, i);
    }
}

// A sheet list is asked for with its paper list's selector plus 0x8000, so 16 becomes 0x8010. Row
// numbers are later carried from kPapers1 to kSheets1 and from kPapers32 to kSheets32, so the rows
// of each such pair must correspond.
void COptionLists::FillPapers()
{
    const std::pair<Slot, WORD> lists[] = {
        {kPapers768, 768},       {kPapers4, 4},       {kPapers16, 16},    {kSheets16, 0x8010}, {kPapers8, 8},
        {kSheets8, 0x8008},      {kPapers2, 2},       {kPapers1, 1},      {kSheets2, 0x8002},  {kSheets1, 0x8001},
        {kPapers32, 32},         {kSheets32, 0x8020}, {kPapers1024A, 1024}, {kPapers1024B, 1024},
    };
    for (const auto& [slot, selector] : lists)
        FillPaperList(List(slot), selector);
    // A pair list holds a single shown line: the paper in entry 0 and its sheet paper in entry 1,
    // both written by UpdateLayoutPair.
    for (CFormattedChoiceList& pair : pairs_)
        pair.Reallocate(2);
}

// Works in two passes over the media table: the first counts the matches so the two partial lists
// can be sized, the second fills them. Both passes must apply the same tests, or the running
// indexes would no longer fit the sizes. The table is released only after its last read.
void COptionLists::FillMedia()
{
    CCapabilityAccess& caps = *sheet_->GetCapabilities();
    WORD count = 0;
    const MEDIATABLE* table = caps.LoadMediaTable(&count);
    // A zero count keeps both loops away from a null table and leaves the four lists empty.
    if (!table)
        count = 0;
    short plain = 0, flagged = 0;
    for (WORD i = 0; i < count; ++i) {
        const WORD id = caps.MediaTypeNameId(table[i].wMediaId);
        plain += CCapabilityAccess::IsMediaType288(id) ? 1 : 0;
        flagged += CCapabilityAccess::HasMediaBit400(caps.MediaTypeFromNameId(id)) ? 1 : 0;
    }
    List(kMedia).Reallocate(static_cast<short>(count));
    List(kMediaKeyless).Reallocate(static_cast<short>(count));
    List(kMedia288).Reallocate(plain);
    List(kMedia400).Reallocate(flagged);
    short nextPlain = 0, nextFlagged = 0;
    for (WORD i = 0; i < count; ++i) {
        const WORD id = caps.MediaTypeNameId(table[i].wMediaId);
        const auto pair = std::pair<short, short>(static_cast<short>(id), static_cast<short>(id - kMediaValueBase));
        List(kMedia).SetPair(pair.first, pair.second, static_cast<short>(i));
        List(kMediaKeyless).SetPair(pair.first, pair.second, static_cast<short>(i));
        // Each match is stored as string 302 with value 14, whatever its own string id.
        if (CCapabilityAccess::IsMediaType288(id))
            List(kMedia288).SetPair(kPlainMediaShown, kPlainMediaShown - kMediaValueBase, nextPlain++);
        if (CCapabilityAccess::HasMediaBit400(caps.MediaTypeFromNameId(id)))
            List(kMedia400).SetPair(pair.first, pair.second, nextFlagged++);
    }
    caps.FreeMediaTable();
}

void COptionLists::FillBins()
{
    CCapabilityAccess& caps = *sheet_->GetCapabilities();
    PAPERBININFO bins{};
    caps.GetPaperBinInfo(&bins);
    // Bit 23 is dropped from both masks unless the manual feed is installed, in which case kBins
    // keeps it. With mask 0x00800005 and the feed installed, kBins gets three entries (bits 23, 2,
    // 0) and kBinsNoManual two.
    const DWORD withManual = sheet_->IsManualFeedInstalled() ? bins.dwBinMask : bins.dwBinMask & ~kManualFeedBin;
    const DWORD withoutManual = bins.dwBinMask & ~kManualFeedBin;
    for (const auto& [slot, mask] : {std::pair{kBins, withManual}, std::pair{kBinsNoManual, withoutManual}}) {
        CChoiceList& list = List(slot);
        list.Reallocate(static_cast<short>(std::popcount(mask)));
        short index = 0;
        // Bins are listed from the highest bit down, one entry for each set bit, which matches the
        // popcount used for the size.
        for (int bit = 31; bit >= 0; --bit) {
            if ((mask & (1u << bit)) == 0)
                continue;
            const auto id = static_cast<short>(caps.PaperBinNameId(1u << bit));
            list.SetPair(id, static_cast<short>(id - kBinValueBase), index++);
        }
    }
}

// Keeps the rows of kLayoutRows whose flag the model has, in table order. The entry's value here
// is the layout's description string id, not a number derived from the layout id.
void COptionLists::FillLayouts()
{
    const DWORD flags = sheet_->GetUIFlags();
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    // The store is not read; only the error it was constructed with counts, next to the duplex
    // unit and the status port.
    const bool twoSided = sheet_->IsDuplexUnitInstalled() && sheet_->IsStatusPortUsable(flags) && error == PerPrinterOK;
    std::vector<LayoutRow> rows;
    for (const LayoutRow& row : kLayoutRows) {
        if ((flags & row.flagBit) == 0)
            continue;
        // Layouts 3465 and 3466 need two-sided printing. The first row's mask also contains bits
        // 256 and 512, so it has to be exempted by name or 3461 would vanish with them.
        if ((row.flagBit & kBookletRowsBits) != 0 && row.flagBit != 0xFFFFFFFF && !twoSided)
            continue;
        rows.push_back(row);
    }
    CChoiceList& list = List(kLayouts);
    list.Reallocate(static_cast<short>(rows.size()));
    for (short i = 0; i < static_cast<short>(rows.size()); ++i)
        list.SetPair(rows[static_cast<size_t>(i)].layoutId, rows[static_cast<size_t>(i)].descriptionId, i);
}

// Keys that return the same list, such as 9054 and 9562, share its selection as well. The pointers
// lead into this object, so they last only as long as it does.
CChoiceList* COptionLists::GetListForKey(short key, int alternate)
{
    switch (key) {
    case 9052: return &List(kPapers768);
    case 9054:
    case 9562: return &List(kPapers4);
    case 9506: return &List(kPapers16);
    case 9507: return &List(kSheets16);
    case 9489: return &List(kPapers8);
    case 9490: return &List(kSheets8);
    // These two keys change lists with the alternate flag, so a caller has to ask again after the
    // flag changes.
    case 9523: return &List(alternate ? kPapers1 : kPapers2);
    case 9524: return &List(alternate ? kSheets1 : kSheets2);
    case 9542: return &List(kPapers32);
    case 9543: return &List(kSheets32);
    case 9449: return &List(kPapers1024A);
    case 9466: return &List(kPapers1024B);
    case 9055: return &pairs_[0];
    case 9056: return &pairs_[1];
    case 9057: return &pairs_[2];
    case 9058: return &pairs_[3];
    case 9053: return &List(kMedia);
    case 9059:
    case 9563: return &List(kMedia288);
    case 9060: return &List(kMedia400);
    case 9051: return &List(kBins);
    case 9061: return &List(kBinsNoManual);
    case 9403: return &List(kLayouts);
    case 9404: return &List(kLayouts9404);
    case 9405: return &List(kLayouts9405);
    case 9214:
    case 9239:
    case 9246: return &List(kFixed9214);
    case 9215: return &List(kFixed9215);
    case 9218: return &List(kFixed9218);
    case 9217: return &List(kFixed9217);
    case 9216: return &List(kFixed9216);
    case 9252: return &List(kFixed9252);
    case 9253: return &List(kFixed9253);
    case 9255: return &List(kFixed9255);
    case 9221:
    case 9251: return &watermarks_;
    default: return nullptr;
    }
}

CNameList* COptionLists::GetNameListForKey(short key)
{
    switch (key) {
    case 9200: return &quickSetNames_;
    case 9254: return &faceNames_;
    case 11102: return &names11102_;
    default: return nullptr;
    }
}

// Answers -1 when the id is not in the list. Id 0 counts as no entry, which is why a fallback of 0
// in SelectStringId goes straight to the list's default.
short COptionLists::IndexOf(CChoiceList& list, WORD stringId)
{
    short value = 0, index = -1;
    return stringId != 0 && list.FindStringId(static_cast<short>(stringId), &value, &index) ? index : -1;
}

// The entry of the string id, else the model's default paper, else the list's default.
void COptionLists::SelectStringId(CChoiceList& list, WORD stringId, WORD fallback)
{
    short index = IndexOf(list, stringId);
    if (index < 0)
        index = IndexOf(list, fallback);
    if (index < 0 || index >= list.GetCount())
        index = list.GetDefaultIndex();
    list.SetCurSel(index);
}

// Turns the record's numbers into string ids, selects those in the lists, then sets the default
// rows. Does nothing without a record or before Load.
void COptionLists::SelectFromSettings(const SHEETSETTINGS* image)
{
    if (!image || !sheet_)
        return;
    CCapabilityAccess& caps = *sheet_->GetCapabilities();
    const WORD paper = caps.DevmodePaperNameId(static_cast<WORD>(image->dmPaperSize));
    const WORD media = caps.MediaTypeNameId(image->priv.pdmMediaType);
    const WORD source = caps.DevmodeBinNameId(static_cast<DWORD>(image->dmDefaultSource));
    const WORD layout = CCapabilityAccess::GetLayoutNameId(image->priv.pdmLayout, (image->priv.pdmFlags & 4) != 0,
                                                           image->priv.pdmDuplex != 1);
    const WORD sheet = caps.DevmodePaperNameId(image->priv.pdmTargetPaper);
    const WORD defaultPaper = caps.DefaultPaperNameId();
    // The record's paper is selected in all of these lists, not just the one its layout uses, so
    // another layout starts from the same paper where its list has it.
    for (Slot slot : {kPapers768, kPapers4, kPapers16, kPapers8, kPapers2, kPapers1, kPapers32, kPapers1024A,
                      kPapers1024B})
        SelectStringId(List(slot), paper, defaultPaper);
    // The target paper applies to this list only when the record's layout is 3464, and to the next
    // only for 3463; otherwise the sheet selection follows the paper.
    SelectStringId(List(kSheets8), layout == 3464 ? sheet : paper, defaultPaper);
    SelectStringId(List(kSheets16), layout == 3463 ? sheet : paper, defaultPaper);
    SelectStringId(List(kSheets2), sheet, defaultPaper);
    SelectStringId(List(kSheets32), sheet, defaultPaper);
    for (Slot slot : {kMedia, kMediaKeyless, kMedia400})
        SelectStringId(List(slot), media, 0);
    SelectStringId(List(kMedia288), media == kPlainMedia ? kPlainMediaShown : media, 0);
    SelectStringId(List(kBins), source, 0);
    SelectStringId(List(kBinsNoManual), source, 0);
    SelectStringId(List(kLayouts), layout, 0);
    // Here the row is copied, not looked up, so the paper lists must already have their
    // selections.
    List(kSheets1).SetCurSel(List(kPapers1).GetCurSel());
    List(kSheets32).SetCurSel(List(kPapers32).GetCurSel());
    // IndexOf gives -1 for a default paper the list lacks; the maximum turns that into row 0.
    const short bookletDefault = std::max<short>(IndexOf(List(kPapers32), defaultPaper), 0);
    List(kPapers32).SetDefaultIndex(bookletDefault);
    List(kSheets32).SetDefaultIndex(bookletDefault);
    List(kPapers2).SetDefaultIndex(std::max<short>(IndexOf(List(kPapers2), defaultPaper), 0));
    short stringId = 0, value = 0;
    // The default for kSheets2 is found in three steps: the default paper's row in kPapers1, the
    // sheet paper in that row of kSheets1, then that sheet's position in kSheets2. If the default
    // paper is in row 3, the string id in row 3 of kSheets1 is the one searched for.
    List(kSheets1).GetPair(&stringId, &value, std::max<short>(IndexOf(List(kPapers1), defaultPaper), 0));
    List(kSheets2).SetDefaultIndex(std::max<short>(IndexOf(List(kSheets2), static_cast<WORD>(stringId)), 0));
}

// Matches by string id because the same paper can sit at different rows in the two lists. If the
// target lacks it, the target returns to its default; a null list on either side changes nothing.
void COptionLists::CopySelection(CChoiceList* from, CChoiceList* to)
{
    if (!from || !to)
        return;
    const short index = IndexOf(*to, CurrentStringId(*from));
    if (index >= 0)
        to->SetCurSel(index);
    else
        to->ResetToDefault();
}

void COptionLists::SwitchAlternate(int alternate)
{
    // Going to the alternate lists, the paper is carried over first and the sheet then takes the
    // same row. Going back, paper and sheet are each matched by string id.
    if (alternate) {
        CopySelection(&List(kPapers2), &List(kPapers1));
        List(kSheets1).SetCurSel(List(kPapers1).GetCurSel());
    } else {
        CopySelection(&List(kPapers1), &List(kPapers2));
        CopySelection(&List(kSheets1), &List(kSheets2));
    }
}

int COptionLists::CompareFitPapers(int alternate)
{
    CCapabilityAccess& caps = *sheet_->GetCapabilities();
    const SHEETSETTINGS& s = *sheet_->GetSettings();
    WORD paperWidth = 0, paperHeight = 0, sheetWidth = 0, sheetHeight = 0;
    caps.GetPaperExtent(&paperWidth, &paperHeight, CurrentStringId(List(alternate ? kPapers1 : kPapers2)),
                        s.priv.pdmCustomWidth, s.priv.pdmCustomHeight);
    caps.GetPaperExtent(&sheetWidth, &sheetHeight, CurrentStringId(List(alternate ? kSheets1 : kSheets2)),
                        s.priv.pdmCustomWidth, s.priv.pdmCustomHeight);
    // Sizes are compared as they stand, without turning the sheet. A 210 x 297 paper on a 297 x
    // 420 sheet gives 1, while a 297 x 420 paper on a 420 x 297 sheet gives 2 because the height
    // falls short.
    if (paperWidth == sheetWidth && paperHeight == sheetHeight)
        return 0;
    return sheetWidth >= paperWidth && sheetHeight >= paperHeight ? 1 : 2;
}

// Copies the selected paper and sheet of a layout into the two entries that form its shown line.
// Layouts other than 3462, 3463 and 3465 use the pair and lists of 3464.
void COptionLists::UpdateLayoutPair(WORD layoutId, int alternate)
{
    CChoiceList* pair = &pairs_[1];
    CChoiceList* paper = &List(kPapers8);
    CChoiceList* sheet = &List(kSheets8);
    if (layoutId == 3462) {
        pair = &pairs_[2];
        paper = &List(alternate ? kPapers1 : kPapers2);
        sheet = &List(alternate ? kSheets1 : kSheets2);
    } else if (layoutId == 3465) {
        pair = &pairs_[3];
        paper = &List(kPapers32);
        sheet = &List(kSheets32);
    } else if (layoutId == 3463) {
        pair = &pairs_[0];
        paper = &List(kPapers16);
        sheet = &List(kSheets16);
    }
    short stringId = 0, value = 0;
    paper->GetPair(&stringId, &value, paper->GetCurSel());
    pair->SetPair(stringId, value, 0);
    // Cleared so that the paper's id cannot end up in the sheet entry if GetPair sets nothing.
    stringId = value = 0;
    sheet->GetPair(&stringId, &value, sheet->GetCurSel());
    pair->SetPair(stringId, value, 1);
}

bool COptionLists::HasSheetPairs()
{
    for (short i = 0; i < List(kPapers1).GetCount(); ++i) {
        // Reset for every row, so a row that GetPair does not fill counts as having no paper.
        short paper = 0, sheet = 0, value = 0;
        List(kPapers1).GetPair(&paper, &value, i);
        List(kSheets1).GetPair(&sheet, &value, i);
        if (paper != 0 && sheet != 0)
            return true;
    }
    return false;
}

// Gives 0 if GetPair sets nothing for the current selection, and IndexOf treats 0 as not found.
WORD COptionLists::CurrentStringId(CChoiceList& list)
{
    short stringId = 0, value = 0;
    list.GetPair(&stringId, &value, list.GetCurSel());
    return static_cast<WORD>(stringId);
}

// Only 3462 depends on the alternate flag. An id outside 3461 to 3468 gives null, which
// GetLayoutPaper answers with 0.
CChoiceList* COptionLists::PaperListOfLayout(WORD layoutId, int alternate)
{
    switch (layoutId) {
    case 3461: return &List(kPapers768);
    case 3462: return &List(alternate ? kPapers1 : kPapers2);
    case 3465: return &List(kPapers32);
    case 3464: return &List(kPapers8);
    case 3463: return &List(kPapers16);
    case 3466: return &List(kPapers1024B);
    case kLayoutBannerPaper: return &List(kPapers4);
    case 3467: return &List(kPapers1024A);
    default: return nullptr;
    }
}

WORD COptionLists::GetLayoutPaper(WORD layoutId, int alternate)
{
    CChoiceList* list = PaperListOfLayout(layoutId, alternate);
    return list ? sheet_->GetCapabilities()->DevmodePaperFromNameId(CurrentStringId(*list)) : 0;
}

// The layout code is a paper selector, not a flag bit of kLayoutRows: 16 means the lists of layout
// 3463 here, while row bit 16 belongs to 3462. Other codes use the fitted-page sheet list chosen
// by the alternate flag.
WORD COptionLists::GetTargetPaper(int alternate, WORD layoutCode)
{
    // False only for a sheet that is of class (1, 0) and not of class (0, 0). When true, codes 8
    // and 16 read the paper list, so the target is the paper itself.
    const bool own = !(sheet_->IsClass(1, 0) && !sheet_->IsClass(0, 0));
    Slot slot = alternate ? kSheets1 : kSheets2;
    if (layoutCode == 32)
        slot = kSheets32;
    else if (layoutCode == 8)
        slot = own ? kPapers8 : kSheets8;
    else if (layoutCode == 16)
        slot = own ? kPapers16 : kSheets16;
    return sheet_->GetCapabilities()->DevmodePaperFromNameId(CurrentStringId(List(slot)));
}

// Gives the same paper as GetTargetPaper with code 32, whichever alternate is in force.
WORD COptionLists::GetBookletTargetPaper()
{
    return sheet_->GetCapabilities()->DevmodePaperFromNameId(CurrentStringId(List(kSheets32)));
}

// Reads the media list belonging to the layout; ids outside 3461 to 3468 give 0. For 3468 the list
// supplies string id 302, so that is what the conversion receives, not 288.
WORD COptionLists::GetMediaForLayout(WORD layoutId)
{
    if (layoutId < 3461 || layoutId > 3468)
        return 0;
    Slot slot = kMedia;
    if (layoutId == 3465 || layoutId == 3466)
        slot = kMedia400;
    else if (layoutId == kLayoutBannerPaper)
        slot = kMedia288;
    return sheet_->GetCapabilities()->MediaTypeFromNameId(CurrentStringId(List(slot)));
}

WORD COptionLists::GetBinForLayout(WORD layoutId)
{
    // Layout 3468 reads the list without the manual feed, so that bin cannot be its answer.
    CChoiceList& list = List(layoutId == kLayoutBannerPaper ? kBinsNoManual : kBins);
    return sheet_->GetCapabilities()->DevmodeBinFromNameId(CurrentStringId(list));
}

// Without the lists the bits are those of layout 3461. With them, current media string 293 takes
// the layout from the list of key 9404 instead of 9403.
WORD COptionLists::GetCurrentLayoutBits(int useLists, int flag)
{
    WORD layoutId = 3461;
    if (useLists)
        layoutId = CurrentStringId(List(CurrentStringId(List(kMedia)) == 293 ? kLayouts9404 : kLayouts));
    return CCapabilityAccess::GetLayoutBits(layoutId, flag != 0);
}
