/*
 * Upper-cases the name while it is still UTF-16 and only then converts it.
 */
#include "platform/store/name_fold.h"

#include "platform/win/code_page.h"
#include "platform/win/wide_string.h"

namespace qx::store {

std::string FoldedUtf8(std::u16string_view name)
{
    return Utf16ToUtf8Lossless(ToUpper(name));
}

} // namespace qx::store
