/*
 * Gives GoogleTest what it needs to compare RECT, POINTFIX and RUN and to show them in a failure
 * message. The functions are global so that lookup by argument type finds them from tests inside a
 * namespace.
 */
#pragma once
// Comparisons and printing of the engine's plain records in test expectations.
#include "platform/gdi/ddi_types.h"
#include "platform/gdi/path_obj.h"

#include <ostream>

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline bool operator==(const POINTFIX& a, const POINTFIX& b)
{
    return a.x == b.x && a.y == b.y;
}

inline bool operator==(const RUN& a, const RUN& b)
{
    return a.iStart == b.iStart && a.iStop == b.iStop;
}

inline void PrintTo(const RECT& r, std::ostream* os)
{
    *os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

// Prints the raw fixed-point numbers, not pixels.
inline void PrintTo(const POINTFIX& p, std::ostream* os)
{
    *os << "(" << p.x << "," << p.y << ")";
}

inline void PrintTo(const RUN& r, std::ostream* os)
{
    *os << "[" << r.iStart << "," << r.iStop << "]";
}
