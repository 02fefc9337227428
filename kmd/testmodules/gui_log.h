#pragma once
// What the recording user-interface module (the test QELTAGUI) keeps: every call with its
// ordinal and arguments, and the answer each ordinal gives. It exports ordinals 1, 2, 3, 5,
// 7 and 8 only; 4, 6 and 9 are missing.
#include <cstdint>
#include <vector>

namespace kmt {

struct GuiCall {
    int ordinal;
    std::vector<uintptr_t> arguments;
};

struct GuiLog {
    std::vector<GuiCall> calls;
    // Answer of ordinal n at index n.
    intptr_t answers[10] = {};
};

// The module's "KmtGui".
using GuiLogFn = GuiLog* (*)();

} // namespace kmt
