#pragma once
// The watermark choices: the built-in watermarks as numbered texts, then the names of the
// user's watermarks, which the watermark store appends.
#include <string>
#include <vector>

#include "ui/kit/choice_list.h"

// A user watermark's name, in characters with the terminator; longer names are cut.
inline constexpr int kWatermarkNameChars = 45;
inline constexpr short kFirstCustomWatermarkValue = 15000;

class CWatermarkNameList : public CChoiceList {
public:
    short GetCount() override;
    void Fill(CMonitorClient* monitor, HWND box, short kind) override;
    int ReadSelection(HWND box, short kind) override;

    void FreeCustom();
    void AddCustom(const WCHAR* name);
    // Nothing for a negative index or one past the entries; a built-in pair gives no name.
    void GetItem(WCHAR* name, short* value, short* secondValue, short index);
    int HasCustom(const WCHAR* text);
    // Removes the user watermark that is the current selection; a built-in one stays.
    void RemoveCurrent();
    void GetCustomName(WCHAR* name, short customIndex);
    // The index of the first entry showing the text; 0 when none does.
    short FindText(CMonitorClient* monitor, const WCHAR* text);
    short GetBuiltInCount() { return CChoiceList::GetCount(); }

private:
    struct Custom {
        WCHAR name[kWatermarkNameChars];
        short value;
        short secondValue;
    };
    std::vector<Custom> custom_;
};
