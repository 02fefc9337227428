// "TrayFormTable": one "tray:form" string per tray in a multi-string of at most 512 bytes,
// read into the items when the page opens and rebuilt from them as they change, with the
// list of ready media (the distinct forms in the trays) beside it.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/spool/winspool.h"
#include "platform/store/registry.h"
#include "platform/win/wide_string.h"
#include "ui/driverui/device/device_settings.h"

namespace {

// Moves tray forms and option states between printer data and the page's items. LoadTrayFormTable
// reads the stored table, or builds and stores one from the default selections, then reads the
// option values and applies both to the items. WriteTrayFormTable goes the other way and fills the
// table and the ready media in the block. Both keep to buffers of 512 bytes, and trays are looked
// up by item id, so their place on the page does not matter.
constexpr char16_t kTableName[] = u"TrayFormTable";
constexpr DWORD kMultiStringChars = kMultiStringBytes / sizeof(WCHAR);

// A multi-string being built within its buffer; a string that does not fit, with room left
// for the final extra zero, is left out.
class MultiString {
public:
    // The buffer is borrowed and must have room for kMultiStringChars characters. What it held
    // before is dropped.
    explicit MultiString(WCHAR* buffer) : buffer_(buffer) { buffer_[0] = 0; }

    void Append(std::u16string_view text)
    {
        // The 2 stands for the string's own zero and the final one. With 250 of the 256 characters
        // used, a string of 4 fits and one of 5 is left out, though a shorter one may still
        // follow.
        if (used_ + text.size() + 2 > kMultiStringChars)
            return;
        std::copy(text.begin(), text.end(), buffer_ + used_);
        used_ += static_cast<DWORD>(text.size());
        buffer_[used_++] = 0;
        // The final zero is not counted in used_, so the next string overwrites it.
        buffer_[used_] = 0;
    }

    // Compares whole strings, ignoring case, by stepping from each zero to the next string.
    bool Holds(std::u16string_view text) const
    {
        for (DWORD start = 0; start < used_;) {
            const std::u16string_view entry(buffer_ + start);
            if (qx::EqualsNoCase(entry, text))
                return true;
            start += static_cast<DWORD>(entry.size()) + 1;
        }
        return false;
    }

    bool Empty() const { return used_ == 0; }
    // With the final extra zero.
    DWORD Bytes() const { return (used_ + 1) * sizeof(WCHAR); }

private:
    WCHAR* buffer_;
    // Characters written, including the zero of each string but not the final one.
    DWORD used_ = 0;
};

// Gives the text of the selected entry, or an empty view when there is no type, the selection is
// out of range or the entry has no text. The view points into the entry's own text and is valid
// only as long as that.
std::u16string_view EntryText(const OPTITEM& item)
{
    const OPTTYPE* type = item.pOptType;
    if (!type || item.Sel < 0 || item.Sel >= type->Count || !type->pOptParam[item.Sel].pData)
        return {};
    return type->pOptParam[item.Sel].pData;
}

// Reads into a local buffer, so a rejected value leaves the block as it was.
bool ReadStoredTable(DEVSETTINGSBLOCK& block)
{
    WCHAR table[kMultiStringChars] = {};
    DWORD type = 0;
    DWORD bytes = 0;
    const DWORD status = GetPrinterDataW(block.hPrinter, kTableName, &type, reinterpret_cast<BYTE*>(table),
                                         kMultiStringBytes, &bytes);
    // Two characters are the least a multi-string can have, and a first character of zero means
    // that it lists nothing. Either case makes the caller build a new table.
    if (status != ERROR_SUCCESS || type != REG_MULTI_SZ || bytes > kMultiStringBytes || bytes < 2 * sizeof(WCHAR) ||
        table[0] == 0)
        return false;
    std::memcpy(block.szTrayFormTable, table, bytes);
    block.cbTrayFormTable = bytes;
    return true;
}

// An option without a readable value gets the model's default, which is stored at once. If that
// write is refused, the block still holds the default for the page to show.
void ReadOptionValues(DEVSETTINGSBLOCK& block)
{
    for (int option = 0; option < kOptionCount; ++option) {
        const DeviceOptionEntry& entry = kDeviceOptions[option];
        if (!(block.dwFlags & entry.presentBit))
            continue;
        if (ReadOptionValue(block.hPrinter, entry.valueName, &block.options[option]))
            continue;
        block.options[option] = (block.dwFlags & entry.defaultBit) ? 1 : 0;
        WCHAR text[5];
        OptionValueText(block.options[option], text);
        SetPrinterDataW(block.hPrinter, entry.valueName, REG_SZ, reinterpret_cast<const BYTE*>(text), kOptionValueBytes);
    }
}

} // namespace

void OptionValueText(BYTE installed, WCHAR (&text)[5])
{
    // Copies the four digits and the zero, which together are the 10 bytes of kOptionValueBytes.
    std::copy_n(u"0000", 5, text);
    text[1] = installed ? u'1' : u'0';
}

// Only the second character counts: "0100" gives 1, while "0000" or a value shorter than two
// characters gives 0. When the read fails, installed is left untouched.
bool ReadOptionValue(HANDLE printer, const char16_t* valueName, BYTE* installed)
{
    WCHAR value[kOptionValueBytes / sizeof(WCHAR)] = {};
    DWORD type = 0;
    DWORD bytes = 0;
    if (GetPrinterDataW(printer, valueName, &type, reinterpret_cast<BYTE*>(value), kOptionValueBytes, &bytes) !=
        ERROR_SUCCESS)
        return false;
    *installed = bytes >= 2 * sizeof(WCHAR) && value[1] == u'1' ? 1 : 0;
    return true;
}

// Rebuilds both lists from scratch, so calling it again with the same items gives the same result.
void WriteTrayFormTable(DEVSETTINGSBLOCK* block, OPTITEM* items, WORD count)
{
    MultiString table(block->szTrayFormTable);
    MultiString media(block->szReadyMedia);
    for (WORD t = 0; t < block->wTrayCount; ++t) {
        const OPTITEM* item = FindOptItem(items, count, static_cast<BYTE>(kFirstTrayItem + t));
        if (!item)
            continue;
        const std::u16string_view form = EntryText(*item);
        // A tray without a selected text still gets an entry, with nothing after the colon.
        table.Append(std::u16string(block->trays[t].szName) + u":" + std::u16string(form));
        // The ready media leave out "Not Available" and forms already listed: Letter, A4, Letter
        // gives Letter, A4.
        if (!form.empty() && !qx::EqualsNoCase(form, block->szTexts[kTextNotAvailable]) && !media.Holds(form))
            media.Append(form);
    }
    block->cbTrayFormTable = table.Bytes();
    // With no form in the trays the list is a single blank, 6 bytes with its zeros, and not an
    // empty multi-string.
    if (media.Empty())
        media.Append(u" ");
    block->cbReadyMedia = media.Bytes();
}

void ApplyTrayFormTable(COMPROPSHEETUI* sheet, DEVSETTINGSBLOCK* block, const WCHAR* table, DWORD bytes)
{
    // Caps the length at 512 bytes whatever the caller passes; an odd last byte is dropped by the
    // division.
    const std::u16string_view text(table, std::min(bytes, kMultiStringBytes) / sizeof(WCHAR));
    for (size_t start = 0; start < text.size();) {
        // Without a further zero the search gives npos, and the minimum makes the entry end with
        // the text.
        const size_t end = std::min(text.find(u'\0', start), text.size());
        // An empty string is the end of a multi-string, so anything behind it is ignored.
        if (end == start)
            break;
        const std::u16string_view entry = text.substr(start, end - start);
        start = end + 1;
        // The first colon divides the entry: in "Upper Tray:A4" it is at 10, and the form starts
        // at 11.
        const size_t colon = entry.find(u':');
        if (colon == std::u16string_view::npos)
            continue;
        for (WORD t = 0; t < block->wTrayCount; ++t) {
            OPTITEM* item = FindOptItem(sheet->pOptItem, sheet->cOptItem, static_cast<BYTE>(kFirstTrayItem + t));
            if (!item || !qx::EqualsNoCase(item->pName, entry.substr(0, colon)))
                continue;
            // A form that the tray does not offer leaves its selection as it was.
            for (WORD e = 0; e < item->pOptType->Count; ++e) {
                if (qx::EqualsNoCase(item->pOptType->pOptParam[e].pData, entry.substr(colon + 1))) {
                    item->Sel = e;
                    break;
                }
            }
            break;
        }
    }
    // Options come from the block and not from the table, so they must have been read before this
    // call. Installed is selection 0.
    for (int option = 0; option < kOptionCount; ++option)
        if (OPTITEM* item = FindOptItem(sheet->pOptItem, sheet->cOptItem, kDeviceOptions[option].itemId))
            item->Sel = block->options[option] ? 0 : 1;
}

void LoadTrayFormTable(COMPROPSHEETUI* sheet, DEVSETTINGSBLOCK* block)
{
    // A missing or unusable table is replaced by one made from the selections the items were built
    // with.
    if (!ReadStoredTable(*block)) {
        WriteTrayFormTable(block, block->items, block->wItemCount);
        SetPrinterDataW(block->hPrinter, kTableName, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(block->szTrayFormTable),
                        block->cbTrayFormTable);
    }
    // Fills the option bytes from the items first; the stored values then replace those of the
    // options the model has.
    ReadOptItems(block, block->items, block->wItemCount);
    ReadOptionValues(*block);
    // The page may change the settings only where they can be stored.
    if (SetPrinterDataW(block->hPrinter, kTableName, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(block->szTrayFormTable),
                        block->cbTrayFormTable) == ERROR_SUCCESS)
        sheet->Flags |= CPSUIF_UPDATE_PERMISSION;
    // Comes last because it needs both the table and the option values in the block.
    ApplyTrayFormTable(sheet, block, block->szTrayFormTable, block->cbTrayFormTable);
}
