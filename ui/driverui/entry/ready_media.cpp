/*
 * Turns the tray table kept in a printer's data into the list of distinct forms in its trays. The
 * table is read once into a fixed buffer and split into strings, and the text after the first
 * colon of each is taken as the form. Strings without a colon, the loaded no-form text and names
 * already collected are passed over, all compared without regard to case. Names keep the order in
 * which they are first met, so a count made without a buffer matches a later fill as long as the
 * table has not changed.
 */
#include "ui/driverui/entry/ready_media.h"

#include <algorithm>
#include <string>
#include <vector>

#include "inc/monitor.h"
#include "platform/store/registry.h"
#include "platform/spool/winspool.h"
#include "platform/win/wide_string.h"

namespace {

constexpr DWORD kMaxTableBytes = 1024;
constexpr WORD kNoFormText = 2112;

// The strings of the stored multi-string, read within its bytes whatever its terminators.
std::vector<std::u16string> TrayEntries(HANDLE printer)
{
    WCHAR table[kMaxTableBytes / sizeof(WCHAR)] = {};
    DWORD type = 0;
    DWORD bytes = 0;
    const DWORD status = GetPrinterDataW(printer, u"TrayFormTable", &type, reinterpret_cast<BYTE*>(table),
                                         kMaxTableBytes, &bytes);
    if (status != ERROR_SUCCESS || type != REG_MULTI_SZ || bytes > kMaxTableBytes)
        return {};
    std::vector<std::u16string> entries;
    const std::u16string_view text(table, bytes / sizeof(WCHAR));
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find(u'\0', start), text.size());
        // An empty string is the end mark of a multi-string, so whatever follows it is ignored.
        if (end == start)
            break;
        entries.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

} // namespace

DWORD ReadyMedia(HANDLE printer, WCHAR* output)
{
    WCHAR noForm[kReadyMediaNameChars] = {};
    Monitor::MonLoadString(kNoFormText, noForm, static_cast<SHORT>(kReadyMediaNameChars));
    std::vector<std::u16string> forms;
    for (const std::u16string& entry : TrayEntries(printer)) {
        const size_t colon = entry.find(u':');
        if (colon == std::u16string::npos)
            continue;
        const std::u16string_view form = std::u16string_view(entry).substr(colon + 1);
        if (qx::EqualsNoCase(form, noForm))
            continue;
        bool known = false;
        for (const std::u16string& collected : forms)
            known = known || qx::EqualsNoCase(collected, form);
        if (known || forms.size() == kReadyMediaSlots)
            continue;
        forms.emplace_back(form);
        // The slot follows from the count just raised: the third form starts at character 2 * 64 =
        // 128.
        if (output != nullptr)
            qx::CopyBounded(output + (forms.size() - 1) * kReadyMediaNameChars, kReadyMediaNameChars, form);
    }
    return static_cast<DWORD>(forms.size());
}
