#include "ui/sheet/lists/formatted_choice_list.h"

#include <string>

#include "ui/kit/monitor_client.h"

namespace {

constexpr WORD kPairFormat = 929;

std::u16string CutAtFirst(std::u16string text, char16_t c)
{
    const size_t at = text.find(c);
    return at == std::u16string::npos ? text : text.substr(0, at);
}

} // namespace

void CFormattedChoiceList::FormatLine(const WCHAR* format, const WCHAR* paper, const WCHAR* sheet, WCHAR* out)
{
    const std::u16string names[2] = {CutAtFirst(paper ? paper : u"", u'('), sheet ? sheet : u""};
    std::u16string line;
    int next = 0;
    for (const WCHAR* f = format ? format : u""; *f != 0; ++f) {
        if (f[0] == u'%' && f[1] == u's') {
            // A third or later %s adds nothing, and other percent sequences are copied as they
            // stand.
            line += next < 2 ? names[next++] : std::u16string();
            ++f;
        } else {
            line += *f;
        }
    }
    // With format "%s on %s", "A4 (210 mm)" and "A3 (297 mm)" first give "A4  on A3 (297 mm)", and
    // this cut leaves "A4  on A3 ".
    const size_t last = line.rfind(u'(');
    if (last != std::u16string::npos)
        line.resize(last);
    const size_t n = std::min<size_t>(line.size(), kPairLineChars - 1);
    line.copy(out, n);
    out[n] = 0;
}

void CFormattedChoiceList::Fill(CMonitorClient* monitor, HWND box, short kind)
{
    if (!box)
        return;
    WCHAR format[kPairLineChars] = {};
    WCHAR paper[kPairLineChars] = {};
    WCHAR sheet[kPairLineChars] = {};
    if (monitor)
        monitor->LoadString(kPairFormat, format, kPairLineChars);
    // Without a monitor each pair still adds a blank line, so line numbers keep matching pairs; an
    // odd last entry is not shown.
    for (short i = 0; i + 1 < GetCount(); i += 2) {
        short first = 0, second = 0, value = 0;
        GetPair(&first, &value, i);
        GetPair(&second, &value, static_cast<short>(i + 1));
        paper[0] = sheet[0] = 0;
        if (monitor) {
            monitor->LoadString(static_cast<WORD>(first), paper, kPairLineChars);
            monitor->LoadString(static_cast<WORD>(second), sheet, kPairLineChars);
        }
        WCHAR line[kPairLineChars];
        FormatLine(format, paper, sheet, line);
        SendMessageW(box, kind == 1 ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    ShowSelection(box, kind);
}

void CFormattedChoiceList::SetDefaultIndex(short index)
{
    CChoiceList::SetDefaultIndex(index < GetCount() / 2 ? index : 0);
}
