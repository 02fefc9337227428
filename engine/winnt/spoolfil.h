#pragma once
// The spool files of a job: the front end records pages into a new temporary file, the
// back end reads a recorded file back. A failed or short write never advances the write
// position; its status becomes the file's last error.
#include "inc/temp_file.h"
#include "platform/win/types.h"

inline constexpr WORD kSpoolFileFrontEnd = 1;
inline constexpr WORD kSpoolFileBackEnd = 0;

class SpoolFile {
public:
    SpoolFile(TempFile* file, WORD kind) : pFile(file), wKind(kind) {}
    // Deletes the file object; the disk file stays.
    virtual ~SpoolFile();
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;

    // Closes the file, removes it from disk and deletes the file object.
    virtual int32_t Delete();
    virtual int32_t StartPage(WORD n, const void* header);
    virtual int32_t EndPage(DWORD* start, DWORD* length);
    virtual int32_t Write(WORD n, const void* data, DWORD* position);
    virtual DWORD NextWritePosition();
    virtual int32_t Read(int32_t position, WORD n, void* buffer);
    virtual int32_t Skip(WORD n);
    virtual DWORD BytesLeft();
    virtual int32_t Close();
    virtual int32_t Finish();

    // -1 when the size cannot be found.
    int32_t GetSize();
    TempFile* File() const { return pFile; }
    WORD Kind() const { return wKind; }
    int32_t LastError() const { return lLastError; }

protected:
    TempFile* pFile;
    WORD wKind;
    int32_t lLastError = 0;
};

class FrontEndSpoolFile final : public SpoolFile {
public:
    explicit FrontEndSpoolFile(TempFile* file) : SpoolFile(file, kSpoolFileFrontEnd) {}

    int32_t StartPage(WORD n, const void* header) override;
    int32_t EndPage(DWORD* start, DWORD* length) override;
    // The count written, or -515 (nothing counted) when fewer bytes went out.
    int32_t Write(WORD n, const void* data, DWORD* position) override;
    DWORD NextWritePosition() override;
    int32_t Finish() override;

private:
    DWORD dwPageStart = 0;
    DWORD dwPageLength = 0;
    DWORD dwWritePos = 0;
    BOOL bPageOpen = FALSE;
};

class BackEndSpoolFile final : public SpoolFile {
public:
    explicit BackEndSpoolFile(TempFile* file) : SpoolFile(file, kSpoolFileBackEnd) {}

    // Position -1 reads where the file stands. The count read.
    int32_t Read(int32_t position, WORD n, void* buffer) override;
    int32_t Skip(WORD n) override;
    DWORD BytesLeft() override;
    int32_t Close() override;
    int32_t Finish() override;
};
