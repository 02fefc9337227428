#pragma once
// QELTAKMD as the engine and the spooler meet it in the tests and benchmarks: a copy of the
// module loaded by absolute path from a test directory, beside a recording QELTADDI and
// QELTAGUI (or alone), its hook table, and a device enabled on it.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "inc/privdevmode.h"
#include "kmd/testmodules/backend_log.h"
#include "kmd/testmodules/gui_log.h"
#include "platform/gdi/surface.h"
#include "platform/gdi/winddi.h"
#include "platform/module/module.h"
#include "platform/win/last_error.h"

namespace kmdtest {

// The copy of the module with the recording partners, and the one without partners.
std::filesystem::path TestDriverDirectory();
std::filesystem::path LoneDriverDirectory();

class LoadedModule {
public:
    explicit LoadedModule(const std::filesystem::path& file);
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    HMODULE Handle() const { return module_; }

    template <class Function>
    Function* Export(const char* name) const
    {
        return reinterpret_cast<Function*>(GetProcAddress(module_, name));
    }

private:
    HMODULE module_ = nullptr;
};

// The driver module and its hooks, by the engine's function index.
class Driver {
public:
    explicit Driver(const std::filesystem::path& directory = TestDriverDirectory());

    const LoadedModule& Module() const { return module_; }

    template <class Hook>
    Hook Get(ULONG index) const
    {
        return reinterpret_cast<Hook>(Find(index));
    }

    const DRVENABLEDATA& EnableData() const { return enableData_; }

private:
    PFN Find(ULONG index) const;

    LoadedModule module_;
    DRVENABLEDATA enableData_{};
};

// The recording back end the driver in the test directory talks to.
class BackEnd {
public:
    BackEnd();
    kmt::BackEndLog& Log() const { return *logOf_(); }
    void Reset(const kmt::Answers& answers = {}) const { reset_(&answers); }

private:
    LoadedModule module_;
    kmt::BackEndLogFn logOf_ = nullptr;
    kmt::ResetBackEndFn reset_ = nullptr;
};

// A PDEV with its banding surface, enabled as the engine enables one.
class Device {
public:
    // Without a record the driver builds its default for the printer, named by the address.
    Device(const Driver& driver, const PRIVDEVMODE* devmode, HANDLE printer = nullptr,
           std::u16string address = u"QX7 Series");
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    DHPDEV Pdev() const { return pdev_; }
    SURFOBJ* Surface() const { return surface_; }
    const GDIINFO& GdiInfo() const { return gdiInfo_; }
    const DEVINFO& DevInfo() const { return devInfo_; }

    // The job and band hooks, on this device's surface.
    BOOL StartDoc(const char16_t* name = u"Document", DWORD jobId = 7) const;
    BOOL EndDoc() const;
    BOOL StartPage() const;
    BOOL SendPage() const;
    BOOL StartBanding(POINTL& origin) const;
    BOOL NextBand(POINTL& origin) const;

    const Driver& Hooks() const { return driver_; }

private:
    const Driver& driver_;
    std::unique_ptr<qx::gdi::EngineDevice> engineDevice_;
    DHPDEV pdev_ = nullptr;
    SURFOBJ* surface_ = nullptr;
    GDIINFO gdiInfo_{};
    DEVINFO devInfo_{};
};

// The record a device of the driver sends in KM_STARTDOC.
std::vector<BYTE> RecordSentBy(const Device& device, const BackEnd& backEnd);

} // namespace kmdtest
