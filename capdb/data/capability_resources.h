#pragma once
// QELTAMON's capability resources of both printer models, generated at build time by capgen:
// per model the type-555 tables (id = model base id + sub id), the model-name string
// (id = base id) and the printer picture (bitmap, id = base id + 9), all in language 1033.
#include "platform/module/resource_table.h"

extern const QxResourceTable kCapabilityResources;
