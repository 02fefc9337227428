/*
 * Declares constants and plain records and runs no code. The records cross a binary boundary to a
 * separately built driver module, so field order, field widths and numeric values are a contract:
 * changing one breaks drivers without any compile error. The constants are plain integers rather
 * than enums, so the compiler does not stop a value of one group being passed where another group
 * is expected, and several groups overlap in value.
 */
#pragma once
// What the spooler hands a printer driver's user-interface module: the records and codes of
// its entry points (DrvDocumentEvent, DrvDocumentProperties, DrvConvertDevMode, ...).
#include "platform/gdi/devmode.h"
#include "platform/win/types.h"

// DrvDocumentEvent events and results.
inline constexpr INT DOCUMENTEVENT_CREATEDCPRE = 1;
inline constexpr INT DOCUMENTEVENT_CREATEDCPOST = 2;
inline constexpr INT DOCUMENTEVENT_RESETDCPRE = 3;
inline constexpr INT DOCUMENTEVENT_RESETDCPOST = 4;
inline constexpr INT DOCUMENTEVENT_STARTDOC = 5;
inline constexpr INT DOCUMENTEVENT_STARTPAGE = 6;
inline constexpr INT DOCUMENTEVENT_ENDPAGE = 7;
inline constexpr INT DOCUMENTEVENT_ENDDOC = 8;
inline constexpr INT DOCUMENTEVENT_ABORTDOC = 9;
inline constexpr INT DOCUMENTEVENT_DELETEDC = 10;
// Results share the INT type with the events, and success has the same value, 1, as
// DOCUMENTEVENT_CREATEDCPRE, so a result must never be compared with an event code.
inline constexpr INT DOCUMENTEVENT_FAILURE = -1;
inline constexpr INT DOCUMENTEVENT_SUCCESS = 1;

// The input of DOCUMENTEVENT_CREATEDCPRE.
struct DOCEVENT_CREATEDCPRE {
    LPWSTR pszDriver;
    LPWSTR pszDevice;
    DEVMODEW* pdm;
    BOOL bIC;
};

// The document of DOCUMENTEVENT_STARTDOC (the input points to a pointer to it).
struct DOCINFOW {
    // Holds the size of the record in bytes, which the side that fills it in sets.
    INT cbSize;
    LPCWSTR lpszDocName;
    LPCWSTR lpszOutput;
    LPCWSTR lpszDatatype;
    DWORD fwType;
};

// DrvPrinterEvent events.
inline constexpr INT PRINTER_EVENT_ADD_CONNECTION = 1;
inline constexpr INT PRINTER_EVENT_DELETE_CONNECTION = 2;
inline constexpr INT PRINTER_EVENT_INITIALIZE = 3;
inline constexpr INT PRINTER_EVENT_DELETE = 4;

// fMode bits of the document-property calls.
inline constexpr DWORD DM_UPDATE = 1;
inline constexpr DWORD DM_COPY = 2;
inline constexpr DWORD DM_PROMPT = 4;
inline constexpr DWORD DM_MODIFY = 8;
inline constexpr DWORD DM_ADVANCED = 0x10;
inline constexpr DWORD DM_NOPERMISSION = 0x20;
// Aliases for the same bits, named for the buffer they concern. A call that both reads pdmIn and
// writes pdmOut passes DM_IN_BUFFER | DM_OUT_BUFFER, which is 8 | 2 = 10.
inline constexpr DWORD DM_IN_BUFFER = DM_MODIFY;
inline constexpr DWORD DM_OUT_BUFFER = DM_COPY;

struct DOCUMENTPROPERTYHEADER {
    WORD cbSize;
    WORD Reserved;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
    DEVMODEW* pdmIn;
    DEVMODEW* pdmOut;
    // Size in bytes of the buffer at pdmOut. It travels separately because a DEVMODEW can be
    // followed by private driver data, so sizeof(DEVMODEW) does not tell how much room there is.
    DWORD cbOut;
    DWORD fMode;
};

// DrvConvertDevMode modes.
inline constexpr DWORD CDM_CONVERT = 0x01;
inline constexpr DWORD CDM_CONVERT351 = 0x02;
inline constexpr DWORD CDM_DRIVER_DEFAULT = 0x04;

struct DEVQUERYPRINT_INFO {
    WORD cbSize;
    WORD Level;
    HANDLE hPrinter;
    DEVMODEW* pDevMode;
    LPWSTR pszErrorStr;
    // Counted in characters, not bytes, as is cchNeeded: a buffer of 128 bytes holds 64 UTF-16
    // units.
    DWORD cchErrorStr;
    DWORD cchNeeded;
};

// DrvQueryJobAttributes, levels 1 to 3: seven, eight or nine 32-bit words.
struct ATTRIBUTE_INFO_3 {
    DWORD dwJobNumberOfPagesPerSide;
    DWORD dwDrvNumberOfPagesPerSide;
    DWORD dwNupBorderFlags;
    DWORD dwJobPageOrderFlags;
    DWORD dwDrvPageOrderFlags;
    DWORD dwJobNumberOfCopies;
    DWORD dwDrvNumberOfCopies;
    DWORD dwColorOptimization;
    // The two 16-bit fields together make the ninth word, which only level 3 has. The lower levels
    // are prefixes of this record, 28 bytes for level 1 and 32 for level 2, so fields may not be
    // reordered or inserted.
    SHORT dmPrintQuality;
    SHORT dmYResolution;
};
// Eight DWORDs give 32 bytes and two SHORTs give 4, so 36 proves there is no padding.
static_assert(sizeof(ATTRIBUTE_INFO_3) == 36);

// DeviceCapabilities indexes.
inline constexpr WORD DC_FIELDS = 1;
inline constexpr WORD DC_PAPERS = 2;
inline constexpr WORD DC_PAPERSIZE = 3;
inline constexpr WORD DC_MINEXTENT = 4;
inline constexpr WORD DC_MAXEXTENT = 5;
inline constexpr WORD DC_BINS = 6;
inline constexpr WORD DC_DUPLEX = 7;
inline constexpr WORD DC_SIZE = 8;
inline constexpr WORD DC_EXTRA = 9;
inline constexpr WORD DC_VERSION = 10;
inline constexpr WORD DC_DRIVER = 11;
inline constexpr WORD DC_BINNAMES = 12;
inline constexpr WORD DC_ENUMRESOLUTIONS = 13;
inline constexpr WORD DC_FILEDEPENDENCIES = 14;
inline constexpr WORD DC_TRUETYPE = 15;
inline constexpr WORD DC_PAPERNAMES = 16;
inline constexpr WORD DC_ORIENTATION = 17;
inline constexpr WORD DC_COPIES = 18;
inline constexpr WORD DC_BINADJUST = 19;
inline constexpr WORD DC_EMF_COMPLIANT = 20;
inline constexpr WORD DC_DATATYPE_PRODUCED = 21;
inline constexpr WORD DC_COLLATE = 22;
inline constexpr WORD DC_MANUFACTURER = 23;
inline constexpr WORD DC_MODEL = 24;
inline constexpr WORD DC_PERSONALITY = 25;
inline constexpr WORD DC_PRINTRATE = 26;
inline constexpr WORD DC_PRINTRATEUNIT = 27;
inline constexpr WORD DC_PRINTERMEM = 28;
inline constexpr WORD DC_MEDIAREADY = 29;
inline constexpr WORD DC_STAPLE = 30;
inline constexpr WORD DC_PRINTRATEPPM = 31;
inline constexpr WORD DC_COLORDEVICE = 32;
inline constexpr WORD DC_NUP = 33;

// DEVMODE dmFields bits.
inline constexpr DWORD DM_ORIENTATION = 0x00000001;
inline constexpr DWORD DM_PAPERSIZE = 0x00000002;
inline constexpr DWORD DM_PAPERLENGTH = 0x00000004;
inline constexpr DWORD DM_PAPERWIDTH = 0x00000008;
inline constexpr DWORD DM_SCALE = 0x00000010;
inline constexpr DWORD DM_COPIES = 0x00000100;
inline constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
inline constexpr DWORD DM_PRINTQUALITY = 0x00000400;
inline constexpr DWORD DM_COLOR = 0x00000800;
inline constexpr DWORD DM_DUPLEX = 0x00001000;
inline constexpr DWORD DM_YRESOLUTION = 0x00002000;
inline constexpr DWORD DM_TTOPTION = 0x00004000;
inline constexpr DWORD DM_COLLATE = 0x00008000;
// From here on the bits lie above the low 16, so a mask kept in a WORD would lose them.
inline constexpr DWORD DM_FORMNAME = 0x00010000;
inline constexpr DWORD DM_ICMMETHOD = 0x00800000;
inline constexpr DWORD DM_ICMINTENT = 0x01000000;
inline constexpr DWORD DM_MEDIATYPE = 0x02000000;
inline constexpr DWORD DM_DITHERTYPE = 0x04000000;
