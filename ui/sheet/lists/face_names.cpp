/*
 * Gathers the names of TrueType faces, one callback at a time, into a fixed table and then sorts
 * that table in place. The callback's return value tells the enumeration whether to go on.
 */
#include "ui/sheet/lists/face_names.h"

#include <algorithm>

#include "platform/win/wide_string.h"

namespace {

constexpr DWORD kTrueTypeFont = 4;

} // namespace

int FontEnumProc(const LOGFONTW* font, const TEXTMETRICW*, DWORD fontType, LPARAM collector)
{
    auto* faces = reinterpret_cast<FaceNames*>(collector);
    if (!faces || !font)
        return 0;
    if ((fontType & kTrueTypeFont) == 0)
        return 1;
    if (faces->count >= kMaxFaceNames)
        return 0;
    const WCHAR* face = font->lfFaceName;
    // The search ends after 31 characters, so a name without a terminator still leaves room for
    // the zero.
    const WCHAR* end = std::find(face, face + kFaceNameChars - 1, WCHAR{0});
    WCHAR* slot = faces->names[faces->count++];
    *std::copy(face, end, slot) = 0;
    return faces->count < kMaxFaceNames ? 1 : 0;
}

void SortFaceNames(FaceNames& faces)
{
    for (int i = 0; i < faces.count; ++i)
        for (int j = i + 1; j < faces.count; ++j)
            if (qx::CompareNoCase(faces.names[j], faces.names[i]) < 0)
                std::swap_ranges(faces.names[i], faces.names[i] + kFaceNameChars, faces.names[j]);
}
