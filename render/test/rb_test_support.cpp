/*
 * Records pages for the tests and takes the stored result apart again. RecordedPage opens a list
 * and a page buffer over it, and has to close the buffer before the list. WalkOps then follows a
 * band record from op to op, using OperandBytes to step over operands, and gathers the records and
 * selected objects in a PlayedBand. It holds a lock on one continuation record at a time while
 * reading it. BandOps and OpCodes give a shallower view, the stored ops of one band and their
 * codes.
 */
#include "render/test/rb_test_support.h"

#include <cstring>

#include "common/c32/csfile.h"
#include "inc/spool_file.h"
#include "render/memory/rb_services.h"
#include "render/rb_exports.h"
#include "render/rb_status.h"
#include "render/rpl_playback.h"

namespace qx::render::test {
namespace {

template <class T>
T Read(const BYTE* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Operand bytes of op `op` at `at` (just behind the op byte); -1 for an op the recorder
// never writes or that reads past `end`.
long OperandBytes(BYTE op, const BYTE* at, const BYTE* end)
{
    // Checks only that the count itself can be read; the caller compares the total with what is
    // left. For op 50 a count of 3 gives 2 + 3 × 6 = 20 bytes.
    const auto counted = [&](long countBytes, long per) -> long {
        if (end - at < countBytes)
            return -1;
        const long n = countBytes == 1 ? at[0] : Read<WORD>(at);
        return countBytes + n * per;
    };
    switch (op) {
    case 1: case 3: case 5: case 18: case 21: case 22: case 96:
        return 1;
    case 0: case 2: case 4: case 17: case 26: case 34: case 49: case 64: case 81:
        return 2;
    case 25:
        return 3;
    case 16: case 32: case 65:
        return 4;
    case 27:
        return 10;
    case 36:
        return 19;
    case 19: case 29: case 48: case 84:
        return 0;
    case 28:
        // The count is the second word, behind two other bytes: a count of 3 gives 4 + 12 = 16.
        return end - at < 4 ? -1 : 4 + 4L * Read<WORD>(at + 2);
    case 33:
        return counted(1, 4);
    case 35:
        return counted(1, 2);
    case 50:
        return counted(2, 6);
    case 100:
        return counted(1, 3);
    // Op 20 ends up here too, so WalkOps has to test for the end of the band before it asks for a
    // size.
    default:
        return -1;
    }
}

} // namespace

Bytes OpCodes(const Bytes& ops)
{
    Bytes codes;
    for (const BYTE* at = ops.data(); at < ops.data() + ops.size();) {
        const BYTE op = *at++;
        // Stored before the size is known, so the op that stops the walk is the last code in the
        // result.
        codes.push_back(op);
        const long operands = OperandBytes(op, at, ops.data() + ops.size());
        if (operands < 0)
            break;
        at += operands;
    }
    return codes;
}

PAGESTUFFtag Page(WORD bands, WORD bandHeight, WORD lastHeight, SHORT width, BYTE flags)
{
    PAGESTUFFtag page{};
    page.xRes = page.yRes = 600;
    page.xGdiRes = page.yGdiRes = 600;
    page.sPercent = 100;
    page.wBands = bands;
    page.wBandHeight = bandHeight;
    page.wLastBandHeight = lastHeight;
    // Three bands of 100 rows with a last one of 50 make 50 + 100 × 2 = 250 rows.
    page.wRows = static_cast<WORD>(lastHeight + bandHeight * (bands - 1));
    page.sWidth = width;
    page.bList = 1;
    page.bListFlags = flags;
    return page;
}

RecordedPage::RecordedPage(RenderJob& owner, const PAGESTUFFtag& description, uintptr_t mode)
    : job(owner), page(description)
{
    // In spool mode no list is opened, so list.firstNode stays null and the destructor leaves the
    // list alone. Otherwise bList must be 1 or 2, as it indexes the job's two lists, and the list
    // is registered before RBOpenPage runs so that RenderList can already find it.
    if (!(page.bListFlags & kRPLFlagSpool)) {
        RLOpenPage(&list, &page, 0, nullptr, &job.dc);
        job.page.lists[page.bList - 1] = &list;
    }
    RBOpenPage(&handle, &page, static_cast<DWORD>(mode), nullptr, &job.dc);
}

LONG RecordedPage::Close()
{
    // Set before the outcome is known, so the destructor does not close a second time after a
    // failure.
    closed = true;
    return handle.page != nullptr ? RBClosePage(&handle, &job.dc) : kRBBadPage;
}

RecordedPage::~RecordedPage()
{
    // The buffer goes first because closing it still writes records into the list.
    if (!closed)
        Close();
    if (list.firstNode != nullptr) {
        RLClosePage(&list, &job.dc);
        job.page.lists[page.bList - 1] = nullptr;
    }
}

int32_t WalkOps(RenderPrimitiveList& list, const BYTE* record, PlayedBand& played)
{
    // Id of the continuation record being read and kept locked; 0 while the walk is still in the
    // band's own record.
    DWORD continuation = 0;
    for (;;) {
        const auto header = Read<RPLBandHeader>(record);
        played.records.insert(played.records.end(), record, record + header.hdr.dwLength);
        const BYTE* at = record + sizeof header;
        const BYTE* end = record + header.hdr.dwLength;
        const BYTE* next = nullptr;
        while (at < end && next == nullptr) {
            const BYTE op = *at++;
            if (op == rplop::kEndBand) {
                if (continuation != 0)
                    RLUnlockObject(&list, continuation);
                return 0;
            }
            const long operands = OperandBytes(op, at, end);
            if (operands < 0 || operands > end - at)
                return kREBadOp;
            if (op == rplop::kSelect32 || op == rplop::kRopBrush) {
                // The two ops keep the id in different places: a DWORD at the start, or a WORD
                // behind the one-byte raster operation. Ids from kRPLPlainColour up are not looked
                // up as objects.
                const DWORD id = op == rplop::kSelect32 ? Read<DWORD>(at) : Read<WORD>(at + 1);
                if (id < kRPLPlainColour) {
                    BYTE* object = RLLockObject(&list, id);
                    if (object == nullptr)
                        return kREBadOp;
                    const auto objectHeader = Read<RPLRecordHeader>(object);
                    if (objectHeader.wType == kRPLBandContinuation) {
                        // The next record is already locked here, so the one just left can be let
                        // go: the band's own through RLReleaseBand, a later one by unlocking it.
                        // Nothing is read from it afterwards, since setting `next` ends the inner
                        // loop.
                        if (continuation == 0)
                            RLReleaseBand(&list);
                        else
                            RLUnlockObject(&list, continuation);
                        continuation = id;
                        next = object;
                    } else {
                        // Copied before the unlock, which may drop the object. An id selected
                        // twice keeps the later copy.
                        played.objects[id] = Bytes(object, object + objectHeader.dwLength);
                        RLUnlockObject(&list, id);
                    }
                }
            }
            at += operands;
        }
        // The record ran out with neither an end op nor a link to another record.
        if (next == nullptr)
            return kREBadOp;
        record = next;
    }
}

Bytes BandOps(RenderPrimitiveList& list, WORD band)
{
    // Counts from 0, whereas PlayAll hands RLRenderRPL numbers from 1. Continuation records are
    // not followed.
    const RPLBandEntry& entry = list.bands[band];
    if (entry.address == nullptr)
        return {};
    return Bytes(entry.address + sizeof(RPLBandHeader), entry.address + entry.length);
}

} // namespace qx::render::test
