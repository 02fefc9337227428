// capgen: turns the readable capability tables of both printer models into the C++ source
// of QELTAMON's capability resource table. Usage: capgen <output.cpp>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "tools/capgen/printer_picture.h"
#include "tools/capgen/resource_source.h"

namespace {

// Written beside the target and renamed into place, so a failed run never leaves a
// half-written source that the build would take as whole.
void WriteFileAtomically(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    std::error_code error;
    if (out) {
        std::filesystem::rename(temporary, path, error);
    }
    if (!out || error) {
        std::filesystem::remove(temporary, error);
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::vector<qx::capgen::ModelResources> SerialiseModels()
{
    std::vector<qx::capgen::ModelResources> models;
    for (const qx::capdata::ModelTables* model : {&qx::capdata::Qx7Tables(), &qx::capdata::Qx5Tables()}) {
        models.push_back({model->baseId, model->modelName, qx::capgen::SerialiseModel(*model)});
    }
    return models;
}

} // namespace

int main(int argc, char** argv)
{
    // The one argument is the file to write; an option (--help, say) is none.
    if (argc != 2 || argv[1][0] == '-') {
        std::cerr << "usage: capgen <output.cpp>\n";
        return 2;
    }
    try {
        const auto models = SerialiseModels();
        WriteFileAtomically(argv[1], qx::capgen::ResourceSource(models, qx::capgen::DrawPrinterPicture()));
    } catch (const std::exception& error) {
        std::cerr << "capgen: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
