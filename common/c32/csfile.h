#pragma once
// A file on disk, named by a wide path ('\' and '/' both separate directories). The base of
// the temporary and spool files: files it creates are new (never an existing name), private
// to the user (mode 0600) and closed on exec.
#include "platform/win/types.h"

#include <string>
#include <vector>

// Mode words. The low four bits belong to the caller (classes built on CSFile use them to
// say where a file goes); the others:
inline constexpr WORD CSFileCreateNew = 0x1000;     // open creates a new file, never an existing one
inline constexpr WORD CSFileOpenExisting = 0x2000;  // open takes an existing file
inline constexpr WORD CSFileReadWrite = 0x4000;     // open for writing as well as reading
inline constexpr WORD CSFileOpenNamed = 0x8000;     // the constructor opens the file it is given a name for

// WriteTheFile's failure value.
inline constexpr DWORD CSFileWriteFailed = 0xFFFFFFFF;

class CSFile {
public:
    // The name is `directory` joined with `name`, or `name` alone; without a name the
    // object is empty until a name is given (ReallocFileName and GetFileName).
    CSFile(WORD mode, LPCWSTR directory, LPCWSTR name);
    // The copy shares the open file (and its position) through a handle of its own.
    CSFile(const CSFile& other);
    CSFile& operator=(const CSFile& other);
    virtual ~CSFile();

    // The open file's descriptor (above 0), or -1 when no file is open.
    int32_t GetFileHandle() const;
    // The name buffer (writable up to the size given to ReallocFileName), or null when the
    // object has none.
    LPWSTR GetFileName();
    // Makes room for a name of `characters` plus the terminator, keeping the current one.
    BOOL ReallocFileName(DWORD characters);

    // Creates the named file, read and write; fails when the name exists.
    BOOL CreateTheFile();
    // Opens the named file again from its start: read-only, or read and write with
    // CSFileReadWrite in `mode`.
    BOOL ReOpenTheFile(WORD mode);
    // Copies the open file to the new file `name` and moves the object there, keeping the
    // position. A file this object created is removed after the copy, so the file moves.
    BOOL CopyTheFile(LPCWSTR name);
    void CloseTheFile();
    // Closes and removes the named file; TRUE when it was removed.
    BOOL DeleteTheFile();

    // Bytes read (fewer at the end of the file, 0 on failure).
    DWORD ReadTheFile(LPVOID buffer, DWORD size);
    // Bytes written, fewer when the disk fills, CSFileWriteFailed when none could be.
    virtual DWORD WriteTheFile(LPCVOID data, DWORD size);
    // Origin 0 the start, 1 the current position, 2 the end. The new position, or -1 (the
    // position unchanged) for a bad origin or a position before the start or past 2 GB.
    LONG SetPointer(LONG distance, DWORD origin);

private:
    std::string CurrentPath() const;
    bool Open(int flags);
    void Adopt(int fd);

    WORD mode_;
    int fd_ = -1;
    std::vector<WCHAR> name_;
    // The file this object created, which it may move.
    std::string createdPath_;
};
