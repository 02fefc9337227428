#pragma once
// Front-end and back-end spool files of a job, through flat functions. A null spool file
// gives the value named with each function.
#include "platform/win/types.h"

class CSFile;
class SpoolFile;
struct DeviceContext;

inline constexpr int32_t kSFNoObject = -504;
inline constexpr int32_t kSFCannotOpen = -508;
inline constexpr int32_t kSFNoFile = -512;
inline constexpr int32_t kSFShortWrite = -515;
inline constexpr int32_t kSFDeleteFailed = -518;
inline constexpr int32_t kSFSeekFailed = -519;
inline constexpr int32_t kSFShortRead = -521;
inline constexpr int32_t kSFNoRoom = -522;

extern "C" {
// A new temporary file (prefix "spf") in the spooler's "SpoolFileTempDir" or the default
// chain. -504 without memory, -508 when no file can be made; *out is null then.
int32_t SFCreateFrontEndSpoolFile(DeviceContext* dc, SpoolFile** out, int32_t reserved);
// The named file, opened for reading. -504, -508 as above.
int32_t SFCreateBackEndSpoolFile(SpoolFile** out, const WCHAR* fileName);
int32_t SFStartPage(SpoolFile* sf, WORD n, const void* header); // [-504]
int32_t SFEndPage(SpoolFile* sf, DWORD* start, DWORD* length); // [-504]
// 0 without writing once the context holds an error, or for a null file; else the count
// written, or a negative status that also becomes the context's error.
int32_t SFWriteData(DeviceContext* dc, SpoolFile* sf, WORD n, const void* data, DWORD* position);
DWORD SFNextWritePosition(SpoolFile* sf);                                 // [0]
int32_t SFReadBytes(SpoolFile* sf, int32_t position, WORD n, void* buffer); // [0]
int32_t SFSkipBytes(SpoolFile* sf, WORD n);                                // [-504]
DWORD SFBytesLeft(SpoolFile* sf);                                          // [0]
int32_t SFGetSize(SpoolFile* sf);                                          // [0]
int32_t SFDeleteSpoolFile(SpoolFile* sf);                                  // [-504]
// Close, then delete the object; Close's result.
int32_t SFCloseSpoolFile(SpoolFile* sf); // [-504]
// Finish (front end: close, the file stays; back end: close and delete the file), then
// delete the object.
int32_t SFDestroySpoolFileObject(SpoolFile* sf); // [-504]
const WCHAR* SFGetSpoolFileName(SpoolFile* sf); // [null]
CSFile* SFGetCSFile(SpoolFile* sf);             // [null]
// The last failure of the file's writes, 0 when none.
int32_t SFGetLastError(SpoolFile* sf); // [-504]
}
