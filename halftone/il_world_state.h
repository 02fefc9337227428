#pragma once
// The job and page states of a world and its creation and deletion.
#include <cstdint>

#include "halftone/il_world.h"

int32_t ILCreateWorld(HGLOBAL* handle, ILWorld** world);
int32_t ILDeleteWorld(HGLOBAL handle);
int32_t ILBeginJob(ILWorld& world);
int32_t ILFinishJob(ILWorld& world);
int32_t ILOpenPage(ILWorld& world);
int32_t ILClosePage(ILWorld& world);
// Hands the world's bytes to the host (SaveData) or takes them back (RestoreData).
int32_t ILSaveWorld(ILWorld& world, void* user);
int32_t ILRestoreWorld(ILWorld& world, void* user);
// Counts the bytes a configuration's buffers and tables take, on a scratch world.
int32_t ILCountMemory(uint32_t* count, const ILConfiguration& configuration);
