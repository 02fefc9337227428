#pragma once
// The default language of the system and of the user: the process's locale (LC_ALL,
// LC_MESSAGES, LANG in that order) as a Windows language identifier. Tests set it.
#include "platform/win/types.h"

#include <optional>

using LANGID = WORD;

inline constexpr WORD LANG_NEUTRAL = 0x00;
inline constexpr WORD LANG_CHINESE = 0x04;
inline constexpr WORD LANG_GERMAN = 0x07;
inline constexpr WORD LANG_ENGLISH = 0x09;
inline constexpr WORD LANG_FRENCH = 0x0C;
inline constexpr WORD LANG_JAPANESE = 0x11;
inline constexpr WORD SUBLANG_NEUTRAL = 0x00;
inline constexpr WORD SUBLANG_DEFAULT = 0x01;
inline constexpr WORD SUBLANG_CHINESE_TRADITIONAL = 0x01;
inline constexpr WORD SUBLANG_CHINESE_SIMPLIFIED = 0x02;
inline constexpr WORD SUBLANG_ENGLISH_US = 0x01;
inline constexpr WORD SUBLANG_ENGLISH_UK = 0x02;
inline constexpr WORD SUBLANG_FRENCH_CANADIAN = 0x03;

constexpr LANGID MAKELANGID(WORD primary, WORD sublanguage) { return static_cast<LANGID>((sublanguage << 10) | primary); }
constexpr WORD PRIMARYLANGID(LANGID language) { return language & 0x3FF; }
constexpr WORD SUBLANGID(LANGID language) { return language >> 10; }

extern "C" {
LANGID GetSystemDefaultLangID();
LANGID GetUserDefaultLangID();
}

namespace qx {

// The language these calls give from now on in this process; nothing returns to the locale.
void SetDefaultLanguageForTests(std::optional<LANGID> language);

// A locale name ("de_DE.UTF-8", "en_GB", "pt_BR@euro") as a language identifier. "C",
// "POSIX" and an empty name are English (United States); a language without a Windows
// identifier known here is LANG_NEUTRAL.
LANGID LanguageOfLocale(const char* locale);

} // namespace qx
