#pragma once
// What the recording back end (the test QELTADDI) keeps of a job, and the answers a test
// sets for it. The test reaches the log through the module's export "KmtBackEnd".
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace kmt {

struct Answers {
    bool refuseJob = false;       // KVDrvSplStartDoc answers null
    bool singlePass = false;      // a completed KM_STARTBANDING is answered with written = 1
    size_t failWrite = 0;         // the n-th write (1-based) fails, and every later one
    DWORD failGroupType = 0;      // a completed group of this type fails, and every later write
    BOOL queryFontAnswer = FALSE; // the answer to KM_QUERYFONT
    bool keepWrites = true;       // false: every write is gathered into one reused area, counted and taken whole
    bool failEnd = false;         // DrvSplEndDoc and DrvSplClose answer FALSE: the job could not be finished
};

// One reassembled group: its chunks in arrival order, bulk data joined into one chunk.
struct Group {
    DWORD type = 0;
    bool cancelled = false;
    std::vector<std::vector<BYTE>> chunks;
};

struct StartDocCall {
    HANDLE printer = nullptr;
    DWORD jobId = 0;
    DWORD flag = 0;
};

struct BackEndLog {
    Answers answers;
    std::vector<std::vector<BYTE>> writes;
    std::vector<Group> groups;
    std::vector<LONG> errorNotices;
    // "StartDoc", "EndDoc", "Close", "StartPage", "EndPage", "Abort" with the job's number,
    // and how many writes had come before each.
    std::vector<std::string> calls;
    std::vector<size_t> callsAfterWrites;
    std::vector<StartDocCall> startDocs;
    // Calls on a job that was never opened or is already closed.
    unsigned misuse = 0;
    // Every write taken, kept or not, and the area writes that are not kept are gathered in.
    size_t writesTaken = 0;
    uint64_t bytesTaken = 0;
    std::vector<BYTE> gathered;

    // Reassembly state.
    std::vector<std::vector<BYTE>> pending;
    DWORD bulkLeft = 0;
    bool completeAfterBulk = false;
    bool failed = false;
};

} // namespace kmt

namespace kmt {
// The module's "KmtBackEnd" and "KmtResetBackEnd"; a reset forgets everything and sets the
// answers for what follows.
using BackEndLogFn = BackEndLog* (*)();
using ResetBackEndFn = void (*)(const Answers* answers);
} // namespace kmt
