/*
 * Reduces a Windows language identifier to a block code, then takes the first block in table order
 * with that code, or the very first block when none matches. English, Chinese and Canadian French
 * get codes of their own from 512 up; any other language is looked up by its primary language
 * number alone.
 */
#include "uninstall/language_blocks.h"

#include "platform/win/language.h"

namespace vaskorin {
namespace {

constexpr uint16_t kEnglishUkCode = 512;
constexpr uint16_t kEnglishCode = 513;
constexpr uint16_t kChineseTraditional = 514;
constexpr uint16_t kChineseSimplified = 515;
constexpr uint16_t kFrenchCanadian = 516;
constexpr uint16_t kJapanese = 17;
constexpr uint16_t kJapaneseFontCode = 517;
constexpr uint8_t kShiftJisCharacterSet = 128;

// Canadian French, 0x0C0C, has primary 0x0C and sublanguage 3 and gives 516; French of France,
// 0x040C, gives plain 12.
uint16_t CodeOf(LANGID language)
{
    const WORD primary = PRIMARYLANGID(language);
    const WORD sublanguage = SUBLANGID(language);
    switch (primary) {
    case LANG_ENGLISH:
        return sublanguage == SUBLANG_ENGLISH_UK ? kEnglishUkCode : kEnglishCode;
    case LANG_CHINESE:
        // Any Chinese sublanguage other than Traditional's own gets 515.
        return sublanguage == SUBLANG_CHINESE_TRADITIONAL ? kChineseTraditional : kChineseSimplified;
    case LANG_FRENCH:
        return sublanguage == SUBLANG_FRENCH_CANADIAN ? kFrenchCanadian : primary;
    default:
        return primary;
    }
}

} // namespace

const LanguageBlock& BlockForLanguage(uint16_t languageId)
{
    const uint16_t code = CodeOf(languageId);
    const std::span<const LanguageBlock> blocks = LanguageBlocks();
    // The neutral language has the empty block's code: it too takes the first block.
    for (const LanguageBlock& block : blocks.first(blocks.size() - 1))
        if (block.code == code)
            return block;
    return blocks.front();
}

uint8_t CharacterSetOf(const LanguageBlock& block)
{
    return block.code == kJapanese || block.code == kJapaneseFontCode ? kShiftJisCharacterSet : 0;
}

} // namespace vaskorin
