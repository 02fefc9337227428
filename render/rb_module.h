#pragma once
// What the module keeps from its attach.
#include "platform/win/types.h"

namespace qx::render {

void AttachModule(HINSTANCE instance);
HINSTANCE ModuleHandle();
// Systems before 3.50 pass polygon point counts as 16-bit values.
bool OldSystem();

} // namespace qx::render
