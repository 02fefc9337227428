#pragma once
// A list of paper pairs (a paper and the sheet paper it prints on), each two pairs shown as
// one line of format string 929.
#include "ui/kit/choice_list.h"

// The line, in characters with the terminator; longer lines are cut.
inline constexpr int kPairLineChars = 256;

class CFormattedChoiceList : public CChoiceList {
public:
    void Fill(CMonitorClient* monitor, HWND box, short kind) override;
    // An index past the shown lines (half the pairs) sets 0.
    void SetDefaultIndex(short index) override;

    // The line for two paper names: format 929 with the first name cut at its first "(", the
    // result cut at its last "(".
    static void FormatLine(const WCHAR* format, const WCHAR* paper, const WCHAR* sheet, WCHAR* out);
};
