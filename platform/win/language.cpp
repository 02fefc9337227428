/*
 * Answers both default-language calls with one value: the override if one is set, else the locale
 * matched against two tables. The locale is read again on each call, so a changed environment
 * shows at once. One mutex guards the override, which is shared by all threads.
 */
#include "platform/win/language.h"

#include <cstdlib>
#include <mutex>
#include <string_view>

namespace qx {
namespace {

struct LanguageCode {
    std::string_view iso; // ISO 639-1
    WORD primary;
};

// The primary languages by their ISO 639-1 codes.
constexpr LanguageCode kLanguages[] = {
    {"cs", 0x05}, {"da", 0x06}, {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B},
    {"fr", 0x0C}, {"hu", 0x0E}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14},
    {"nn", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ru", 0x19}, {"sv", 0x1D}, {"tr", 0x1F},
    {"zh", 0x04},
};

struct Sublanguage {
    std::string_view iso;     // language_TERRITORY
    WORD sublanguage;
};

// Territories whose sublanguage is not the language's first one.
constexpr Sublanguage kSublanguages[] = {
    {"en_GB", 0x02}, {"en_AU", 0x03}, {"en_CA", 0x04}, {"en_NZ", 0x05}, {"en_IE", 0x06}, {"fr_BE", 0x02},
    {"fr_CA", 0x03}, {"fr_CH", 0x04}, {"de_CH", 0x02}, {"de_AT", 0x03}, {"pt_PT", 0x02}, {"zh_CN", 0x02},
    {"zh_SG", 0x04}, {"zh_HK", 0x03}, {"nl_BE", 0x02}, {"nn_NO", 0x02}, {"it_CH", 0x02},
};

struct Override {
    std::mutex mutex;
    std::optional<LANGID> language;
};

// Built on first use, so a call made during another file's static initialization still finds it
// ready.
Override& TheOverride()
{
    static Override value;
    return value;
}

const char* ProcessLocale()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset: LC_ALL="" falls through to LC_MESSAGES.
        if (value && *value)
            return value;
    }
    return "";
}

LANGID DefaultLanguage()
{
    Override& value = TheOverride();
    std::lock_guard lock(value.mutex);
    return value.language ? *value.language : LanguageOfLocale(ProcessLocale());
}

} // namespace

void SetDefaultLanguageForTests(std::optional<LANGID> language)
{
    Override& value = TheOverride();
    std::lock_guard lock(value.mutex);
    value.language = language;
}

LANGID LanguageOfLocale(const char* locale)
{
    std::string_view name = locale ? locale : "";
    // Drops encoding and modifier: "de_DE.UTF-8" becomes "de_DE". With neither mark the search
    // gives npos and the whole name stays.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    const std::string_view language = name.substr(0, name.find('_'));
    for (const LanguageCode& code : kLanguages) {
        if (code.iso != language)
            continue;
        WORD sublanguage = SUBLANG_DEFAULT;
        for (const Sublanguage& territory : kSublanguages) {
            // Compares language and territory together: "en_GB" finds 0x02 and gives 0x0809, while
            // "de_DE" is not listed, keeps SUBLANG_DEFAULT and gives 0x0407.
            if (territory.iso == name)
                sublanguage = territory.sublanguage;
        }
        return MAKELANGID(code.primary, sublanguage);
    }
    return MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
}

} // namespace qx

extern "C" LANGID GetSystemDefaultLangID() { return qx::DefaultLanguage(); }
extern "C" LANGID GetUserDefaultLangID() { return qx::DefaultLanguage(); }
