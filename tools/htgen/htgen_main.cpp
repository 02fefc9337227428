// htgen: builds the halftoning library's tables from their rules.
//   htgen resources <file>  QELTAIMG's type-300 resources and the tint ramp
//   htgen curves <file>     the colour-adjustment curves of the imaging support
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tools/htgen/diffusion_records.h"
#include "tools/htgen/diffusion_tables.h"
#include "tools/htgen/ink_model.h"
#include "tools/htgen/level_tables.h"
#include "tools/htgen/mode_table.h"
#include "tools/htgen/node_selection.h"
#include "tools/htgen/small_tables.h"
#include "tools/htgen/source_writer.h"
#include "tools/htgen/threshold_matrices.h"
#include "tools/htgen/tone_curves.h"

namespace {

using namespace qx::htgen;

// Taking the new tables by value lets a returned temporary move in, and the move iterators then
// hand over each byte buffer instead of copying it.
void Append(Tables& all, Tables more)
{
    all.insert(all.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

Tables AllTables()
{
    // Built once and shared, so the ink ids in resource 900 and the ink tables built from them
    // agree: a record's first byte 150 leads to table 350.
    const ModeTable modes = BuildModeTable();
    Tables all = {DitherMatrix100(),      DiffusionMatrix102(),      DitherMatrix103(),
                  ClusterMatrix105(),     DiffusionTable121(),       NodeSelection122(),
                  ModulationWeights124(), ModulationThresholds125(), ModulationMask126(),
                  InkGains140(),          ModeTable900(modes)};
    Append(all, SplitTables());
    Append(all, InkTables(modes));
    Append(all, ToneCurves());
    Append(all, BlackCurves());
    Append(all, DiffusionRecords());
    Append(all, DitherLevelTables());
    Append(all, InkCompensationTables());
    Append(all, DebugCapture());
    // The groups arrive out of id order, 900 before 150 for instance. Ids must be distinct, since
    // this sort leaves the order of equal ones unspecified.
    std::sort(all.begin(), all.end(), [](const Table& a, const Table& b) { return a.id < b.id; });
    return all;
}

// Written under a temporary name and renamed, so an interrupted build leaves no half file.
void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    const std::filesystem::path partial = path.string() + ".partial";
    {
        // Binary mode keeps line ends identical on every host; truncation discards a partial file
        // left by a failed run.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        // A failed open also shows up here, because the stream stays in its failed state. The
        // throw leaves the target untouched.
        if (!out.flush())
            throw std::runtime_error("cannot write " + partial.string());
    }
    // The block above has closed the stream by now; Windows can refuse to rename an open file.
    std::filesystem::rename(partial, path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: htgen resources|curves <output file>\n");
        return 2;
    }
    // Tables are built as arguments, before WriteFile opens anything, so a generator that throws
    // leaves the previous output intact. An unknown kind exits with 1, a wrong argument count with
    // 2.
    try {
        const std::string_view what = argv[1];
        if (what == "resources")
            WriteFile(argv[2], HalftoneResourceSource(AllTables(), WarmTintRamp()));
        else if (what == "curves")
            WriteFile(argv[2], ColorAdjustCurveSource(ColorAdjustCurves()));
        else
            throw std::invalid_argument("unknown output kind");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "htgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
