// The flat spool-file functions the back end and the page-scan analysis call.
#include <new>

#include "common/c32/percis.h"
#include "engine/engine_log.h"
#include "engine/winnt/spoolfil.h"
#include "inc/device_context.h"
#include "inc/spool_file.h"

namespace {

constexpr DWORD kDirectoryChars = 257;

// Turns any exception from the action into the given failure value, so that none passes out
// through the C functions that use it.
template <class Result, class Action>
Result Guarded(Result failure, Action action)
{
    try {
        return action();
    } catch (...) {
        return failure;
    }
}

// A stored, non-empty SpoolFileTempDir is tried first. When the store cannot be read or the value
// is missing or empty, the file is placed through the default chain of directories instead.
TempFile* NewFrontEndFile()
{
    PerPrinterErr error = PerPrinterOK;
    PerSpooler store(error);
    WCHAR directory[kDirectoryChars] = {};
    if (error == PerPrinterOK && store.RetrieveStr(u"SpoolFileTempDir", directory, kDirectoryChars) == PerPrinterOK &&
        directory[0] != u'\0')
        return new (std::nothrow) TempFile(kTempFileCreateMode | kTempFileGivenDirectory, u"spf", directory, nullptr);
    return new (std::nothrow) TempFile(kTempFileCreateMode | kTempFileDefaultChain, u"spf", nullptr, nullptr);
}

// Wraps an opened file; the file object is freed when it is not usable.
template <class Kind>
int32_t Adopt(TempFile* file, SpoolFile** out, int32_t line)
{
    if (file == nullptr)
        return kSFNoObject;
    // A negative handle means the file was not created or opened. No spool object owns the file
    // object yet, so it has to be freed here.
    if (file->GetFileHandle() < 0) {
        delete file;
        return qx::engine::LogError(kSFCannotOpen, u"spoolfil", line);
    }
    SpoolFile* spool = new (std::nothrow) Kind(file);
    // Ownership passes to the spool object only when its constructor runs; after a failed
    // allocation the file object is still ours to free.
    if (spool == nullptr) {
        delete file;
        return kSFNoObject;
    }
    *out = spool;
    return 0;
}

} // namespace

extern "C" int32_t SFCreateFrontEndSpoolFile(DeviceContext* /*dc*/, SpoolFile** out, int32_t /*reserved*/)
{
    // Past this check the caller's pointer is cleared first, so after a failure it is null and not
    // a stale object.
    if (out == nullptr)
        return kSFNoObject;
    *out = nullptr;
    return Guarded(kSFNoObject, [&] { return Adopt<FrontEndSpoolFile>(NewFrontEndFile(), out, 213); });
}

extern "C" int32_t SFCreateBackEndSpoolFile(SpoolFile** out, const WCHAR* fileName)
{
    if (out == nullptr)
        return kSFNoObject;
    *out = nullptr;
    if (fileName == nullptr || *fileName == u'\0')
        return kSFCannotOpen;
    return Guarded(kSFNoObject, [&] {
        return Adopt<BackEndSpoolFile>(new (std::nothrow) TempFile(kTempFileOpenMode, nullptr, nullptr, fileName), out,
                                       494);
    });
}

extern "C" int32_t SFStartPage(SpoolFile* sf, WORD n, const void* header)
{
    return sf != nullptr ? sf->StartPage(n, header) : kSFNoObject;
}

extern "C" int32_t SFEndPage(SpoolFile* sf, DWORD* start, DWORD* length)
{
    return sf != nullptr ? sf->EndPage(start, length) : kSFNoObject;
}

extern "C" int32_t SFWriteData(DeviceContext* dc, SpoolFile* sf, WORD n, const void* data, DWORD* position)
{
    // An error already held by the device context stops further output: the call returns 0 without
    // touching the file, and the first error stays in place.
    if (sf == nullptr || (dc != nullptr && dc->lLastError < 0))
        return 0;
    const int32_t result = Guarded(kSFShortWrite, [&] { return sf->Write(n, data, position); });
    // Recording the failure here is what makes later writes through the same context stop.
    if (result < 0 && dc != nullptr)
        dc->lLastError = result;
    return result;
}

extern "C" DWORD SFNextWritePosition(SpoolFile* sf)
{
    return sf != nullptr ? sf->NextWritePosition() : 0;
}

extern "C" int32_t SFReadBytes(SpoolFile* sf, int32_t position, WORD n, void* buffer)
{
    return sf != nullptr ? sf->Read(position, n, buffer) : 0;
}

extern "C" int32_t SFSkipBytes(SpoolFile* sf, WORD n)
{
    return sf != nullptr ? sf->Skip(n) : kSFNoObject;
}

extern "C" DWORD SFBytesLeft(SpoolFile* sf)
{
    return sf != nullptr ? sf->BytesLeft() : 0;
}

extern "C" int32_t SFGetSize(SpoolFile* sf)
{
    return sf != nullptr ? sf->GetSize() : 0;
}

// Frees the file object but not the spool object itself. The caller must still pass sf to
// SFDestroySpoolFileObject or SFCloseSpoolFile, which then report that there is no file.
extern "C" int32_t SFDeleteSpoolFile(SpoolFile* sf)
{
    return sf != nullptr ? sf->Delete() : kSFNoObject;
}

// Frees sf whatever Close returns, so the pointer must not be used afterwards. A back-end file
// stays on disk.
extern "C" int32_t SFCloseSpoolFile(SpoolFile* sf)
{
    if (sf == nullptr)
        return kSFNoObject;
    const int32_t result = sf->Close();
    delete sf;
    return result;
}

// Also frees sf whatever the result. For a front-end file the disk file stays, ready for the back
// end to open by name; for a back-end file Finish removes it.
extern "C" int32_t SFDestroySpoolFileObject(SpoolFile* sf)
{
    if (sf == nullptr)
        return kSFNoObject;
    const int32_t result = sf->Finish();
    delete sf;
    return result;
}

// Gives null once SFDeleteSpoolFile has freed the file object. Copy the name before the spool
// object is destroyed if it is needed later.
extern "C" const WCHAR* SFGetSpoolFileName(SpoolFile* sf)
{
    return sf != nullptr && sf->File() != nullptr ? sf->File()->GetFileName() : nullptr;
}

extern "C" CSFile* SFGetCSFile(SpoolFile* sf)
{
    return sf != nullptr ? sf->File() : nullptr;
}

extern "C" int32_t SFGetLastError(SpoolFile* sf)
{
    return sf != nullptr ? sf->LastError() : kSFNoObject;
}
