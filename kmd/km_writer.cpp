/*
 * Turns chunks into back-end writes: Write decides whether a chunk waits, joins the waiting ones
 * or goes out alone, and KMWritePacket turns a failure into an error code, an emptied buffer and
 * the job's error flag. Hold and Flush share the fill count and write pointer in the PDEV, which
 * Append and Empty keep in step. Chunks leave in the order they came, because waiting ones are
 * written before a later one is sent alone.
 */
#include "kmd/km_writer.h"

#include <cstring>
#include <new>

#include "kmd/km_backend.h"
#include "platform/win/last_error.h"

namespace {

void Mark(void* chunk)
{
    DWORD type;
    // Copied in and out because the chunk may be unaligned. The bit lands in the caller's own
    // memory, and the chunk must have at least 4 bytes.
    std::memcpy(&type, chunk, sizeof type);
    type |= kKMGroupComplete;
    std::memcpy(chunk, &type, sizeof type);
}

// While KM_STARTBANDING is out, a written count of 1 is the back end asking for one pass per
// page; otherwise a write is taken only whole. Without a job there is no one to take it.
bool Send(KMPDEV* pdev, void* data, DWORD size)
{
    DWORD written = 0;
    if (pdev->hBackEndJob == nullptr || DrvSplWritePrinter(pdev->hBackEndJob, data, size, &written) == FALSE)
        return false;
    // Tested before the size comparison, which would take a count of 1 for a failure.
    if (pdev->dwBandState == kKMBandStarting && written == 1) {
        pdev->bSinglePass = 1;
        return true;
    }
    return written == size;
}

bool SendAlone(KMPDEV* pdev, void* data, DWORD size, bool complete)
{
    if (complete)
        Mark(data);
    return Send(pdev, data, size);
}

void Empty(KMPACKETBUFFER& buffer)
{
    buffer.cjFill = 0;
    buffer.pWrite = buffer.pBase;
}

bool WriteBuffer(KMPDEV* pdev, bool complete)
{
    KMPACKETBUFFER& buffer = pdev->packets;
    // The buffer's first word is the type of its first chunk, so something must be waiting here.
    if (complete)
        Mark(buffer.pBase);
    const bool sent = Send(pdev, buffer.pBase, buffer.cjFill);
    // Emptied even after a failed write, so the lost chunks are not sent again.
    Empty(buffer);
    return sent;
}

bool Fits(const KMPACKETBUFFER& buffer, DWORD size)
{
    // cjFill stays within cjCapacity, so this subtraction cannot wrap as cjFill + size could.
    return size <= buffer.cjCapacity - buffer.cjFill;
}

void Append(KMPACKETBUFFER& buffer, const void* data, DWORD size)
{
    std::memcpy(buffer.pWrite, data, size);
    buffer.pWrite += size;
    buffer.cjFill += size;
}

// More chunks of the group follow and this one may wait.
bool Hold(KMPDEV* pdev, void* data, DWORD size)
{
    KMPACKETBUFFER& buffer = pdev->packets;
    if (Fits(buffer, size)) {
        Append(buffer, data, size);
        return true;
    }
    // With 4000 of 4096 bytes used, a chunk of 200 sends the 4000 unmarked and then waits itself;
    // one of 5000 goes out alone after them.
    if (buffer.cjFill > 0 && !WriteBuffer(pdev, false))
        return false;
    if (size <= buffer.cjCapacity) {
        Append(buffer, data, size);
        return true;
    }
    return SendAlone(pdev, data, size, false);
}

// The chunk completes its group, or must not wait.
bool Flush(KMPDEV* pdev, void* data, DWORD size, bool complete)
{
    KMPACKETBUFFER& buffer = pdev->packets;
    if (buffer.cjFill == 0)
        return SendAlone(pdev, data, size, complete);
    // With 4000 bytes waiting, a last chunk of 50 joins them in one write of 4050; one of 200
    // makes two writes, of which only the second is marked.
    if (Fits(buffer, size)) {
        Append(buffer, data, size);
        return WriteBuffer(pdev, complete);
    }
    return WriteBuffer(pdev, false) && SendAlone(pdev, data, size, complete);
}

bool Write(KMPDEV* pdev, void* data, DWORD size, DWORD remaining, bool buffered)
{
    if (!buffered && pdev->packets.cjFill > 0 && !WriteBuffer(pdev, false))
        return false;
    if (remaining != 0 && buffered)
        return Hold(pdev, data, size);
    return Flush(pdev, data, size, remaining == 0);
}

} // namespace

int32_t KMWritePacket(KMPDEV* pdev, void* data, DWORD size, DWORD remaining, BOOL buffered)
{
    // Cleared so that a non-zero value after a failure is known to be the back end's.
    SetLastError(ERROR_SUCCESS);
    if (Write(pdev, data, size, remaining & 0xFFFF, buffered != FALSE))
        return 0;
    KMFailGroup(pdev);
    // The back end's own reason, when it gave one, is what the application needs to hear.
    if (GetLastError() == ERROR_SUCCESS)
        SetLastError(ERROR_WRITE_FAULT);
    return kKMWriteFailed;
}

int32_t KMSendError(KMPDEV* pdev, LONG value)
{
    if (pdev == nullptr)
        return 0;
    // Rebuilt on each call, since Mark sets the completing bit in the packet itself.
    pdev->errorPacket = KM_ERROR_PACKET{KM_ERROR, value, kKMErrorMarker};
    return KMWritePacket(pdev, &pdev->errorPacket, sizeof pdev->errorPacket, 0, FALSE);
}

int32_t KMSendCancelGroup(KMPDEV* pdev)
{
    DWORD cancel = kKMGroupComplete | KM_CANCELGROUP;
    return KMWritePacket(pdev, &cancel, sizeof cancel, 0, FALSE);
}

void KMFailGroup(KMPDEV* pdev)
{
    if (pdev->packets.pBase != nullptr)
        Empty(pdev->packets);
    pdev->flJob |= kKMJobError;
}

BOOL KMInitPacketBuffer(KMPACKETBUFFER* buffer)
{
    auto* bytes = new (std::nothrow) BYTE[kKMPacketBufferSize]();
    if (bytes == nullptr)
        return FALSE;
    *buffer = KMPACKETBUFFER{bytes, bytes, kKMPacketBufferSize, 0};
    return TRUE;
}

void KMFreePacketBuffer(KMPACKETBUFFER* buffer)
{
    // The buffer is left with null pointers and capacity 0, so a second call deletes nothing and
    // later chunks go out alone.
    delete[] buffer->pBase;
    *buffer = KMPACKETBUFFER{};
}
