#pragma once
// The engine's own name for the virtual printer's declaration.
#include "inc/virtual_printer.h"
