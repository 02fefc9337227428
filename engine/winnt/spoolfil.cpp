/*
 * Keeps a job's spooled pages in a temporary file, with one subclass that appends and one that
 * reads back. The base class answers each page operation with 0 and does nothing, so a subclass
 * overrides just the operations its direction needs. The writer tracks its own write position and
 * the extent of the open page, while the reader relies on the file's pointer. The object owns the
 * file object it is given and keeps it until Delete or the destructor frees it.
 */
#include "engine/winnt/spoolfil.h"

#include "engine/engine_log.h"

namespace {

constexpr WCHAR kSource[] = u"spoolfil";
constexpr int32_t kNoFile = -512;
constexpr int32_t kShortWrite = -515;
constexpr int32_t kDeleteFailed = -518;
constexpr int32_t kSeekFailed = -519;
constexpr int32_t kShortRead = -521;
constexpr int32_t kNoRoom = -522;

int32_t NoFile(int32_t line)
{
    return qx::engine::LogError(kNoFile, kSource, line);
}

} // namespace

SpoolFile::~SpoolFile()
{
    delete pFile;
}

// The file is closed before it is removed. If removal fails, pFile is kept, so the destructor
// still frees it; after success it is null and a second call returns -512.
int32_t SpoolFile::Delete()
{
    if (pFile == nullptr)
        return NoFile(80);
    pFile->CloseTheFile();
    if (!pFile->DeleteTheFile())
        return qx::engine::LogError(kDeleteFailed, kSource, 88);
    delete pFile;
    pFile = nullptr;
    return 0;
}

int32_t SpoolFile::StartPage(WORD, const void*)
{
    return 0;
}

int32_t SpoolFile::EndPage(DWORD*, DWORD*)
{
    return 0;
}

int32_t SpoolFile::Write(WORD, const void*, DWORD*)
{
    return 0;
}

DWORD SpoolFile::NextWritePosition()
{
    return 0;
}

int32_t SpoolFile::Read(int32_t, WORD, void*)
{
    return 0;
}

int32_t SpoolFile::Skip(WORD)
{
    return 0;
}

DWORD SpoolFile::BytesLeft()
{
    return 0;
}

int32_t SpoolFile::Close()
{
    return 0;
}

int32_t SpoolFile::Finish()
{
    return 0;
}

int32_t SpoolFile::GetSize()
{
    if (pFile == nullptr) {
        NoFile(103);
        return -1;
    }
    // Origin 1 counts from the current position, 2 from the end and 0 from the start. The position
    // is noted, the end is measured, and the pointer is put back so that a reader can go on where
    // it was.
    const LONG current = pFile->SetPointer(0, 1);
    const LONG end = current < 0 ? -1 : pFile->SetPointer(0, 2);
    if (end < 0 || pFile->SetPointer(current, 0) < 0) {
        qx::engine::LogError(kNoRoom, kSource, 117);
        return -1;
    }
    return end;
}

int32_t FrontEndSpoolFile::StartPage(WORD n, const void* header)
{
    if (pFile == nullptr)
        return NoFile(255);
    if (n == 0) {
        dwPageLength = 0;
        return 0;
    }
    // Taken before the header goes out, because Write moves dwWritePos on.
    const DWORD start = dwWritePos;
    const int32_t written = Write(n, header, nullptr);
    if (written < 0)
        return written;
    // The page opens only after its header is written, so a failed header leaves the page fields
    // alone. The length then starts at the header's size: a 16-byte header with records of 100, 1
    // and 4000 bytes ends at 4117.
    dwPageStart = start;
    bPageOpen = TRUE;
    dwPageLength = static_cast<DWORD>(written);
    return 0;
}

int32_t FrontEndSpoolFile::EndPage(DWORD* start, DWORD* length)
{
    if (pFile == nullptr)
        return NoFile(302);
    if (start != nullptr)
        *start = dwPageStart;
    if (length != nullptr)
        *length = dwPageLength;
    dwPageStart = dwPageLength = 0;
    bPageOpen = FALSE;
    return 0;
}

int32_t FrontEndSpoolFile::Write(WORD n, const void* data, DWORD* position)
{
    if (pFile == nullptr) {
        lLastError = NoFile(359);
        return 0;
    }
    if (n == 0)
        return 0;
    const DWORD written = data != nullptr ? pFile->WriteTheFile(data, n) : CSFileWriteFailed;
    if (written != n) {
        // Whatever part went out is overwritten by the next write.
        pFile->SetPointer(static_cast<LONG>(dwWritePos), 0);
        lLastError = qx::engine::LogError(kShortWrite, kSource, 381);
        return kShortWrite;
    }
    // The caller gets the offset where this block begins, so it is stored before dwWritePos
    // advances.
    if (position != nullptr)
        *position = dwWritePos;
    dwWritePos += n;
    if (bPageOpen)
        dwPageLength += n;
    return n;
}

DWORD FrontEndSpoolFile::NextWritePosition()
{
    if (pFile == nullptr) {
        NoFile(422);
        return 0xFFFFFFFF;
    }
    return dwWritePos;
}

int32_t FrontEndSpoolFile::Finish()
{
    if (pFile == nullptr)
        return kNoFile;
    pFile->CloseTheFile();
    return 0;
}

int32_t BackEndSpoolFile::Read(int32_t position, WORD n, void* buffer)
{
    if (pFile == nullptr) {
        NoFile(513);
        return 0;
    }
    // Any position other than -1 is an absolute offset; a negative one such as -5 fails in the
    // seek and reads nothing.
    if (position != -1 && pFile->SetPointer(position, 0) < 0) {
        qx::engine::LogError(kSeekFailed, kSource, 525);
        return 0;
    }
    if (n == 0 || buffer == nullptr)
        return 0;
    const DWORD read = pFile->ReadTheFile(buffer, n);
    // A short read is logged, yet the bytes that did arrive are still counted: 4 bytes asked at
    // offset 8 of a 10-byte file give 2.
    if (read != n)
        qx::engine::LogError(kShortRead, kSource, 546);
    return static_cast<int32_t>(read);
}

int32_t BackEndSpoolFile::Skip(WORD n)
{
    if (pFile == nullptr)
        return NoFile(557);
    // Checked before the pointer moves, so a refused skip leaves the position unchanged.
    if (BytesLeft() < n)
        return qx::engine::LogError(kNoRoom, kSource, 566);
    if (pFile->SetPointer(n, 1) < 0)
        return qx::engine::LogError(kNoRoom, kSource, 575);
    return 0;
}

DWORD BackEndSpoolFile::BytesLeft()
{
    if (pFile == nullptr) {
        NoFile(586);
        return 0;
    }
    // GetSize restores the pointer, so the position asked for next is still the reader's own.
    const int32_t size = GetSize();
    const LONG current = pFile->SetPointer(0, 1);
    return size < 0 || current < 0 || current > size ? 0 : static_cast<DWORD>(size - current);
}

int32_t BackEndSpoolFile::Close()
{
    if (pFile == nullptr)
        return NoFile(602);
    pFile->CloseTheFile();
    return 0;
}

// Unlike Close, this also removes the file from disk once it has been read.
int32_t BackEndSpoolFile::Finish()
{
    if (pFile == nullptr)
        return kNoFile;
    pFile->CloseTheFile();
    if (!pFile->DeleteTheFile())
        return qx::engine::LogError(kDeleteFailed, kSource, 626);
    return 0;
}
