#pragma once
// Texts of the PJL job header built from outside names.
#include <string>
#include <string_view>

namespace qx::encap {

// The job name as a PJL line may carry it: printable ASCII without '"', ']' and '=', at most
// 40 bytes, so no outside name can end the line or add a command.
std::string SafeJobName(std::string_view name);

} // namespace qx::encap
