#pragma once
// The small fixed tables: ink gains (140) and the debug-capture switch word and base
// path (995, 996).
#include "tools/htgen/table.h"

namespace qx::htgen {

Table InkGains140();
Tables DebugCapture();

} // namespace qx::htgen
