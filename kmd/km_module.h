#pragma once
// What the module knows about itself: its handle and the directory its partners sit in.
#include <string>

#include "platform/win/types.h"

// The handle DllMain was last called with; null before the first call.
HINSTANCE KMModuleHandle();

// The directory of the module file, without a trailing separator; empty when unknown.
const std::u16string& KMModuleDirectory();
