#pragma once
// The capability tables of each printer model in readable form. capgen turns them into the
// byte-exact resources QELTAMON serves; nothing reads these tables at run time.
#include <array>
#include <span>
#include <string_view>

#include "inc/capability_records.h"

namespace qx::capdata {

// One printer command snippet and the escape row it fills; rows not listed stay empty.
struct EscapeSnippet {
    WORD row;
    std::string_view bytes;
};

// One of the distinct print-mode records, named by a letter; the table repeats them.
struct PrintModeKind {
    char letter;
    PrintMode record;
};

// Kinds of one media group's 18 print-mode rows: per quality 0, 1, 2, six letters, first
// selector 10, 11, 12 with the second selector 20, then the same with 21 ("ABB ABC").
using PrintModeGroupLayout = std::array<std::string_view, 3>;

struct ModelTables {
    WORD baseId;
    std::u16string_view modelName;
    const DEVICEINFO& device;
    std::span<const PAPERENTRY> papers;
    std::span<const MEDIAENTRY> media;
    std::span<const PrintModeKind> printModeKinds;
    std::span<const PrintModeGroupLayout> printModeLayout;
    const UISETTINGS& uiSettings;
    std::span<const EscapeSnippet> escapes;
    std::span<const EscapeSnippet> modelEscapes; // rows only this model fills
    std::span<const HACKERMENUENTRY> hackerMenu;
    std::span<const TRAYINFO> trayPaperSizes;
    std::span<const TRAYINFO> trayPaperTypes;
    std::span<const BINARYRESENTRY> binaryResources;
};

const ModelTables& Qx7Tables();
const ModelTables& Qx5Tables();

// Tables both models share.
std::span<const MEDIAENTRY> SharedMediaRows();
std::span<const PrintModeKind> SharedPrintModeKinds();
std::span<const PrintModeGroupLayout> SharedPrintModeLayout();
std::span<const EscapeSnippet> SharedEscapes();
std::span<const HACKERMENUENTRY> SharedHackerMenu();
std::span<const TRAYINFO> SharedTrayPaperSizes();
std::span<const TRAYINFO> SharedTrayPaperTypes();
std::span<const BINARYRESENTRY> SharedBinaryResources();

} // namespace qx::capdata
