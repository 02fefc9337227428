#pragma once
// The print host's program: the command line read, the files checked, the job printed and
// where it went told. Statuses: 0 printed, 1 a file or the job failed, 2 a bad command line.
#include <cstdio>
#include <ostream>
#include <span>
#include <string_view>

namespace qx::print {

inline constexpr int kPrinted = 0;
inline constexpr int kFailed = 1;
inline constexpr int kBadCommandLine = 2;

// Messages go to `err` as one line each; page progress to `progress` when it is a terminal.
int RunPrintHost(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err, FILE* progress);

} // namespace qx::print
