#pragma once
// The page end shared by DrvSendPage and the band hooks.
#include "kmd/km_pdev.h"

// Closes the open page; FALSE while the job is in error, TRUE otherwise (also without an
// open page).
BOOL KMSendPage(KMPDEV& pdev);
