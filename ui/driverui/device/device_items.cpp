// The option items of the device settings page: a tray-to-form group, the installable
// options and the second tray, as the model's device-setting flags ask.
#include "inc/monitor.h"
#include "inc/vp_cap.h"
#include "ui/driverui/device/device_settings.h"

namespace {

// Bits 31 and 23 of the bin mask, cleared before trays are made from it.
constexpr DWORD kBinsNeverShown = 0x80000000 | 0x00800000;
constexpr WORD kModelPapers = 768;
constexpr WORD kToStringId = 7;

// Help indexes and icons of the headers and entries.
constexpr DWORD kTrayHelp = 1001;
constexpr DWORD kOptionsHelp = 1003;
constexpr DWORD kSecondTrayHelp = 1011;
constexpr WORD kTrayHeaderText = 64798;
constexpr WORD kInstalledText = 64731;
constexpr WORD kNotInstalledText = 64730;
constexpr ULONG_PTR kTrayHeaderIcon = 64076;
constexpr ULONG_PTR kOptionsHeaderIcon = 64079;
constexpr ULONG_PTR kSecondTrayIcon = 64078;
constexpr ULONG_PTR kNotAvailableIcon = 64001;
constexpr ULONG_PTR kFormIcon = 64054;
constexpr ULONG_PTR kInstalledIcon = 64008;
constexpr ULONG_PTR kNotInstalledIcon = 64007;
constexpr int kOptionsHeaderText = 1;  // string 2113
constexpr int kSecondTrayHeaderText = 8; // string 2120
constexpr int kSecondTrayInstalledText = 9;

// Carries a resource id in the pointer itself, as MAKEINTRESOURCE does; it must not be
// dereferenced as text.
LPWSTR StringId(WORD id) { return reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(id)); }

OPTPARAM Param(LPWSTR text, ULONG_PTR icon) { return {sizeof(OPTPARAM), 0, 0, text, icon, 0, {}}; }

OPTTYPE Type(BYTE type, WORD count, OPTPARAM* params) { return {sizeof(OPTTYPE), type, 0, count, 0, params, 0, {}, {}}; }

// A header carries its icon in Sel.
OPTITEM& Add(DEVSETTINGSBLOCK& block, BYTE level, LPWSTR name, DWORD help, BYTE itemId, OPTTYPE* type, LONG sel)
{
    OPTITEM& item = block.items[block.wItemCount++];
    // Cleared first, because a rebuild starts again at index 0 and finds the values of the earlier
    // build.
    item = {};
    item.cbSize = sizeof(OPTITEM);
    item.Level = level;
    item.pName = name;
    item.HelpIndex = help;
    item.DMPubID = itemId;
    item.pOptType = type;
    item.Sel = sel;
    return item;
}

// Items keep pointers into szTexts, so the strings are loaded into the block and not into
// temporaries.
void LoadTexts(DEVSETTINGSBLOCK& block)
{
    for (int i = 0; i < kPageTextCount; ++i)
        Monitor::MonLoadString(PageTextId(i), block.szTexts[i], kPageTextChars);
}

void LoadTray(DEVSETTINGSBLOCK& block, DWORD bin)
{
    DEVTRAY& tray = block.trays[block.wTrayCount];
    DWORD stringId = 0;
    block.pCaps->ConvertPaperBins(kToStringId, bin, &stringId);
    tray.wStringId = static_cast<WORD>(stringId);
    Monitor::MonLoadString(tray.wStringId, tray.szName, kTrayNameChars);
    PAPERLIST list{};
    list.wSelector = kModelPapers;
    // A failed query counts as no papers; the tray is still added, with no forms.
    if (block.pCaps->GetPaperList(&list) < 0)
        list.wCount = 0;
    // Bounded by the reported count, the size of the id list and the room for forms.
    for (WORD i = 0; i < list.wCount && i < kPaperListMaxIds && tray.wFormCount < kMaxTrayForms; ++i) {
        WORD formId = 0;
        // Papers without a string id are skipped before the count grows, so the form arrays have
        // no gaps.
        if (block.pCaps->ConvertPaperSizes(kToStringId, LOWORD(list.dwPaperIds[i]), &formId) != 0)
            continue;
        tray.wFormIds[tray.wFormCount] = formId;
        Monitor::MonLoadString(formId, tray.szForms[tray.wFormCount], kTrayNameChars);
        ++tray.wFormCount;
    }
    ++block.wTrayCount;
}

// When the bins cannot be read, no header is added either. When they can but the mask leaves none,
// the header stands alone.
void BuildTrayGroup(DEVSETTINGSBLOCK& block)
{
    PAPERBININFO bins{};
    if (block.pCaps->GetPaperBinInfo(&bins) < 0)
        return;
    const DWORD mask = bins.dwBinMask & ~kBinsNeverShown;
    // Higher bits come first: mask 5 makes bit 2 tray 0 and bit 0 tray 1.
    for (int bit = 31; bit >= 0 && block.wTrayCount < kMaxTrays; --bit)
        if (mask & (1u << bit))
            LoadTray(block, 1u << bit);
    Add(block, 0, StringId(kTrayHeaderText), kTrayHelp, 0, nullptr, static_cast<LONG>(kTrayHeaderIcon));
    for (WORD t = 0; t < block.wTrayCount; ++t) {
        DEVTRAY& tray = block.trays[t];
        OPTPARAM* params = block.trayParams[t];
        // Entry 0 is the "not available" choice, so form f sits at entry f + 1 and two forms make
        // three entries. The item below starts with entry 0 selected.
        params[0] = Param(block.szTexts[kTextNotAvailable], kNotAvailableIcon);
        for (WORD f = 0; f < tray.wFormCount; ++f)
            params[1 + f] = Param(tray.szForms[f], kFormIcon);
        block.trayTypes[t] = Type(TVOT_COMBOBOX, static_cast<WORD>(1 + tray.wFormCount), params);
        // The item id is the tray index plus kFirstTrayItem, so each tray row has its own.
        Add(block, 1, tray.szName, kTrayHelp, static_cast<BYTE>(kFirstTrayItem + t), &block.trayTypes[t], 0);
    }
}

// Selection 0 is "installed" and 1 "not installed", following the order of the two parameters. A
// set default bit therefore gives 0, and ReadOptItems relies on the same order.
LONG DefaultSelection(const DEVSETTINGSBLOCK& block, DeviceOption option)
{
    return (block.dwFlags & kDeviceOptions[option].defaultBit) ? 0 : 1;
}

void BuildOptionGroup(DEVSETTINGSBLOCK& block)
{
    block.optionParams[0] = Param(StringId(kInstalledText), kInstalledIcon);
    block.optionParams[1] = Param(StringId(kNotInstalledText), kNotInstalledIcon);
    // One type serves all rows of this group; only the selection is kept per item.
    block.optionType = Type(TVOT_2STATES, 2, block.optionParams);
    Add(block, 0, block.szTexts[kOptionsHeaderText], kOptionsHelp, 0, nullptr, static_cast<LONG>(kOptionsHeaderIcon));
    // This is the order on the page, not that of the table. The second tray is left out because it
    // has its own group.
    for (DeviceOption option : {kDuplexBooklet, kKVBramlet, kSoftwareUpgrade, kManualFeed}) {
        const DeviceOptionEntry& entry = kDeviceOptions[option];
        if (block.dwFlags & entry.presentBit)
            Add(block, 1, block.szTexts[entry.nameText], entry.helpIndex,
                entry.itemId, &block.optionType, DefaultSelection(block, option));
    }
}

void BuildSecondTrayGroup(DEVSETTINGSBLOCK& block)
{
    block.secondTrayParams[0] = Param(block.szTexts[kSecondTrayInstalledText], kSecondTrayIcon);
    // The text for "not installed" directly follows the one for "installed" in szTexts.
    block.secondTrayParams[1] = Param(block.szTexts[kSecondTrayInstalledText + 1], kSecondTrayIcon);
    block.secondTrayType = Type(TVOT_2STATES, 2, block.secondTrayParams);
    Add(block, 0, block.szTexts[kSecondTrayHeaderText], kSecondTrayHelp, 0, nullptr, static_cast<LONG>(kSecondTrayIcon));
    const DeviceOptionEntry& entry = kDeviceOptions[kInstallableTray2];
    Add(block, 1, block.szTexts[kTextSecondTrayName], entry.helpIndex, entry.itemId, &block.secondTrayType,
        DefaultSelection(block, kInstallableTray2));
}

} // namespace

// Indexed by DeviceOption, so the rows must keep the order of that enumeration. In each row the
// second flag is the first shifted right by 16 bits, as 0x40000000 and 0x4000.
const DeviceOptionEntry kDeviceOptions[kOptionCount] = {
    {u"DuplexBooklet", 0x40000000, 0x4000, 120, 2, 1003},
    {u"InstallableTray2", 0x08000000, 0x0800, 180, kTextSecondTrayName, 1011},
    {u"KVBramlet", 0x20000000, 0x2000, 121, 3, 1005},
    {u"SoftwareUpgrade", 0x10000000, 0x1000, 122, 4, 1006},
    {u"ManualFeed", 0x04000000, 0x0400, 123, 11, 1003},
};

// The texts have consecutive string ids from 2112, so text 8 is 2120; the second tray's name is
// the exception.
WORD PageTextId(int text) { return text == kTextSecondTrayName ? 358 : static_cast<WORD>(2112 + text); }

// Needs dwFlags and pCaps set beforehand and rebuilds the items from nothing. Item names, types
// and parameters point into the block's own arrays, so the block must stay in place while the
// items are in use.
void BuildDeviceOptItems(DEVSETTINGSBLOCK* block)
{
    LoadTexts(*block);
    block->wItemCount = 0;
    block->wTrayCount = 0;
    if (block->dwFlags & kTrayGroupShown)
        BuildTrayGroup(*block);
    // The presence bits of the options in BuildOptionGroup. The second tray's 0x08000000 is
    // absent, so that a model with only that tray gets no empty options header. An option added to
    // that group needs its bit here too.
    const DWORD optionBits = 0x40000000 | 0x20000000 | 0x10000000 | 0x04000000;
    if (block->dwFlags & optionBits)
        BuildOptionGroup(*block);
    if (block->dwFlags & kDeviceOptions[kInstallableTray2].presentBit)
        BuildSecondTrayGroup(*block);
}

// Returns the first match, or null for a null array or an id that is absent. Headers carry id 0,
// which no option uses.
OPTITEM* FindOptItem(OPTITEM* items, WORD count, BYTE itemId)
{
    for (WORD i = 0; items && i < count; ++i)
        if (items[i].DMPubID == itemId)
            return &items[i];
    return nullptr;
}

// Turns selections back into flags, 1 for installed. An option with no item on the page keeps the
// value it had in the block, and tray rows are not read here.
void ReadOptItems(DEVSETTINGSBLOCK* block, OPTITEM* items, WORD count)
{
    for (int option = 0; option < kOptionCount; ++option)
        if (const OPTITEM* item = FindOptItem(items, count, kDeviceOptions[option].itemId))
            block->options[option] = static_cast<BYTE>(item->Sel == 0 ? 1 : 0);
}
