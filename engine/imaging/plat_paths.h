#pragma once
// 8-bit paths in the system's form (backslash separators) and numbered temporary names.
#include <string>
#include <string_view>

// The path cut after its last backslash (empty when it has none).
std::string PlatPathDir(std::string_view path);
// The part after the last backslash, without its last extension.
std::string PlatPathBaseName(std::string_view path);
// The last extension of the name, including its dot, or empty.
std::string PlatPathExt(std::string_view path);
// Directory, a backslash when it does not end in one, name, a dot when the extension
// does not start with one, extension; any part may be empty.
std::string PlatPathBuild(std::string_view directory, std::string_view name, std::string_view extension);
// "IPP0nnnn.tmp" with nnnn the process-wide counter modulo 10,000; the counter advances.
std::string PlatMakeTempName();
