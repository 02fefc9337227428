/*
 * Finds the service record of a printer's model by using the spooler's driver name as the key into
 * the model data, with the first supported name as the key when the spooler gives none.
 */
#include "services/model/service_record.h"

#include "services/jobs/printer_access.h"
#include "services/model/toolbox_cap.h"

namespace qx::services {

ModelLookup LookUpModel(const char* printer)
{
    ModelLookup lookup;
    std::string& model = lookup.modelName;
    const auto driver = PrinterDriverName(printer);
    if (driver) {
        model = *driver;
    } else {
        CISStringList names;
        GetAllSupportedRealnames(&names);
        const char* first = names.Find(1);
        model = first ? first : "";
    }
    DWORD size = sizeof lookup.record.words;
    const bool read = GetDataFromSPC(model.c_str(), kModelServiceRecordId, lookup.record.words, &size) != 0;
    if (!read)
        lookup.record = {};
    // A record found through the fallback name still selects a sequence, but this stays false so
    // that the caller can tell.
    lookup.printerRead = read && driver.has_value();
    return lookup;
}

} // namespace qx::services
