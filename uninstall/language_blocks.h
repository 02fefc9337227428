#pragma once
// The uninstaller's texts, one block per system language, and the block a language chooses.
#include <array>
#include <cstdint>
#include <span>

namespace vaskorin {

enum class Text : size_t {
    Title,           // dialog and message-box title
    SelectLabel,     // above the driver list
    PrintersLabel,   // above the printer list
    UninstallButton,
    ExitButton,
    HelpButton,
    ErrorTitle,
    SharedFiles,     // the files stay: other drivers use them; "%s" is their list
    AskDeleteFiles,  // older systems: delete the unused files?
    LoadedFiles,     // files that could not be deleted; "%s" is their list
    ConfirmDelete,
    Count
};

using Texts = std::array<const char*, static_cast<size_t>(Text::Count)>;

struct LanguageBlock {
    uint16_t code;
    const Texts* texts;
    const char* text(Text which) const { return (*texts)[static_cast<size_t>(which)]; }
};

// The 26 blocks in their order; the last, empty one is never chosen.
std::span<const LanguageBlock> LanguageBlocks();

// The block of a Windows language identifier; a language without one uses the first.
const LanguageBlock& BlockForLanguage(uint16_t languageId);

// The character set the block's font needs: 128 for the codes 17 and 517, else 0.
uint8_t CharacterSetOf(const LanguageBlock& block);

} // namespace vaskorin
