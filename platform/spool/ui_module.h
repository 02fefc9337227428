#pragma once
// The printer driver's user-interface module as the spooler reaches it: the module named as
// the printer's driver configuration file, loaded for as long as the object lives.
#include <optional>
#include <string>
#include <string_view>

#include "platform/module/module.h"
#include "platform/win/last_error.h"

namespace qx::spool {

// The name of the printer a handle was opened on; none for a handle that names no printer.
std::optional<std::u16string> HandlePrinterName(HANDLE printer);

class UiModule {
public:
    explicit UiModule(std::u16string_view printerName);
    ~UiModule();
    UiModule(const UiModule&) = delete;
    UiModule& operator=(const UiModule&) = delete;

    // The entry point by name; none, with the last error set, when the module or the entry is missing.
    template <class Function>
    Function* Entry(const char* name) const
    {
        FARPROC address = module_ != nullptr ? GetProcAddress(module_, name) : nullptr;
        if (address == nullptr)
            SetLastError(module_ == nullptr ? ERROR_MOD_NOT_FOUND : ERROR_PROC_NOT_FOUND);
        return reinterpret_cast<Function*>(address);
    }

private:
    HMODULE module_ = nullptr;
};

} // namespace qx::spool
