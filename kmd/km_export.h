#pragma once
// The module is built with hidden symbols; only what carries this mark is exported.
#define KM_EXPORT extern "C" __attribute__((visibility("default")))
