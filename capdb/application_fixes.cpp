// GetASFXValues: the printing application's module name and the fixes the table gives it.
#include "capdb/application_fixes.h"

#include "common/csversion.h"
#include "inc/asfx.h"
#include "platform/module/module.h"
#include "platform/win/last_error.h"
#include "platform/win/wide_string.h"

namespace qx::capdb {
namespace {

// The size of the caller's module buffer with its terminator, so a stored name has at most 31
// characters.
constexpr size_t kModuleChars = 32;
constexpr DWORD kMainModulePathChars = 255;
constexpr std::u16string_view kAnyVersion = u"V*";
constexpr std::u16string_view kShell = u"Explorer";
constexpr std::u16string_view kSpoolerModules[] = {u"spoolss", u"spoolsv"};
// Number 32 gives the top bit of a DWORD; a larger one would shift by the full width or more,
// which is undefined, so BitsOf skips it.
constexpr DWORD kHighestBitNumber = 32;

// Stops at the first character that is not a digit, so empty text, as from a field that is absent,
// gives 0.
DWORD DecimalOf(std::u16string_view digits)
{
    DWORD value = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + static_cast<DWORD>(c - u'0');
    }
    return value;
}

// The text after `marker` up to the next "/".
std::u16string_view Field(std::u16string_view alternative, std::u16string_view marker)
{
    const size_t start = alternative.find(marker);
    if (start == std::u16string_view::npos)
        return {};
    const std::u16string_view rest = alternative.substr(start + marker.size());
    return rest.substr(0, rest.find(u'/'));
}

// "1|3|8": number n gives bit n - 1 (1 and 0 give bit 0); a list starting with 0 gives none.
DWORD BitsOf(std::u16string_view list)
{
    DWORD bits = 0;
    bool first = true;
    while (!list.empty()) {
        const size_t bar = list.find(u'|');
        const DWORD number = DecimalOf(list.substr(0, bar));
        // Only a leading 0 ends the list: 0|5 gives no bits, while 5|0 gives 0x10 | 0x1 = 0x11.
        if (first && number == 0)
            return 0;
        first = false;
        if (number <= kHighestBitNumber)
            bits |= DWORD{1} << (number <= 1 ? 0 : number - 1);
        list = bar == std::u16string_view::npos ? std::u16string_view() : list.substr(bar + 1);
    }
    return bits;
}

// The module name of a path: after the last separator, without the extension.
std::optional<std::u16string_view> ModuleNameOf(std::u16string_view path)
{
    const size_t separator = path.find_last_of(u"\\/");
    if (separator == std::u16string_view::npos)
        return std::nullopt;
    const std::u16string_view file = path.substr(separator + 1);
    // A name without a dot stays whole, since rfind then gives npos; print.test.exe loses only
    // .exe.
    return file.substr(0, file.rfind(u'.'));
}

// True means the caller's module, bits and value all stay as they are. The shell is tested first
// because its own stored name would otherwise match in the last line and stop the new lookup.
bool KeepsEarlierAnswer(std::u16string_view name, std::u16string_view stored)
{
    if (qx::EqualsNoCase(name, kShell))
        return false;
    for (std::u16string_view spooler : kSpoolerModules) {
        if (qx::EqualsNoCase(name, spooler))
            return true;
    }
    return qx::EqualsNoCase(name, stored);
}

const ApplicationFix* FixFor(std::u16string_view name, int osKind)
{
    for (const ApplicationFix& fix : ApplicationFixes()) {
        if (fix.osKind == osKind && qx::EqualsNoCase(fix.module, name))
            return &fix;
    }
    return nullptr;
}

} // namespace

FixValues ParseFixAlternative(std::u16string_view fix)
{
    const std::u16string_view alternative = fix.substr(0, fix.find(u','));
    return {.bits = BitsOf(Field(alternative, u"/B")), .value = DecimalOf(Field(alternative, u"/H"))};
}

// The module buffer is input and output: it brings the name of the last lookup, and a new name
// replaces it. The caller must keep it together with the bits and value between calls, as an
// unchanged name leaves all three untouched.
void LookUpApplicationFix(std::u16string_view mainModule, int osKind, WCHAR* module, DWORD& fixBits,
                          DWORD& fixValue)
{
    const std::optional<std::u16string_view> name = ModuleNameOf(mainModule);
    if (!name)
        return;
    size_t storedLength = 0;
    while (storedLength < kModuleChars && module[storedLength] != u'\0')
        ++storedLength;
    // This views the caller's buffer, so it must be compared before CopyBounded overwrites it.
    const std::u16string_view stored(module, storedLength);
    if (KeepsEarlierAnswer(*name, stored))
        return;
    qx::CopyBounded(module, kModuleChars, *name);
    // Cleared before the search, so that a program without a fix gets zeros and not the previous
    // program's answer.
    fixBits = 0;
    fixValue = 0;
    // The search uses the full name, not the copy cut to 31 characters.
    const ApplicationFix* fix = FixFor(*name, osKind);
    // Without a version resource to compare, only fixes for every version apply.
    if (fix == nullptr || fix->fix.find(kAnyVersion) == std::u16string_view::npos)
        return;
    const FixValues values = ParseFixAlternative(fix->fix);
    fixBits = values.bits;
    fixValue = values.value;
}

} // namespace qx::capdb

// The body returns 1 on every path, so the result does not tell whether a fix was found. A null
// module or a failed path query leaves the outputs as they were.
int GetASFXValues(WCHAR* module, DWORD& fixBits, DWORD& fixValue)
{
    return qx::CatchToLastError(1, [&] {
        if (module == nullptr)
            return 1;
        WCHAR path[qx::capdb::kMainModulePathChars] = {};
        // A null handle asks for the executable of the process, not for the library this code is
        // in.
        if (GetModuleFileNameW(nullptr, path, qx::capdb::kMainModulePathChars) == 0)
            return 1;
        qx::capdb::LookUpApplicationFix(path, CSGetOSVersion(), module, fixBits, fixValue);
        return 1;
    });
}
