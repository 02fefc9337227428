#pragma once
// The file behind every temporary file of the printing road: it finds a directory with room
// along a chain of fall-back directories, makes a unique name there (created exclusively,
// owner-only), watches the free space as it writes, and moves the file to another directory
// by copying when the space runs out.
#include "common/c32/csfile.h"
#include "platform/win/types.h"

// Low nibble of the mode word: where the file is made.
inline constexpr WORD kTempFileDefaultChain = 1;  // the chain of temporary directories
inline constexpr WORD kTempFileGivenDirectory = 2; // the given directory first, then the chain
inline constexpr WORD kTempFileLargestDisk = 3;    // "TEMP" on the disk with the most room first
inline constexpr WORD kTempFileCreateMode = 0xD000;
inline constexpr WORD kTempFileOpenMode = 0xA000; // an existing file, read only

class TempFile : public CSFile {
public:
    // Bytes a directory must keep free after a write; falls to 1 for good once the user has
    // given up finding a directory with more room.
    static DWORD dwLowSpaceThreshold;
    static constexpr DWORD kDefaultThreshold = 2000000;

    TempFile();
    // prefix: at most three characters of the new name ("KV~" when null).
    TempFile(WORD mode, LPCWSTR prefix, LPCWSTR directory, LPCWSTR name);
    // Takes over an open file.
    explicit TempFile(CSFile& file);
    TempFile(const TempFile& other) = default;
    TempFile& operator=(const TempFile& other) = default;
    ~TempFile() override = default;

    // Bytes written (fewer, or CSFileWriteFailed, on failure). A write that does not fit
    // moves the file first; a failed write moves it and is made once more from the same
    // position.
    DWORD WriteTheFile(LPCVOID data, DWORD size) override;

private:
    BOOL GetTempFile(LPCWSTR directory, LPCWSTR prefix);
    BOOL TryInPath(LPCWSTR directory, LPCWSTR prefix, bool migrating);
    BOOL TryCreateTempFileInPath(LPCWSTR directory, LPCWSTR prefix);
    BOOL TryCopyTempFileToPath(LPCWSTR directory);
    BOOL AskForDirectory(LPCWSTR prefix, bool migrating);
    static void InitThreshold();

    DWORD dwKnownFree = 0;
    DWORD dwPendingWrite = 0;
};
