#pragma once
// The packet writer: groups of chunks gathered in the PDEV's 4096-byte buffer and handed to
// the back end through the module's own DrvSplWritePrinter. The write that completes a
// group carries bit 31 in its first word.
#include "kmd/km_pdev.h"

inline constexpr int32_t kKMWriteFailed = -2;
inline constexpr int32_t kKMNoMemory = -3;
inline constexpr int32_t kKMMissingObject = -16;

// Writes one chunk. `remaining` counts the chunks of the group still to come after this one
// (low 16 bits; 0 completes the group); `buffered` lets the chunk wait in the buffer. A chunk
// sent alone with remaining 0 gets bit 31 set in its own first word. 0, or -2 after a failed
// write (error flag, buffer emptied; the last error is the back end's reason, or
// ERROR_WRITE_FAULT when it gave none).
int32_t KMWritePacket(KMPDEV* pdev, void* data, DWORD size, DWORD remaining, BOOL buffered);

// KM_ERROR with the value, sent unbuffered as a group of its own. 0 without a PDEV.
int32_t KMSendError(KMPDEV* pdev, LONG value);

// The completing word that makes the back end drop the group.
int32_t KMSendCancelGroup(KMPDEV* pdev);

// A hook's group has failed: the chunks still waiting are dropped and the job stops drawing.
void KMFailGroup(KMPDEV* pdev);

BOOL KMInitPacketBuffer(KMPACKETBUFFER* buffer);
void KMFreePacketBuffer(KMPACKETBUFFER* buffer);
