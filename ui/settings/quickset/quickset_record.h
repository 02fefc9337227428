#pragma once
// QUICKSETREC: one stored Quick Set, the settings image it was saved from with its identifier,
// the application it is bound to and the machine options of the moment.
#include <cstddef>

#include "ui/driverui/devmode/settings_image.h"

inline constexpr DWORD kQuickSetVersion = 2029;
inline constexpr DWORD kFactoryDefaultsId = 1;
inline constexpr int kQuickSetModuleChars = 32;

// Natural alignment gives the stored layout: every field lies on its own boundary.
struct QUICKSETREC {
    DWORD qsId;
    WCHAR qsAppModule[kQuickSetModuleChars];
    SHEETSETTINGS qsSettings;
    DWORD qsOptionFlags;
    DWORD qsVersion;
};

static_assert(sizeof(QUICKSETREC) == 2060);
static_assert(offsetof(QUICKSETREC, qsAppModule) == 4);
static_assert(offsetof(QUICKSETREC, qsSettings) == 68);
static_assert(offsetof(QUICKSETREC, qsOptionFlags) == 2052);
static_assert(offsetof(QUICKSETREC, qsVersion) == 2056);

// Characters of a name or module in memory, with the terminator.
inline constexpr int kQuickSetEntryChars = 255;

struct QUICKSETENTRY {
    DWORD id;
    WCHAR name[kQuickSetEntryChars];
    WCHAR appModule[kQuickSetEntryChars];
    DWORD boundToApp;
    DWORD isPrivate;
};
