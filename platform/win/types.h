/*
 * Gives the Windows type names fixed widths, distinct handle types and the small records passed
 * between calls. The assertions stop the build if a width or record size that callers depend on
 * changes. WCHAR is char16_t and not the host's wchar_t, which is wider on Linux, so wide text
 * needs u"" literals.
 */
#pragma once
// Base types of the Windows interfaces the driver set was written against, with the
// widths it relies on: DWORD and LONG are 32 bits wide whatever the host's long is.
#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using UCHAR = uint8_t;
using CHAR = char;
using WORD = uint16_t;
using USHORT = uint16_t;
using SHORT = int16_t;
using DWORD = uint32_t;
using ULONG = uint32_t;
using LONG = int32_t;
using INT = int32_t;
using UINT = uint32_t;
using BOOL = int32_t;
using WCHAR = char16_t;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using FLOAT = float;

using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using SIZE_T = size_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using HRESULT = LONG;

using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using PBYTE = BYTE*;
using LPBYTE = BYTE*;
using PDWORD = DWORD*;
using LPDWORD = DWORD*;
using PWORD = WORD*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPBOOL = BOOL*;
using PWSTR = WCHAR*;
using PCWSTR = const WCHAR*;

// Handles are opaque pointers; each kind is its own type so they do not mix by accident.
#define QX_DECLARE_HANDLE(name) struct name##__ { int unused; }; using name = name##__*
// Passing an HWND where an HDC is expected does not compile, yet both convert to HANDLE unasked,
// because that is void*.
QX_DECLARE_HANDLE(HWND);
QX_DECLARE_HANDLE(HDC);
QX_DECLARE_HANDLE(HINSTANCE);
QX_DECLARE_HANDLE(HKEY);
QX_DECLARE_HANDLE(HRSRC);
QX_DECLARE_HANDLE(HBITMAP);
QX_DECLARE_HANDLE(HMENU);
QX_DECLARE_HANDLE(HICON);
QX_DECLARE_HANDLE(HFONT);
QX_DECLARE_HANDLE(HBRUSH);
QX_DECLARE_HANDLE(HPEN);
// Unrelated to HBITMAP, HFONT and the other drawing handles as far as the compiler knows, so
// turning one into the other takes a cast.
QX_DECLARE_HANDLE(HGDIOBJ);
#undef QX_DECLARE_HANDLE
using HMODULE = HINSTANCE;
using HANDLE = void*;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;

// All bits set, and so not equal to nullptr: a test for null does not catch it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Counts the terminating null, which leaves 259 characters for the path.
inline constexpr DWORD MAX_PATH = 260;
// A wait or sleep without a time limit.
inline constexpr DWORD INFINITE = 0xFFFFFFFF;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using RECTL = RECT;
using PRECT = RECT*;
using LPRECT = RECT*;

struct POINT {
    LONG x;
    LONG y;
};
using POINTL = POINT;
using PPOINT = POINT*;

struct SIZE {
    LONG cx;
    LONG cy;
};
using SIZEL = SIZE;

// The halves overlay QuadPart with the low one first, as on a little-endian host: 0x100000002
// reads as HighPart 1 and LowPart 2. The sign is in HighPart.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
};
static_assert(sizeof(LARGE_INTEGER) == 8);

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

struct POINTS {
    SHORT x;
    SHORT y;
};

static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(WCHAR) == 2);
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8);

inline constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
// Bits above the 32nd are dropped: 0x00030005 gives 3 here and 5 from LOWORD, and MAKELONG(5, 3)
// joins them again.
inline constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// hi is widened before the shift, since a WORD would be promoted to a signed int and 0x8000 would
// run into its sign bit.
inline constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
