/*
 * Builds a settings sheet on the heap and returns it only once it reports ready.
 */
#include "ui/driverui/entry/settings_sheet_entry.h"

#include "ui/sheet/settings_sheet.h"

CDialogBase* CreateSettingsSheet(AddPageFunction addPage, PROPSHEETUI_INFO* info, HINSTANCE instance, HANDLE printer,
                                 const SHEETSETTINGS& image)
{
    auto sheet = std::make_unique<CSettingsSheet>(nullptr, instance, &image, reinterpret_cast<const void*>(addPage),
                                                  info, 0, printer);
    // The caller owns the returned sheet; one not ready is destroyed here and yields null.
    return sheet->IsReady() ? sheet.release() : nullptr;
}
