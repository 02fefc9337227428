// enhtrain OUT.cpp: trains the tables of the class-based filter and the 2x interpolator on
// generated scenes and writes them as C++ source. The same seeds give the same bytes.
#include "tools/enhtrain/scenes.h"
#include "tools/enhtrain/table_writer.h"
#include "tools/enhtrain/training.h"

#include <exception>
#include <iostream>

namespace {

// Scenes 1..kScenes train; the checks in the module's tests use seeds from 1000 on.
constexpr uint32_t kScenes = 64;
constexpr int32_t kSide = 320;

} // namespace

int main(int argc, char** argv)
{
    // The one argument is the file to write; an option (--help, say) is none.
    if (argc != 2 || argv[1][0] == '-') {
        std::cerr << "usage: enhtrain OUT.cpp\n";
        return 2;
    }
    try {
        std::vector<qx::enhtrain::BgrImage> scenes;
        for (uint32_t seed = 1; seed <= kScenes; ++seed)
            scenes.push_back(qx::enhtrain::MakeScene(seed, kSide, kSide));
        const auto filter = qx::enhtrain::TrainFilter(scenes);
        const auto interpolator = qx::enhtrain::TrainInterpolator(scenes);
        qx::enhtrain::WriteTables(argv[1], filter, interpolator);
    } catch (const std::exception& e) {
        std::cerr << "enhtrain: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
