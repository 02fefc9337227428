#pragma once
// Splitting a Windows command line into its arguments, by the rules Windows programs use
// to read their own command line, so that no text ever reaches a shell.
//
// The program name (first argument) ends at the first blank, or, when it begins with a
// quote, at the next quote; backslashes in it are plain characters. In every later argument:
// blanks (space, tab) outside quotes separate arguments; a quote toggles quoting; 2n
// backslashes before a quote give n backslashes and the quote acts, 2n+1 give n
// backslashes and a literal quote; "" inside quotes gives a literal quote and quoting
// goes on; backslashes not before a quote stay as they are.
#include <string>
#include <string_view>
#include <vector>

namespace qx::shell {

std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

} // namespace qx::shell
