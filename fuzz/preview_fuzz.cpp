// The settings preview on settings images and job records from the fuzzer, as applications and
// Quick Sets hand them in: every item of a dialog drawn through the module's DM and NT exports,
// with any mask. No input may crash, and every drawing object the module makes is given back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_machine_root.h"
#include "fuzz/fuzz_printer.h"
#include "inc/privdevmode.h"
#include "platform/module/module.h"
#include "platform/window/winuser.h"
#include "ui/driverui/devmode/settings_image.h"
#include "ui/preview/preview_exports.h"
#include "ui/preview/preview_settings.h"

namespace {

constexpr char16_t kPrinter[] = u"Fuzzed preview QX7";
constexpr WORD kBase = 4070;
constexpr char kTemplate[] = R"(DIALOG 0 0 200 120
FONT 8 "MS Shell Dlg"
CONTROL "" 4071 static SS_OWNERDRAW 2 2 40 50
CONTROL "" 4072 static SS_OWNERDRAW 2 54 40 10
CONTROL "" 4073 static SS_OWNERDRAW 44 2 16 16
CONTROL "" 4074 static SS_OWNERDRAW 62 2 60 50
CONTROL "" 4075 static SS_OWNERDRAW 62 54 60 10
CONTROL "" 4076 static SS_OWNERDRAW 2 66 60 50
CONTROL "" 4077 static SS_OWNERDRAW 124 2 60 10
)";

decltype(&DrawCPreviewDM) g_dm = nullptr;
decltype(&DrawCPreviewNT) g_nt = nullptr;
HWND g_dialog = nullptr;

void RequireNothingLeft(DWORD before)
{
    if (GetGuiResources(nullptr, GR_GDIOBJECTS) != before)
        std::abort();
}

// A job record as long as its size fields say, but never shorter than the public part: a record
// without its private part ends where its public part does, as an application's may.
std::vector<std::byte> RecordBytes(const uint8_t* data, size_t size)
{
    DEVMODEW head{};
    std::memcpy(&head, data, std::min(size, sizeof head));
    std::vector<std::byte> bytes(std::max(sizeof head, size_t{head.dmSize} + head.dmDriverExtra));
    std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::UseOwnMachineRoot("qx-preview-fuzz");
    qx::fuzz::InstallQx7Printer(kPrinter);
    const std::string path = std::string(QX_DRIVER_DIR) + "/libqeltasum.so";
    const std::u16string wide(path.begin(), path.end());
    const HMODULE module = LoadLibraryW(wide.c_str());
    if (!module)
        std::abort();
    g_dm = reinterpret_cast<decltype(g_dm)>(GetProcAddress(module, "DrawCPreviewDM"));
    g_nt = reinterpret_cast<decltype(g_nt)>(GetProcAddress(module, "DrawCPreviewNT"));
    g_dialog = CreateDialogIndirectParamW(nullptr, kTemplate, nullptr,
                                          [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    if (!g_dm || !g_nt || !g_dialog)
        std::abort();
    return 0;
}

// Byte 0: bit 0 the job record, else the settings image; bit 1 the fuzzed printer name is
// replaced by the installed printer's, so that the model's papers are used. Bytes 1 and 2: the
// item mask. The rest: the record, zero-filled when short (a job record to the length its size
// fields give).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const bool record = data[0] & 1;
    const bool installed = data[0] & 2;
    const DWORD mask = data[1] | (data[2] << 8);
    const DWORD before = GetGuiResources(nullptr, GR_GDIOBJECTS);
    if (record) {
        const std::vector<std::byte> job = RecordBytes(data + 3, size - 3);
        g_nt(g_dialog, kBase, mask, nullptr, reinterpret_cast<const DEVMODEW*>(job.data()),
             installed ? kPrinter : nullptr);
    } else {
        SHEETSETTINGS image{};
        std::memcpy(&image, data + 3, std::min(size - 3, sizeof image));
        if (installed) {
            std::memset(image.ssPrinterName, 0, sizeof image.ssPrinterName);
            std::memcpy(image.ssPrinterName, kPrinter, sizeof kPrinter);
        }
        g_dm(g_dialog, kBase, mask, nullptr, &image);
    }
    RequireNothingLeft(before);
    return 0;
}
