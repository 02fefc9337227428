#pragma once
// Disks and the temporary directory. Everything the library offers for temporary files lies
// inside the machine root, so the root's disk is the only "hard disk" it knows.
#include "platform/win/types.h"

extern "C" {
// Free kilobytes on the disk holding `path` (a path that does not exist yet counts for
// the disk of its nearest existing parent); at most 0xFFFFFFFF, 0 on failure.
DWORD CSGetFreeDiskSpace(LPCWSTR path);
// The root of the hard disk with the most free space, with a trailing separator, into a
// buffer of `characters`; FALSE when it does not fit.
BOOL CSGetMaxFreeSpaceHardDisk(LPWSTR buffer, DWORD characters);
// The temporary directory with a trailing separator. Its length without the terminator,
// or 0 when it cannot be had or does not fit.
DWORD CSGetTempPath(LPWSTR buffer, DWORD characters);
}
