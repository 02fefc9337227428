// Applications that need the driver to behave differently, per operating-system kind.
#include "capdb/application_fixes.h"

namespace qx::capdb {
namespace {

// The lookup compares these with the kind it is given, which GetASFXValues takes from
// CSGetOSVersion, so a row is found only if its number is one that function returns.
constexpr int kWin9x = 2;
constexpr int kWinNT = 3;

// The first row whose module and osKind both match is used, so a second row for the same pair
// would never be reached. A program listed for one system only, such as HWPW, gets no fix on the
// other. In the B list number n sets bit n - 1: B3|8|21 gives 0x4 | 0x80 | 0x100000 = 0x100084. B0
// sets no bits, so PM5 gets only its value, 252. A row must contain V*, or the lookup passes it
// over.
constexpr ApplicationFix kFixes[] = {
    {u"CORELDRW", kWin9x, u"V*/H256/B1|3|8|21/U0"},
    {u"CORELDRW", kWinNT, u"V*/H256/B1|3|8|21/U0"},
    {u"CORELPNT", kWin9x, u"V*/H259/B1|3|8|21/U0"},
    {u"CORELPNT", kWinNT, u"V*/H259/B1|3|8|21/U0"},
    {u"PHOTOHSE", kWin9x, u"V*/H259/B3|8|21/U0"},
    {u"PHOTOHSE", kWinNT, u"V*/H259/B3|8|21/U0"},
    {u"PHOTOPNT", kWin9x, u"V*/H259/B3|8|21/U0"},
    {u"PHOTOPNT", kWinNT, u"V*/H259/B3|8|21/U0"},
    {u"PRINTHSE", kWin9x, u"V*/H259/B3|8|21/U0"},
    {u"PRINTHSE", kWinNT, u"V*/H259/B3|8|21/U0"},
    {u"MAIN123W", kWin9x, u"V*/H0/B4/U0"},
    {u"FLW", kWin9x, u"V*/H0/B2/U0"},
    {u"WORDPRO", kWin9x, u"V*/H0/B7/U0"},
    {u"WORDPRO", kWinNT, u"V*/H0/B7/U0"},
    {u"IEXPLORE", kWin9x, u"V*/H0/B9/U0"},
    {u"IEXPLORE", kWinNT, u"V*/H0/B9/U0"},
    {u"NETSCAPE", kWin9x, u"V*/H0/B9/U0"},
    {u"NETSCAPE", kWinNT, u"V*/H0/B9/U0"},
    {u"EXCEL", kWin9x, u"V*/H0/B21/U0"},
    {u"EXCEL", kWinNT, u"V*/H0/B21/U0"},
    {u"HWPW", kWin9x, u"V*/H0/B12/U0"},
    {u"MSWORKS", kWin9x, u"V*/H255/B13/U0"},
    {u"MSWORKS", kWinNT, u"V*/H0/B15/U0"},
    {u"PP4", kWin9x, u"V*/H0/B2|13/U0"},
    {u"POOHMAT", kWin9x, u"V*/H0/B14/U0"},
    {u"PM5", kWin9x, u"V*/H252/B0/U0"},
    {u"WINWORD", kWin9x, u"V*/H257/B21/U0"},
    {u"WINWORD", kWinNT, u"V*/H257/B21/U0"},
    {u"POWERPNT", kWin9x, u"V*/H258/B21/U0"},
    {u"POWERPNT", kWinNT, u"V*/H258/B21/U0"},
    {u"ACRORD32", kWin9x, u"V*/H0/B11|12|18/U0"},
    {u"ACRORD32", kWinNT, u"V*/H0/B0/U0"},
    {u"MSACCESS", kWin9x, u"V*/H0/B21/U0"},
    {u"MSACCESS", kWinNT, u"V*/H0/B21/U0"},
    {u"PRNTTEST", kWin9x, u"V*/H0/B20/U0"},
    {u"PRNTTEST", kWinNT, u"V*/H0/B20/U0"},
    {u"RUNDLL32", kWin9x, u"V*/H0/B19|22/U0"},
    {u"PRINTABLES", kWin9x, u"V*/H0/B12/U0"},
    {u"PRNTAREA", kWin9x, u"V*/H0/B20/U0"},
    {u"PRNTAREA", kWinNT, u"V*/H0/B23|20/U0"},
    {u"EXPLORER", kWin9x, u"V*/H0/B19/U0"},
    {u"EXPLORER", kWinNT, u"V*/H0/B19/U0"},
};

} // namespace

// The span views a static array, so pointers to its rows stay valid for the whole run.
std::span<const ApplicationFix> ApplicationFixes()
{
    return kFixes;
}

} // namespace qx::capdb
