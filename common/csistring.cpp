// The CSi set on the internal characters, built once per character width.
#include "common/csstring.h"

#include <limits>

#include "common/csconvert.h"
#include "common/csstringexports.h"

extern "C" {

QX_CS_STRING_EXPORTS(CSi, CSiChar)

int32_t CSChar2iChar(CSiChar* d, const char* s)
{
    return CSChar2iCharL(d, s, std::numeric_limits<DWORD>::max());
}

int32_t CSChar2iCharL(CSiChar* d, const char* s, DWORD n)
{
    if (d == nullptr || s == nullptr || n == 0)
        return 1;
    qx::common::WidenInto(d, s, n);
    return 0;
}

char* CSiChar2Char(char* d, const CSiChar* s)
{
    if (d != nullptr && s != nullptr)
        qx::common::NarrowInto(d, s);
    return d;
}

}
