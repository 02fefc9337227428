// Dialog templates read from resource bytes: any text gives a template or none, never a fault.
#include "platform/window/dialog_template.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto parsed = qx::window::ParseDialogTemplate(std::string_view(reinterpret_cast<const char*>(data), size));
    if (parsed) {
        for (const auto& item : parsed->items)
            (void)item.className.size();
    }
    return 0;
}
