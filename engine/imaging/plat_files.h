#pragma once
// Files for the imaging code: open, read, write and position with 16-bit counts, copy
// and delete. A file handle is 0 when the open failed.
#include <cstdint>

using PlatFileHandle = intptr_t;

enum PlatFileMode : int {
    kPlatFileRead = 0,
    kPlatFileWrite = 1,
    kPlatFileReadWrite = 2,
};

enum PlatSeekOrigin : int {
    kPlatSeekBegin = 0,
    kPlatSeekCurrent = 1,
    kPlatSeekEnd = 2,
};

// With create the file is made anew (truncated); without it an existing file is opened
// and a missing one made. Writing modes start at the end. New files are private to the
// user (0600) and a symbolic link in the last component is refused.
PlatFileHandle PlatFileOpen(const char* path, PlatFileMode mode, bool create);
void PlatFileClose(PlatFileHandle file);
uint16_t PlatFileRead(PlatFileHandle file, void* buffer, uint16_t count);
uint16_t PlatFileWrite(PlatFileHandle file, const void* buffer, uint16_t count);
// 0, or -1415 when positioning fails.
int32_t PlatFileSeek(PlatFileHandle file, PlatSeekOrigin origin, int32_t offset);
// 1 when the file was deleted.
int PlatRemoveFile(const char* path);
// With onlyIfMissing and an existing destination: 0. Else copies in chunks of 32,767
// bytes into a new destination: 1 on success, 0 when a file cannot be opened or the copy
// fails. The copy is made under a temporary name and renamed when whole.
int PlatCopyFile(const char* source, const char* destination, bool onlyIfMissing);
