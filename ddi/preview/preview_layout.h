#pragma once
// Which page of the job each slot of the print preview shows, how the slots group into sheets,
// and in which order the page loop builds them: the slots in order, except that a sheet or a
// zoom the window asks for comes first, and a booklet sheet's second page follows its first.
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "inc/privdevmode.h"

namespace qx::preview {

inline constexpr DWORD kFlagSecondPass = 0x1000;

// What the job's device context says about its pages.
struct PreviewJobShape {
    WORD registeredPages = 0;
    WORD duplexInEffect = 1; // 1 one-sided
    WORD layoutWord = 0;
    DWORD flagWord = 0;
};

// Where the document prints a slot's page: position (from 1) in a pass (0 fronts, 1 backs).
struct SlotSource {
    WORD position;
    WORD pass;
    bool operator==(const SlotSource&) const = default;
};

struct PreviewLayout {
    WORD slotCount = 0;
    WORD pagesPerSheet = 1; // 2 for a booklet
    WORD sheetCount = 0;
    std::vector<SlotSource> slots;

    WORD FirstPageOfSheet(WORD sheet) const { return static_cast<WORD>(sheet * pagesPerSheet); }
    WORD SheetOfPage(WORD slot) const { return static_cast<WORD>(slot / pagesPerSheet); }
};

// A two-sided job with an odd page count gets an empty back; a one-pass booklet shows one
// sheet of two pages; a sheet that is only partly filled still counts.
PreviewLayout LayOutSlots(const PreviewJobShape& job);

// The auto-print period once every picture is built: the low 16 bits of the job's options word
// in seconds; none for "never" (60000).
std::optional<DWORD> AutoPrintPeriod(DWORD optionsWord);

// What the window asks of the page loop; -1 is none. Each side acts only on a value it took.
struct PreviewRequests {
    std::atomic<int16_t> sheet{-1};
    std::atomic<int16_t> page{-1};
};

class PreviewSchedule {
public:
    struct Step {
        WORD slot;
        bool zoom;
        bool operator==(const Step&) const = default;
    };

    explicit PreviewSchedule(const PreviewLayout& layout);
    // The next slot to build, or to zoom into; none once every slot is built and no zoom is
    // asked for. A zoom of a slot not built yet is dropped, and a sheet already built is not
    // built again.
    std::optional<Step> Next(PreviewRequests& requests);
    // The slot's picture is built: a booklet sheet's first page is followed by its second.
    void Built(WORD slot);
    bool IsBuilt(WORD slot) const { return slot < built_.size() && built_[slot] != 0; }
    WORD Remaining() const { return remaining_; }

private:
    std::optional<WORD> FirstUnbuilt(WORD from, WORD to) const;

    WORD pagesPerSheet_;
    std::vector<BYTE> built_;
    WORD remaining_;
    std::optional<WORD> continueWith_;
};

} // namespace qx::preview
