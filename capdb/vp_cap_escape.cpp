// Printer command snippets and the binary resources the model lists.
#include <span>

#include "capdb/vp_cap_internal.h"
#include "inc/monitor.h"
#include "platform/module/resource.h"
#include "platform/win/last_error.h"

using namespace qx::capdb;

namespace {

// The DWORD form of kMissing (-4), used where the return value is otherwise a size.
constexpr DWORD kNoBinaryResource = 0xFFFFFFFC;

// Every snippet lies inside the blob, so a reader never leaves it.
bool SnippetsFit(std::span<const EscapeEntry> table, size_t blobSize)
{
    for (const EscapeEntry& entry : table) {
        // The sum is formed in size_t so that it cannot wrap: offset 65530 with length 10 gives
        // 65540 and is refused. A snippet that ends exactly at the blob's end fits.
        if (size_t{entry.wOffset} + entry.wLength > blobSize)
            return false;
    }
    return true;
}

} // namespace

LONG VPCapabilities::GetEscapeSize(WORD* size)
{
    if (!header_ || size == nullptr)
        return kMissing;
    *size = header_->escapeBlob.wByteSize;
    return 0;
}

// The table needs room for kEscapeRowCount rows and the blob for the size GetEscapeSize reports.
// After kLoadFailed either buffer may already be filled, so its content must not be used.
LONG VPCapabilities::FillEscapeInfo(EscapeEntry* table, BYTE* blob)
{
    return qx::CatchToLastError(kLoadFailed, [&] {
        if (!header_ || table == nullptr || blob == nullptr)
            return kMissing;
        const CAPTABLESIZE rows = header_->escapeTable;
        const WORD blobSize = header_->escapeBlob.wByteSize;
        if (rows.wCount != kEscapeRowCount || rows.wByteSize != kEscapeRowCount * sizeof(EscapeEntry) ||
            blobSize == 0)
            return kLoadFailed;
        if (!LoadKVC(baseId_, kCapSubEscapeTable, reinterpret_cast<BYTE*>(table), rows.wByteSize) ||
            !LoadKVC(baseId_, kCapSubEscapeBlob, blob, blobSize) ||
            !SnippetsFit(std::span(table, kEscapeRowCount), blobSize))
            return kLoadFailed;
        return LONG{0};
    });
}

// An id the model does not list gives 0. A failed load, an id of 0 or a model with no binary
// resources gives kNoBinaryResource instead.
DWORD VPCapabilities::GetBinaryResourceSize(WORD id)
{
    return qx::CatchToLastError(kNoBinaryResource, [&] {
        if (id == 0 || LoadTable(kBinaryTable) != 0 || !binaryResources_)
            return kNoBinaryResource;
        for (WORD row = 0; row < header_->binaryResources.wCount; ++row) {
            if (binaryResources_[row].wResourceId == id)
                return binaryResources_[row].dwByteSize;
        }
        return DWORD{0};
    });
}

HGLOBAL VPCapabilities::LoadBinaryResource(WORD id, DWORD size)
{
    return qx::CatchToLastError<HGLOBAL>(nullptr, [&]() -> HGLOBAL {
        if (id == 0 || size == 0)
            return nullptr;
        const HMODULE module = Monitor::hInst;
        const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(kCapResourceType));
        // The size has to match the resource exactly, so pass the value from
        // GetBinaryResourceSize; its 0 for an unlisted id is already refused above.
        if (found == nullptr || SizeofResource(module, found) != size)
            return nullptr;
        return LoadResource(module, found);
    });
}
