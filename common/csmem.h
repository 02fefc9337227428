#pragma once
// The memory services of the common library: memory objects and their flat interface,
// blocks and collections, raw memory routines.
#include "common/csmemapi.h"
#include "common/csmemblock.h"
#include "common/csmemcollection.h"
#include "common/csmemfunc.h"
#include "common/csmemobject.h"
