#pragma once
// The device settings page: a page of option items in the printer's properties that assigns
// a form to each paper tray and says which installable options are present, stored as the
// printer data "TrayFormTable" and one value per option.
#include "inc/capability_records.h"
#include "platform/compstui/common_property_sheet.h"

class VPCapabilities;

// Device-setting flags of the model.
inline constexpr DWORD kDevicePageExists = 0x80000000;
inline constexpr DWORD kTrayGroupShown = 0x00008000;

// Item ids (the OPTITEM's DMPubID byte): trays from 101 up to 119, so that the 19 trays a
// page takes never reach the option ids from 120.
inline constexpr BYTE kFirstTrayItem = 101;
inline constexpr int kMaxTrays = 19;
inline constexpr int kMaxTrayForms = 30;
inline constexpr int kTrayNameChars = 64;
inline constexpr int kPageTextChars = 128;
// "TrayFormTable" and the ready-media list, each a multi-string of at most this many bytes.
inline constexpr DWORD kMultiStringBytes = 512;

enum DeviceOption { kDuplexBooklet, kInstallableTray2, kKVBramlet, kSoftwareUpgrade, kManualFeed, kOptionCount };

// What each option is: its printer data value, the flag bits saying the model has it and
// that it is installed by default, its item id, name (a page text) and help index.
struct DeviceOptionEntry {
    const char16_t* valueName;
    DWORD presentBit;
    DWORD defaultBit;
    BYTE itemId;
    int nameText;
    WORD helpIndex;
};
extern const DeviceOptionEntry kDeviceOptions[kOptionCount];

// The page texts: strings 2112..2123 and 358.
enum PageText { kTextNotAvailable = 0, kTextSecondTrayName = 12, kPageTextCount = 13 };
WORD PageTextId(int text);

struct DEVTRAY {
    WORD wStringId;
    WCHAR szName[kTrayNameChars];
    WORD wFormCount;
    WORD wFormIds[kMaxTrayForms];
    WCHAR szForms[kMaxTrayForms][kTrayNameChars];
};

// One per open page, zero-filled from LocalAlloc at INIT and freed at DESTROY.
inline constexpr int kMaxDeviceItems = 3 + kMaxTrays + kOptionCount;
struct DEVSETTINGSBLOCK {
    HANDLE hPrinter;
    DWORD dwFlags;
    VPCapabilities* pCaps;
    WCHAR* pModelName; // LocalAlloc, 257 characters
    LONG_PTR hPage;
    BOOL bTraysChanged;
    COMPROPSHEETUI cpsui;
    LINKINFO linkInfo;
    WCHAR szTexts[kPageTextCount][kPageTextChars];
    WORD wTrayCount;
    DEVTRAY trays[kMaxTrays];
    OPTITEM items[kMaxDeviceItems];
    WORD wItemCount;
    OPTTYPE trayTypes[kMaxTrays];
    OPTTYPE optionType;
    OPTTYPE secondTrayType;
    OPTPARAM trayParams[kMaxTrays][1 + kMaxTrayForms];
    OPTPARAM optionParams[2];
    OPTPARAM secondTrayParams[2];
    WCHAR szTrayFormTable[kMultiStringBytes / sizeof(WCHAR)];
    DWORD cbTrayFormTable;
    WCHAR szReadyMedia[kMultiStringBytes / sizeof(WCHAR)];
    DWORD cbReadyMedia;
    BYTE options[kOptionCount]; // 1 installed
};

// 1, or 0 when the capabilities or the model's help file cannot be read.
LONG BuildDeviceSheet(COMPROPSHEETUI* sheet, HINSTANCE module, WCHAR* modelName, DEVSETTINGSBLOCK* block);
void BuildDeviceOptItems(DEVSETTINGSBLOCK* block);
void LoadTrayFormTable(COMPROPSHEETUI* sheet, DEVSETTINGSBLOCK* block);
// `bytes` bounds the multi-string; strings past them are not read.
void ApplyTrayFormTable(COMPROPSHEETUI* sheet, DEVSETTINGSBLOCK* block, const WCHAR* table, DWORD bytes);
void WriteTrayFormTable(DEVSETTINGSBLOCK* block, OPTITEM* items, WORD count);
void ReadOptItems(DEVSETTINGSBLOCK* block, OPTITEM* items, WORD count);
OPTITEM* FindOptItem(OPTITEM* items, WORD count, BYTE itemId);
LONG DeviceSheetCallback(CPSUICBPARAM* param);

// Writes "TrayFormTable" and the model's option values, publishes the ready media when the
// trays changed, and updates the printer's directory entry; false when any write failed.
bool StoreDeviceSettings(DEVSETTINGSBLOCK* block);
// An option's stored value: REG_SZ "0000" with the digit in second place, 1 installed.
inline constexpr DWORD kOptionValueBytes = 10;
void OptionValueText(BYTE installed, WCHAR (&text)[5]);
// The option's stored value from the printer's data; false when it cannot be read.
bool ReadOptionValue(HANDLE printer, const char16_t* valueName, BYTE* installed);
