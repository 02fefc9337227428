#pragma once
// The halftoning library of one job: loaded by name at run time, its entry points bound by
// name, its world created and given the engine's callbacks. A module that failed to load
// answers every call with -1400.
#include <cstdint>

#include "engine/htapi/htcb_callbacks.h"
#include "inc/halftone_contract.h"
#include "platform/module/module.h"
#include "platform/win/types.h"

inline constexpr char16_t kHalftoneLibraryName[] = u"QELTAIMG.DLL";

class HTAPIModule {
public:
    enum State : uint32_t { kNotLoaded = 0, kReady = 1, kFailed = 3 };

    // Loads the named library, or QELTAIMG with no name.
    explicit HTAPIModule(const char16_t* libraryName = nullptr);
    ~HTAPIModule();
    HTAPIModule(const HTAPIModule&) = delete;
    HTAPIModule& operator=(const HTAPIModule&) = delete;

    uint32_t state() const { return state_; }

    // Each returns -1400 unless the module is ready, else the library's result unchanged.
    int32_t StartJob();
    int32_t EndJob();
    int32_t StartPage();
    int32_t EndPage();
    int32_t FlushRasters();
    int32_t SetConfiguration(ILConfiguration* configuration);
    int32_t HalfToneBand(uint32_t rows, HTCallbackHost* host);
    int32_t SkipWhiteSpace(uint32_t rows);
    int32_t SaveState(HTCallbackHost* host);
    int32_t RestoreState(HTCallbackHost* host);
    int32_t MemoryReq(uint32_t* count, const ILConfiguration* configuration);

private:
    struct Entries {
        PFN_ILInitWorld InitWorld;
        PFN_ILDeinitWorld DeinitWorld;
        PFN_ILStartJob StartJob;
        PFN_ILEndJob EndJob;
        PFN_ILStartPage StartPage;
        PFN_ILFlushRasters FlushRasters;
        PFN_ILEndPage EndPage;
        PFN_ILSetConfiguration SetConfiguration;
        PFN_ILHalfToneBand HalfToneBand;
        PFN_ILSkipWhiteSpace SkipWhiteSpace;
        PFN_ILSaveState SaveState;
        PFN_ILRestoreState RestoreState;
        PFN_ILMemoryReq MemoryReq;
        PFN_ILSetHTCB SetHTCB;
    };

    bool Load(const char16_t* libraryName);
    bool BindEntries();
    int32_t StartWorld();
    void DeleteWorld();
    template <class Call>
    int32_t WhenReady(Call call) const;

    HGLOBAL worldHandle_ = nullptr;
    ILWorld* world_ = nullptr;
    HMODULE module_ = nullptr;
    uint32_t state_ = kNotLoaded;
    Entries entries_{};
    HTCB htcb_{};
};
