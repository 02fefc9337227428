#pragma once
// The routines every entry point uses on the job record: validity tests, the size-to-version
// map, the copy between records of different sizes, the driver defaults, the resolution
// fields and the merge of an application's DEVMODE.
#include "inc/privdevmode.h"

class CSPerPrinter;

// dmDriverVersion 0x4008 and dmSize 220.
bool IsDriverDevmode(const DEVMODEW* dm);
// dmDriverExtra 1288 and both signatures in place.
bool HasPrivateDevmode(const DEVMODEW* dm);
bool IsValidDevmode(const DEVMODEW* dm);
// `dm` when its size fields, and the dmSize + dmDriverExtra bytes they claim, lie before `end`
// (the end of the buffer that holds it); null otherwise.
const DEVMODEW* DevmodeWithin(const DEVMODEW* dm, const BYTE* end);

// 0 for null; 188, 212 and 220 bytes give 0x320, 0x400 and 0x401; any other size the
// record's own dmSpecVersion.
WORD SpecVersionFromSize(const DEVMODEW* dm);

// Copies what both records hold of the public and private parts; dst keeps its driver
// version, its sizes and its own dmSpecVersion. 1, or 0 when either version is 0.
int CopyDevmode(DEVMODEW* dst, const DEVMODEW* src);

// The 1508 bytes of the driver defaults for the printer, with the model's default bin.
void SetDefaultDevmode(DEVMODEW* dm, const WCHAR* printerName);

// From the user's country: false for 1, 2, 50..59 and 500..599 and when it cannot be read.
bool IsMetricCountry();

// The application fix bit that has jobs print at the low resolution, and that resolution.
inline constexpr DWORD kFixLowResolution = 0x80;
inline constexpr SHORT kLowResolution = 75;

// The application fields and the resolution words for the record's media, quality and
// layout. 0, or a negative status when the capabilities cannot be had (the public
// resolution fields then stay as they were).
int32_t SetDevmodeResolution(DEVMODEW* dm, CSPerPrinter& printer);

// Brings an application's DEVMODE into the driver's record dm. 1 (merged, or a foreign
// record ignored) or 0; dm is a valid record afterwards either way.
int MergeDevmode(DEVMODEW* dm, const DEVMODEW* incoming, CSPerPrinter& printer);

// Puts every private field with a stated range back to its default when it lies outside
// that range, and terminates the string fields. True when nothing had to change.
bool NormalizePrivateDevmode(PRIVDEVMODE& record);

inline PRIVDEVMODE& RecordOf(DEVMODEW* dm)
{
    return *reinterpret_cast<PRIVDEVMODE*>(dm);
}

inline const PRIVDEVMODE& RecordOf(const DEVMODEW* dm)
{
    return *reinterpret_cast<const PRIVDEVMODE*>(dm);
}

// The printing application's module name and its fix bits and value (GetASFXValues).
void FillApplicationFields(PRIVDEVMODE& record);
