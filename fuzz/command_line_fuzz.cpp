// Windows command lines split into arguments: never a crash, and never more characters out
// than went in.
#include "platform/shell/command_line.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string line(size / sizeof(char16_t), u'\0');
    std::memcpy(line.data(), data, line.size() * sizeof(char16_t));
    size_t total = 0;
    for (const std::u16string& argument : qx::shell::SplitCommandLine(line))
        total += argument.size();
    if (total > line.size())
        std::abort();
    return 0;
}
