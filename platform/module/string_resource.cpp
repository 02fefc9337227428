// LoadString over the string lists of a module's resource tables.
#include "platform/module/module_registry.h"
#include "platform/module/resource.h"
#include "platform/win/code_page.h"
#include "platform/win/last_error.h"

#include <optional>
#include <string_view>

namespace qx::module {
namespace {

// Tells a missing string (nullopt, last error set) from one that is present without text (an empty
// view, no error). Tables are searched in the order they are stored in the record, and the first
// entry with the id wins.
std::optional<std::u16string_view> FindString(HINSTANCE instance, UINT id)
{
    const std::optional<ModuleRecord> record = ModuleRegistry::Instance().Find(instance);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }
    for (const QxResourceTable* table : record->resources) {
        if (table->strings == nullptr)
            continue;
        for (const QxStringEntry& entry : std::span(table->strings, table->stringCount)) {
            // The id is compared at full width, so 70001 does not match an entry numbered 4465,
            // its low 16 bits.
            if (entry.id == id)
                return entry.text ? std::u16string_view(entry.text) : std::u16string_view();
        }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return std::nullopt;
}

int LoadWide(HINSTANCE instance, UINT id, LPWSTR buffer, int size)
{
    if (buffer == nullptr || size < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::optional<std::u16string_view> text = FindString(instance, id);
    // Nothing is copied in this mode: the caller gets a pointer into the module's own table, good
    // only while the module stays loaded. If the string is missing, the buffer is left untouched.
    if (size == 0) {
        if (!text)
            return 0;
        *reinterpret_cast<LPCWSTR*>(buffer) = text->data();
        return static_cast<int>(text->size());
    }
    // A missing string is treated as empty, so the buffer is still terminated. For "Hello" and
    // size 5, four characters are copied, the terminator goes to index 4 and 4 is returned.
    const std::u16string_view found = text.value_or(std::u16string_view());
    const size_t count = found.copy(buffer, static_cast<size_t>(size) - 1);
    buffer[count] = u'\0';
    return static_cast<int>(count);
}

int LoadNarrow(HINSTANCE instance, UINT id, LPSTR buffer, int size)
{
    // Size 0 is refused, unlike in LoadWide: the tables hold UTF-16, so there is no UTF-8 text to
    // point to.
    if (buffer == nullptr || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::optional<std::u16string_view> text = FindString(instance, id);
    const std::string utf8 = qx::Utf16ToUtf8(text.value_or(std::u16string_view()));
    // The limit counts bytes, so the cut is made after the conversion.
    const size_t count = utf8.copy(buffer, qx::WholeCharacterPrefixLength(utf8, static_cast<size_t>(size) - 1));
    buffer[count] = '\0';
    return static_cast<int>(count);
}

} // namespace
} // namespace qx::module

extern "C" {

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size)
{
    return qx::CatchToLastError(0, [&] { return qx::module::LoadWide(instance, id, buffer, size); });
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size)
{
    return qx::CatchToLastError(0, [&] { return qx::module::LoadNarrow(instance, id, buffer, size); });
}

} // extern "C"
