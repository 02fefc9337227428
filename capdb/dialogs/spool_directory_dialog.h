#pragma once
// The alternate spool directory dialog: the user picks a local, writable directory with
// enough room for the print job's temporary files; it is stored per user and machine.
#include "platform/win/types.h"

#include <string>

inline constexpr WORD kSpoolDirectoryTemplate = 4200;

// Why a directory can or cannot hold the temporary files; the values are the status texts.
enum class SpoolDirectoryStatus : WORD {
    Usable = 2096,
    NetworkDrive = 2097,
    RemovableDrive = 2098,
    NotEnoughRoom = 2099,
    NotWritable = 2100,
};

// Checks a directory as the dialog does before it offers and before it stores it.
SpoolDirectoryStatus CheckSpoolDirectory(const std::u16string& directory, DWORD kilobytesNeeded);

// 1: a directory was chosen and stored; 2: no disk has room, or the user cancelled;
// -1: the resource library cannot be loaded.
extern "C" int DO_SSDialog(HWND owner, DWORD kilobytesNeeded, WCHAR* path);
