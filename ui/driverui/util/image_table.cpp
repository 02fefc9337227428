/*
 * Keeps the module's list of images and serves it in two ways: one row by id, or the whole list
 * converted for the bitmap controls.
 */
#include "ui/driverui/util/ui_util.h"

#include <algorithm>
#include <array>

#include "ui/kit/bitmap_controls.h"

namespace {

// Row 0 stands empty; every image of the module is a bitmap with a key colour.
constexpr BITMAPENTRY kImages[21] = {
    {0, 0, 0, 0},       {2752, 0, 1, 0}, {2751, 0, 1, 0}, {2769, 0, 1, 0}, {2737, 0, 1, 0}, {2743, 0, 1, 0},
    {2728, 0, 1, 0},    {2729, 0, 1, 0}, {2740, 0, 1, 0}, {2768, 0, 1, 0}, {2783, 0, 1, 0}, {2784, 0, 1, 0},
    {2785, 0, 1, 0},    {2786, 0, 1, 0}, {2787, 0, 1, 0}, {2788, 0, 1, 0}, {2790, 0, 1, 0}, {2789, 0, 1, 0},
    {2800, 0, 1, 0},    {2801, 0, 1, 0}, {2744, 0, 1, 0},
};

} // namespace

int FindBitmapEntry(WORD imageId, BITMAPENTRY* out)
{
    const auto* row = std::find_if(std::begin(kImages), std::end(kImages),
                                   [&](const BITMAPENTRY& entry) { return entry.wImageId == imageId; });
    // A null out counts as not found, even when the id has a row.
    if (row == std::end(kImages) || !out)
        return 0;
    *out = *row;
    return 1;
}

void ProvideBitmapTable()
{
    // The rows are converted on the first call only. They are static because SetBitmapTable
    // receives a pointer to them, which must not end up pointing at a dead local.
    static const auto rows = [] {
        std::array<IMAGEROW, std::size(kImages)> converted{};
        for (size_t i = 0; i < converted.size(); ++i)
            converted[i] = {static_cast<SHORT>(kImages[i].wImageId), static_cast<SHORT>(kImages[i].wKind),
                            kImages[i].wKeyColour};
        return converted;
    }();
    SetBitmapTable(rows.data(), rows.size());
}
