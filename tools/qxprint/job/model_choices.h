#pragma once
// What a model offers the print host's options: the papers of its capability data's paper
// list, its media types and the print qualities each media type has, by their names.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace qx::print {

struct PaperChoice {
    std::string name;
    WORD code = 0; // DEVMODE paper code
    POINT size{};  // portrait, in tenths of a millimetre
};

inline constexpr std::array<const char*, 3> kQualityNames = {"best", "normal", "draft"};

struct MediaChoice {
    std::string name;
    WORD id = 0;                    // capability media id
    std::array<bool, 3> qualities{}; // offered, by quality index (best, normal, draft)
};

struct ModelChoices {
    std::vector<PaperChoice> papers;
    std::vector<MediaChoice> media;

    // Matches names ignoring case; null when the model has none of that name.
    const PaperChoice* Paper(std::string_view name) const;
    const MediaChoice* Media(std::string_view name) const;
    const MediaChoice* MediaById(WORD id) const;
    const PaperChoice* PaperByCode(WORD code) const;
    // The paper's name, or "this paper" for a code the model does not list.
    std::string PaperName(WORD code) const;
};

// Nullopt when the printer's driver or capability data cannot be reached.
std::optional<ModelChoices> LoadModelChoices(const std::u16string& printer);

} // namespace qx::print
