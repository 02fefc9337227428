#pragma once
// Matching a requested resource type or name (a number, a string, or "#number") against a
// table's QxResourceName.
#include "platform/module/resource_table.h"
#include "platform/win/types.h"

namespace qx::module {

bool ResourceNameMatches(const QxResourceName& stored, LPCWSTR requested);

} // namespace qx::module
