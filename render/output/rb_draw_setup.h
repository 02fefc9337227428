#pragma once
// The arguments of RBOutput and what every drawing call sets up from them.
#include "render/output/rb_output.h"

struct RBDEVICE;

namespace qx::render {

struct RBPhysBrush;
struct RBPhysPen;

struct RBOutputArgs {
    RBDEVICE* handle;
    void* target;
    WORD style;
    WORD count;
    const KVPOINT* points;
    RBPhysPen* pen;
    RBPhysBrush* brush;
    const DRAWMODE* mode;
    const KVRECT* clip;
    const _tagKVPENSTYLE* penStyle;
    const DWORD* counts; // 16-bit values on systems before 3.50
    void* osDC;
};

inline constexpr int kSetupRefused = -1;
inline constexpr int kSetupFailed = -2;

// Target, clip, pen, brush, ROP3 and thickening of one call: 0, kSetupRefused (target
// refused) or kSetupFailed (the job holds an error).
int RBSetupDraw(const RBOutputArgs& args, RBDrawState& state);

WORD RBOutputRecord(const RBOutputArgs& args);

} // namespace qx::render
