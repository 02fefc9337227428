// QELTATRE: the texts of the printer services that vary with the printer family: captions,
// the test-page texts and the hardware information.
#include "platform/module/module.h"

namespace {

constexpr QxStringEntry kStrings[] = {
    {804, u"Printer Information"},
    {1537, u"The printer prints a page that shows its settings and the state of its ink. "
           u"Load plain paper and click Print."},
    {1541, u"&Print"},
    {1542, u"Print a Test Page"},
    {1576, u"Print a Diagnostic Page"},
    {1577, u"The printer prints a diagnostic page for service. Load plain paper and click Print."},
    {1669, u"The printer reports its hardware through the status monitor. Open the printer's "
           u"status window to see the installed printheads and accessories."},
    {1698, u"Communication Test"},
};

const QxResourceTable kTable = {nullptr, 0, kStrings, std::size(kStrings)};

} // namespace

QX_MODULE_RESOURCES(kTable)
