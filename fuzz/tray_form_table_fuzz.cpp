// A printer's stored "TrayFormTable" (any bytes) applied to the device settings page's items,
// and the table and ready media rebuilt from them: every read and write stays in its buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "ui/driverui/device/device_settings.h"

namespace {

// Three trays offering "Letter" and "A4", and the duplex option.
std::unique_ptr<DEVSETTINGSBLOCK> MakeBlock()
{
    auto block = std::make_unique<DEVSETTINGSBLOCK>();
    std::memcpy(block->szTexts[kTextNotAvailable], u"Not Available", sizeof u"Not Available");
    const char16_t* names[] = {u"Upper Tray", u"Lower Tray", u"Rear Feed"};
    for (WORD t = 0; t < 3; ++t) {
        DEVTRAY& tray = block->trays[t];
        std::memcpy(tray.szName, names[t], (std::char_traits<char16_t>::length(names[t]) + 1) * 2);
        tray.wFormCount = 2;
        std::memcpy(tray.szForms[0], u"Letter", sizeof u"Letter");
        std::memcpy(tray.szForms[1], u"A4", sizeof u"A4");
        block->trayParams[t][0] = {sizeof(OPTPARAM), 0, 0, block->szTexts[kTextNotAvailable], 0, 0, {}};
        for (int f = 0; f < 2; ++f)
            block->trayParams[t][1 + f] = {sizeof(OPTPARAM), 0, 0, tray.szForms[f], 0, 0, {}};
        block->trayTypes[t] = {sizeof(OPTTYPE), TVOT_COMBOBOX, 0, 3, 0, block->trayParams[t], 0, {}, {}};
        OPTITEM& item = block->items[block->wItemCount++];
        item.cbSize = sizeof(OPTITEM);
        item.pName = tray.szName;
        item.pOptType = &block->trayTypes[t];
        item.DMPubID = static_cast<BYTE>(kFirstTrayItem + t);
    }
    block->wTrayCount = 3;
    block->dwFlags = kDeviceOptions[kDuplexBooklet].presentBit;
    OPTITEM& duplex = block->items[block->wItemCount++];
    duplex.cbSize = sizeof(OPTITEM);
    duplex.DMPubID = kDeviceOptions[kDuplexBooklet].itemId;
    return block;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto block = MakeBlock();
    COMPROPSHEETUI sheet{};
    sheet.pOptItem = block->items;
    sheet.cOptItem = block->wItemCount;
    // The table as GetPrinterDataW hands it over: at most 512 bytes, terminated or not.
    const DWORD bytes = static_cast<DWORD>(std::min<size_t>(size, kMultiStringBytes)) & ~DWORD{1};
    auto table = std::make_unique<WCHAR[]>(bytes / sizeof(WCHAR) + 1);
    std::memcpy(table.get(), data, bytes);
    ApplyTrayFormTable(&sheet, block.get(), table.get(), bytes);
    WriteTrayFormTable(block.get(), block->items, block->wItemCount);
    if (block->cbTrayFormTable > kMultiStringBytes || block->cbReadyMedia > kMultiStringBytes)
        __builtin_trap();
    return 0;
}
