#pragma once
// A small engine for the tests: loads QELTAIMG through the platform loader, binds its
// exports, feeds input rows through the HTCB callbacks and collects every output raster.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "inc/halftone_contract.h"
#include "platform/module/module.h"

namespace qx::halftone::test {

struct Exports {
    PFN_ILInitWorld InitWorld;
    PFN_ILDeinitWorld DeinitWorld;
    PFN_ILSetHTCB SetHTCB;
    PFN_ILStartJob StartJob;
    PFN_ILEndJob EndJob;
    PFN_ILStartPage StartPage;
    PFN_ILEndPage EndPage;
    PFN_ILSetConfiguration SetConfiguration;
    PFN_ILHalfToneBand HalfToneBand;
    PFN_ILSkipWhiteSpace SkipWhiteSpace;
    PFN_ILFlushRasters FlushRasters;
    PFN_ILSaveState SaveState;
    PFN_ILRestoreState RestoreState;
    PFN_ILMemoryReq MemoryReq;
    PFN_ILVersion Version;
};

// QELTAIMG loaded from the driver directory, held for the life of the object.
class Library {
public:
    Library();
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    HMODULE module() const { return module_; }
    const Exports& il() const { return exports_; }

private:
    HMODULE module_;
    Exports exports_{};
};

// One output row as the engine received it: every bit row's bytes and used extent.
struct OutputRow {
    std::vector<std::vector<uint8_t>> bits;
    std::vector<uint16_t> firstByte;
    std::vector<uint16_t> byteCount;
};

// Input rows: packed pixels (formats 1-4), channel rows (format 0: red, green, blue one
// after another), or plane rows (format 5: K, C, M, Y one after another).
struct InputRow {
    std::vector<uint8_t> bytes;
};

class Host {
public:
    explicit Host(const Library& library);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    ILWorld* world() const { return world_; }
    const HTCB& callbacks() const { return htcb_; }

    // Job, page and configuration in the engine's order; each returns the library's code.
    int32_t StartJob();
    int32_t StartPage();
    int32_t Configure(ILConfiguration configuration, const std::vector<ILPlaneDesc>& planes);
    // Halftones the rows (one band) and returns the code; outputs() collects the rows.
    int32_t Band(const std::vector<InputRow>& rows);
    int32_t SkipWhiteSpace(uint32_t rows);
    int32_t EndPage();
    int32_t EndJob();

    const std::vector<OutputRow>& outputs() const { return outputs_; }
    void ClearOutputs() { outputs_.clear(); }
    std::vector<uint32_t> palette = std::vector<uint32_t>(256, 0xFFFFFF00u);
    int32_t yieldAnswer = 0;
    int yieldEvery = 0; // above 0: the answer is 1 every yieldEvery-th question
    int yieldQuestions = 0;
    int32_t inputStatus = 0;
    // From 0 up: the input rows and rasters handed out before the host fails with -1.
    int inputLimit = -1;
    int rasterLimit = -1;
    int rastersLent = 0;
    int reshapeAt = -1; // the raster lent as this one, and every later one, has a shorter first row
    std::vector<uint8_t> saved;
    int inputCalls = 0;
    int indexColorCalls = 0;
    const ILConfiguration& configuration() const { return configuration_; }

private:
    static int32_t SendRasterMayYield(void* user);
    static int32_t GetInput(ILInputRow* rows, void* user);
    static int32_t GetKVRaster(KVRaster** raster, void* user);
    static int32_t SendKVRaster(KVRaster* raster, void* user);
    static int32_t SaveData(void* world, uint32_t size, void* user);
    static int32_t RestoreData(void* world, uint32_t size, void* user);
    static uint32_t GetIndexColor(uint16_t index, void* user);

    void LayOutRaster();
    int32_t FillInput(ILInputRow* rows);

    const Library& library_;
    HGLOBAL handle_ = nullptr;
    ILWorld* world_ = nullptr;
    HTCB htcb_{};
    ILConfiguration configuration_{};
    std::vector<ILPlaneDesc> planes_;
    const std::vector<InputRow>* band_ = nullptr;
    size_t nextRow_ = 0;
    KVRaster raster_{};
    std::vector<ILOutputRowDesc> rowDescs_;
    std::vector<std::vector<uint8_t>> rowBuffers_;
    std::vector<OutputRow> outputs_;
};

// A plane set the tests halftone into, at an input resolution.
struct PlaneLayout {
    const char* name;
    uint16_t input;
    std::vector<ILPlaneDesc> planes;
};

// The threads the jobs started while it lives halftone on (QX_HALFTONE_THREADS): "1" is the
// loop on the caller's thread, more run the rows ahead on workers.
class HalftoneThreads {
public:
    explicit HalftoneThreads(const char* threads);
    ~HalftoneThreads();
    HalftoneThreads(const HalftoneThreads&) = delete;
    HalftoneThreads& operator=(const HalftoneThreads&) = delete;

private:
    bool hadValue_ = false;
    std::string old_;
};

// A plane descriptor without calibration.
ILPlaneDesc Plane(uint32_t ink, uint16_t levels, uint16_t x, uint16_t y);
// A configuration of input format 3 (24-bit RGB) at the given resolution and width.
ILConfiguration RgbConfiguration(uint32_t printMode, uint32_t media, uint32_t quality, uint16_t resolution,
                                 uint16_t width);
// A row of 24-bit pixels all of one colour.
InputRow SolidRgbRow(uint16_t width, uint8_t r, uint8_t g, uint8_t b);
// The number of set bits over every output row of a plane's bit rows.
size_t DotsOf(const std::vector<OutputRow>& rows, size_t bitRow);

} // namespace qx::halftone::test
