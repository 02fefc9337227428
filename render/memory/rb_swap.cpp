// The page's swap file: records pushed out of memory are appended and read back by
// position. A write that cannot be made fails the job and the file goes; it stays gone for
// the rest of the page.
#include <memory>

#include "inc/temp_file.h"
#include "render/memory/rb_services.h"
#include "render/rb_status.h"

namespace qx::render {
namespace {

constexpr WORD kReopenMode = CSFileReadWrite;

// Seeks to the end; a file that lost its handle is opened again first.
LONG SeekEnd(CSFile& file)
{
    LONG end = file.SetPointer(0, 2);
    if (end == -1 && file.ReOpenTheFile(kReopenMode))
        end = file.SetPointer(0, 2);
    return end;
}

bool WriteAt(CSFile& file, LONG position, const void* data, WORD length)
{
    if (file.WriteTheFile(data, length) == length)
        return true;
    // One more try from the same place on a fresh handle.
    file.CloseTheFile();
    return file.ReOpenTheFile(kReopenMode) && file.SetPointer(position, 0) == position &&
           file.WriteTheFile(data, length) == length;
}

LONG FailSwap(DeviceContext* dc)
{
    RBSetError(dc, kRBWriteFailed);
    RBDeleteSwapFile(dc);
    return -1;
}

} // namespace

int32_t RBCreateSwapFile(DeviceContext* dc)
{
    if (dc == nullptr)
        return kRBFault;
    RBDeleteSwapFile(dc);
    auto file = std::make_unique<TempFile>(kTempFileCreateMode | kTempFileDefaultChain, u"rbp", nullptr, nullptr);
    if (file->GetFileHandle() < 0) {
        RBSetError(dc, kRBWriteFailed);
        return kRBWriteFailed;
    }
    dc->pSwapFile = file.release();
    dc->dwSwapSize = 0;
    return 0;
}

void RBDeleteSwapFile(DeviceContext* dc)
{
    if (dc == nullptr || dc->pSwapFile == nullptr)
        return;
    dc->pSwapFile->DeleteTheFile();
    delete dc->pSwapFile;
    dc->pSwapFile = nullptr;
    dc->dwSwapSize = 0;
}

LONG RBSwapOut(DeviceContext* dc, const void* data, WORD length)
{
    if (dc == nullptr || dc->pSwapFile == nullptr)
        return FailSwap(dc);
    CSFile& file = *dc->pSwapFile;
    LONG end = SeekEnd(file);
    if (end >= 0 && static_cast<DWORD>(end) != dc->dwSwapSize) {
        if (dc->dwSwapSize != 0)
            return FailSwap(dc);
        file.CloseTheFile();
        end = SeekEnd(file);
    }
    if (end < 0 || !WriteAt(file, end, data, length))
        return FailSwap(dc);
    const LONG position = static_cast<LONG>(dc->dwSwapSize);
    dc->dwSwapSize += length;
    return position;
}

int32_t RBSwapIn(DeviceContext* dc, void* buffer, DWORD position, WORD length)
{
    if (dc == nullptr || dc->pSwapFile == nullptr || position > 0x7FFFFFFF) {
        RBSetError(dc, kRBWriteFailed);
        return 0;
    }
    CSFile& file = *dc->pSwapFile;
    const LONG at = static_cast<LONG>(position);
    if (file.SetPointer(at, 0) != at || file.ReadTheFile(buffer, length) != length) {
        // A short read is a failure of the page; the file belongs to whoever made it (the
        // back end's page set-up, or the spool file in replay), which deletes it.
        RBSetError(dc, kRLFailed);
        return 0;
    }
    return 1;
}

} // namespace qx::render
