// A stand-in for QELTADDI: opens jobs, records every write of the KM packet stream,
// reassembles the groups the way the graphics back end does, and answers as the test asks.
#include <algorithm>
#include <cstring>
#include <memory>

#include "inc/km_packets.h"
#include "kmd/testmodules/backend_log.h"
#include "platform/module/module.h"

namespace {

// The object's address is the job's handle. Closed jobs stay in the list, so their addresses are
// not reused and a late call on one is recognised.
struct FakeJob {
    int number;
    bool open;
};

kmt::BackEndLog backEndLog;
std::vector<std::unique_ptr<FakeJob>> jobs;

// A chunk shorter than 4 bytes leaves the upper bytes zero: 34 12 gives 0x1234.
DWORD FirstWord(const std::vector<BYTE>& bytes)
{
    DWORD word = 0;
    std::memcpy(&word, bytes.data(), std::min(bytes.size(), sizeof word));
    return word;
}

// The handle is only compared and never dereferenced, so any value may be passed. A miss counts as
// misuse.
FakeJob* OpenJob(HANDLE handle)
{
    for (const auto& job : jobs) {
        if (job.get() == handle && job->open)
            return job.get();
    }
    ++backEndLog.misuse;
    return nullptr;
}

// A call on a job that is not open is still logged, with the number -1.
void Note(const char* call, HANDLE handle)
{
    FakeJob* job = OpenJob(handle);
    backEndLog.calls.push_back(std::string(call) + " " + std::to_string(job ? job->number : -1));
    backEndLog.callsAfterWrites.push_back(backEndLog.writes.size());
}

// Size, type and marker must all match. A notice is recorded apart from the groups, so one
// arriving in the middle of a group does not disturb its reassembly.
bool IsErrorNotice(const std::vector<BYTE>& chunk)
{
    if (chunk.size() != sizeof(KM_ERROR_PACKET))
        return false;
    KM_ERROR_PACKET notice;
    std::memcpy(&notice, chunk.data(), sizeof notice);
    if ((notice.dwType & ~kKMGroupComplete) != KM_ERROR || notice.dwMarker != kKMErrorMarker)
        return false;
    backEndLog.errorNotices.push_back(notice.lError);
    return true;
}

struct Answer {
    BOOL result;
    DWORD written;
};

// The group is complete: record it and answer for it.
Answer Complete(DWORD completingType, DWORD size)
{
    // Needs at least one pending chunk: the group's type comes from the first chunk, but whether
    // it is cancelled comes from the one that completed it.
    kmt::Group group;
    group.type = FirstWord(backEndLog.pending.front()) & ~kKMGroupComplete;
    group.cancelled = (completingType & KM_CANCELGROUP) != 0;
    group.chunks = std::move(backEndLog.pending);
    backEndLog.pending.clear();
    backEndLog.groups.push_back(std::move(group));
    const DWORD type = backEndLog.groups.back().type;
    // Tested before the configured failures, so cancelling a group succeeds even when its type is
    // set to fail.
    if (backEndLog.groups.back().cancelled)
        return {TRUE, size};
    if (type == backEndLog.answers.failGroupType) {
        backEndLog.failed = true;
        return {FALSE, 0};
    }
    if (type == KM_QUERYFONT)
        return {backEndLog.answers.queryFontAnswer, size};
    if (type == KM_STARTBANDING && backEndLog.answers.singlePass)
        return {TRUE, 1};
    return {TRUE, size};
}

// Appends to the last pending chunk, which StartBulk left empty for this. With cPieces = 3 the
// first two pieces just count down and the third may complete the group.
Answer ContinueBulk(const std::vector<BYTE>& chunk, DWORD size)
{
    auto& data = backEndLog.pending.back();
    data.insert(data.end(), chunk.begin(), chunk.end());
    if (--backEndLog.bulkLeft != 0 || !backEndLog.completeAfterBulk)
        return {TRUE, size};
    backEndLog.completeAfterBulk = false;
    // The header is the last chunk but one, just before the joined data.
    return Complete(FirstWord(backEndLog.pending[backEndLog.pending.size() - 2]), size);
}

Answer StartBulk(std::vector<BYTE> chunk, DWORD size)
{
    // The completion bit on a bulk header applies once its pieces have arrived, so it is
    // remembered and removed from the stored header.
    DWORD type = FirstWord(chunk);
    backEndLog.completeAfterBulk = (type & kKMGroupComplete) != 0;
    type &= ~kKMGroupComplete;
    std::memcpy(chunk.data(), &type, sizeof type);
    KM_SURFACE_PACKET head{};
    std::memcpy(&head, chunk.data(), std::min(chunk.size(), sizeof head));
    backEndLog.pending.push_back(std::move(chunk));
    backEndLog.pending.emplace_back();
    backEndLog.bulkLeft = head.cPieces;
    // Without pieces no later write would complete the group, so it is done here.
    if (head.cPieces == 0 && backEndLog.completeAfterBulk)
        return Complete(type, size);
    return {TRUE, size};
}

Answer Take(std::vector<BYTE> chunk, DWORD size)
{
    // Must come before the type is read: bulk pieces are raw data, and their first bytes could
    // look like flags.
    if (backEndLog.bulkLeft != 0)
        return ContinueBulk(chunk, size);
    const DWORD type = FirstWord(chunk);
    if ((type & kKMBulkHeader) != 0)
        return StartBulk(std::move(chunk), size);
    backEndLog.pending.push_back(std::move(chunk));
    if ((type & kKMGroupComplete) == 0)
        return {TRUE, size};
    return Complete(type, size);
}

HANDLE KVDrvSplStartDoc(HANDLE printer, DWORD jobId, DWORD flag)
{
    backEndLog.startDocs.push_back({printer, jobId, flag});
    backEndLog.calls.push_back("StartDoc");
    backEndLog.callsAfterWrites.push_back(backEndLog.writes.size());
    if (backEndLog.answers.refuseJob)
        return nullptr;
    // The number is the job's index in the list. A reset does not empty the list, so numbers run
    // on from one test to the next.
    jobs.push_back(std::make_unique<FakeJob>(FakeJob{static_cast<int>(jobs.size()), true}));
    return jobs.back().get();
}

HANDLE DrvSplStartDoc(HANDLE printer, DWORD jobId)
{
    return KVDrvSplStartDoc(printer, jobId, 0);
}

BOOL DrvSplWritePrinter(HANDLE job, LPVOID buffer, DWORD size, LPDWORD written)
{
    ++backEndLog.writesTaken;
    backEndLog.bytesTaken += size;
    // In this mode the job, the error notices and the groups are not looked at, and no configured
    // write failure applies.
    if (!backEndLog.answers.keepWrites) {
        if (backEndLog.gathered.size() < size)
            backEndLog.gathered.resize(size);
        std::memcpy(backEndLog.gathered.data(), buffer, size);
        *written = size;
        return TRUE;
    }
    std::vector<BYTE> chunk(static_cast<BYTE*>(buffer), static_cast<BYTE*>(buffer) + size);
    // Stored before any check, so refused writes count too. With failWrite = 2 the second write
    // brings the size to 2 and fails, and the failed flag then refuses the rest; 0 never matches,
    // as the size is at least 1 here.
    backEndLog.writes.push_back(chunk);
    *written = 0;
    if (OpenJob(job) == nullptr)
        return FALSE;
    if (backEndLog.failed || backEndLog.writes.size() == backEndLog.answers.failWrite) {
        backEndLog.failed = true;
        return FALSE;
    }
    if (IsErrorNotice(chunk)) {
        *written = size;
        return TRUE;
    }
    const Answer answer = Take(std::move(chunk), size);
    *written = answer.written;
    return answer.result;
}

BOOL DrvSplEndDoc(HANDLE job)
{
    Note("EndDoc", job);
    return backEndLog.answers.failEnd ? FALSE : TRUE;
}

BOOL DrvSplClose(HANDLE job)
{
    // Noted while the job is still open, so the log gets its number. The job is closed even when
    // the answer is set to FALSE.
    Note("Close", job);
    if (FakeJob* open = OpenJob(job))
        open->open = false;
    return backEndLog.answers.failEnd ? FALSE : TRUE;
}

BOOL DrvSplStartPage(HANDLE job)
{
    Note("StartPage", job);
    return TRUE;
}

BOOL DrvSplEndPage(HANDLE job)
{
    Note("EndPage", job);
    return TRUE;
}

BOOL DrvSplAbort(HANDLE job)
{
    Note("Abort", job);
    return TRUE;
}

kmt::BackEndLog* LogOfBackEnd()
{
    return &backEndLog;
}

void ResetBackEnd(const kmt::Answers* answers)
{
    // Assigned in place, so a pointer obtained from LogOfBackEnd stays valid. A half-gathered
    // group and the failed flag go with the rest.
    backEndLog = kmt::BackEndLog{};
    if (answers != nullptr)
        backEndLog.answers = *answers;
}

// The export table holds one pointer type, so whoever looks up an entry must cast it back to the
// function's real signature before calling.
template <class Function>
FARPROC Address(Function* function)
{
    return reinterpret_cast<FARPROC>(function);
}

const QxExportEntry kExports[] = {
    {101, "DrvSplStartDoc", Address(&DrvSplStartDoc)},
    {102, "DrvSplWritePrinter", Address(&DrvSplWritePrinter)},
    {103, "DrvSplEndDoc", Address(&DrvSplEndDoc)},
    {104, "DrvSplClose", Address(&DrvSplClose)},
    {105, "DrvSplStartPage", Address(&DrvSplStartPage)},
    {106, "DrvSplEndPage", Address(&DrvSplEndPage)},
    {107, "DrvSplAbort", Address(&DrvSplAbort)},
    {108, "KVDrvSplStartDoc", Address(&KVDrvSplStartDoc)},
    {200, "KmtBackEnd", Address(&LogOfBackEnd)},
    {201, "KmtResetBackEnd", Address(&ResetBackEnd)},
};

} // namespace

QX_MODULE_EXPORTS(kExports)
