// The module the tests load by name. Built twice, into two directories, told apart by
// QXT_IDENTITY ("a" or "b").
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/module/testmodules/ledger.h"

#include <iterator>

#define QXT_EVENT(what) "partner-" QXT_IDENTITY ":" what

extern "C" int QxtShared();

namespace {
HINSTANCE instance = nullptr;
}

extern "C" int PartnerAnswer()
{
    return 42;
}

extern "C" const char* PartnerIdentity()
{
    return QXT_IDENTITY;
}

extern "C" HINSTANCE PartnerInstance()
{
    return instance;
}

// Bound by name only: it is not in the ordinal table.
extern "C" int PartnerOwnSymbol()
{
    return QxtShared() + 1;
}

// Default visibility on purpose: the clash module defines the same name.
extern "C" const QxExportEntry QxtExports[] = {
    {7, "PartnerAnswer", reinterpret_cast<FARPROC>(&PartnerAnswer)},
    {8, "PartnerIdentity", reinterpret_cast<FARPROC>(&PartnerIdentity)},
    {9, "PartnerInstance", reinterpret_cast<FARPROC>(&PartnerInstance)},
};
QX_MODULE_EXPORTS(QxtExports)

namespace {

const unsigned char kBitmap[] = {'B', 'M', 1, 2, 3, 4};
const unsigned char kModelGerman[] = {2, 0, 4, 9};
const unsigned char kModelEnglish[] = {1, 0, 3, 3};
const unsigned char kMenu[] = {0x10, 0x20};
const unsigned char kHalftone[] = {0xAA, 0xBB, 0xCC};

const QxResourceEntry kFirstEntries[] = {
    {{2, nullptr}, {2768, nullptr}, 0, kBitmap, sizeof kBitmap},
    {{555, nullptr}, {1001, nullptr}, 1031, kModelGerman, sizeof kModelGerman},
    {{555, nullptr}, {1001, nullptr}, 1033, kModelEnglish, sizeof kModelEnglish},
    {{4, nullptr}, {0, u"HACKER_MENU"}, 1033, kMenu, sizeof kMenu},
};
const QxStringEntry kFirstStrings[] = {{100, u"first table"}};
const QxResourceTable kFirstTable{kFirstEntries, std::size(kFirstEntries), kFirstStrings, std::size(kFirstStrings)};

const QxResourceEntry kSecondEntries[] = {
    {{300, nullptr}, {5, nullptr}, 0, kHalftone, sizeof kHalftone},
};
const QxStringEntry kSecondStrings[] = {
    {1, u"Hello"},
    {2, u""},
    {10, u"Gr\u00FC\u00DFe \u20AC"},
};
const QxResourceTable kSecondTable{kSecondEntries, std::size(kSecondEntries), kSecondStrings,
                                   std::size(kSecondStrings)};

// At attach the module's own handle already reaches its tables and its file name.
bool SeesItself(HINSTANCE self)
{
    WCHAR text[32];
    WCHAR path[1024];
    return LoadStringW(self, 100, text, 32) == 11 && GetModuleFileNameW(self, path, 1024) > 0;
}

BOOL DllMain(HINSTANCE self, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        instance = self;
        QxtLedgerNote(QXT_EVENT("attach"));
        if (SeesItself(self))
            QxtLedgerNote(QXT_EVENT("attach-saw-itself"));
    } else if (reason == DLL_PROCESS_DETACH) {
        QxtLedgerNote(QXT_EVENT("detach"));
    }
    return TRUE;
}

} // namespace

QX_MODULE_RESOURCES(kFirstTable)
QX_MODULE_RESOURCES(kSecondTable)
QX_MODULE(DllMain)
