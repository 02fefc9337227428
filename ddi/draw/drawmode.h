#pragma once
// The draw mode's fields after the colours, in the 16-bit driver order: text-justification
// words, then the logical background and text colours and the stretch mode.
#include <cstring>

#include "render/rpl_format.h"

namespace ddi::draw {

inline constexpr size_t kLbkColorAt = 24;
inline constexpr size_t kLTextColorAt = 28;
inline constexpr size_t kStretchBltModeAt = 36;

inline constexpr WORD kTransparent = 1;
inline constexpr WORD kOpaque = 2;
inline constexpr WORD kRop2CopyPen = 13;
inline constexpr DWORD kWhite = 0xFFFFFF;

template <class T>
T DrawModeField(const DRAWMODE& mode, size_t at)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const BYTE*>(&mode) + at, sizeof value);
    return value;
}

template <class T>
void SetDrawModeField(DRAWMODE& mode, size_t at, T value)
{
    std::memcpy(reinterpret_cast<BYTE*>(&mode) + at, &value, sizeof value);
}

inline DWORD LbkColor(const DRAWMODE& mode) { return DrawModeField<DWORD>(mode, kLbkColorAt); }
inline DWORD LTextColor(const DRAWMODE& mode) { return DrawModeField<DWORD>(mode, kLTextColorAt); }
inline WORD StretchBltMode(const DRAWMODE& mode) { return DrawModeField<WORD>(mode, kStretchBltModeAt); }

// Physical and logical background and text colours together.
inline void SetColours(DRAWMODE& mode, DWORD background, DWORD text)
{
    mode.bkColor = background;
    mode.TextColor = text;
    SetDrawModeField(mode, kLbkColorAt, background);
    SetDrawModeField(mode, kLTextColorAt, text);
}

// A draw mode of the given operation, background mode and colours, stretch mode 1.
inline DRAWMODE MakeDrawMode(WORD rop2, WORD bkMode, DWORD background, DWORD text)
{
    DRAWMODE mode{};
    mode.Rop2 = rop2;
    mode.bkMode = bkMode;
    SetColours(mode, background, text);
    SetDrawModeField<WORD>(mode, kStretchBltModeAt, 1);
    return mode;
}

} // namespace ddi::draw
