/*
 * Drives a halftoning library through function pointers. The constructor loads it, binds the
 * entries, creates a world and registers the callback table; after that each public call goes
 * through WhenReady to one library entry. A failure at any of these steps leaves the state kFailed
 * for good, since nothing retries. The destructor deletes the world before it frees the library,
 * because the code that deletes the world lives in that library.
 */
#include "engine/htapi/htapi_module.h"

#include <string>

#include "engine/imaging/plat_resources.h"
#include "platform/win/code_page.h"

namespace {

template <class Function>
bool BindEntry(HMODULE module, const char* name, Function& entry)
{
    FARPROC address = nullptr;
    if (PlatGetProcAddress(module, name, &address) < 0)
        return false;
    entry = reinterpret_cast<Function>(address);
    return true;
}

} // namespace

// Only the NT-family library exists: the 9x toolkit is not part of this system.
HTAPIModule::HTAPIModule(const char16_t* libraryName)
{
    if (!Load(libraryName != nullptr ? libraryName : kHalftoneLibraryName) || !BindEntries()) {
        state_ = kFailed;
        return;
    }
    state_ = kReady;
    if (StartWorld() < 0) {
        // The world may exist although SetHTCB failed, so it is deleted here; the destructor skips
        // a failed module.
        DeleteWorld();
        state_ = kFailed;
    }
}

HTAPIModule::~HTAPIModule()
{
    if (state_ != kNotLoaded && state_ != kFailed)
        DeleteWorld();
    if (module_ != nullptr)
        FreeLibrary(module_);
    state_ = kNotLoaded;
}

bool HTAPIModule::Load(const char16_t* libraryName)
{
    const std::string name = qx::Utf16ToUtf8(libraryName);
    module_ = PlatLoadLibrary(name.c_str());
    return module_ != nullptr;
}

bool HTAPIModule::BindEntries()
{
    Entries& e = entries_;
    // The && chain stops at the first missing name and leaves the remaining pointers null, which
    // is why no public call may go out unless the state is kReady.
    return BindEntry(module_, "ILInitWorld", e.InitWorld) && BindEntry(module_, "ILDeinitWorld", e.DeinitWorld) &&
           BindEntry(module_, "ILStartJob", e.StartJob) && BindEntry(module_, "ILEndJob", e.EndJob) &&
           BindEntry(module_, "ILStartPage", e.StartPage) && BindEntry(module_, "ILFlushRasters", e.FlushRasters) &&
           BindEntry(module_, "ILEndPage", e.EndPage) &&
           BindEntry(module_, "ILSetConfiguration", e.SetConfiguration) &&
           BindEntry(module_, "ILHalfToneBand", e.HalfToneBand) &&
           BindEntry(module_, "ILSkipWhiteSpace", e.SkipWhiteSpace) &&
           BindEntry(module_, "ILSaveState", e.SaveState) && BindEntry(module_, "ILRestoreState", e.RestoreState) &&
           BindEntry(module_, "ILMemoryReq", e.MemoryReq) && BindEntry(module_, "ILSetHTCB", e.SetHTCB);
}

int32_t HTAPIModule::StartWorld()
{
    const int32_t status = entries_.InitWorld(&worldHandle_, &world_);
    if (status < 0)
        return status;
    // Kept in a member, not a local, because the library is given its address and the table must
    // live as long as the world.
    htcb_ = EngineCallbacks();
    return entries_.SetHTCB(world_, &htcb_);
}

void HTAPIModule::DeleteWorld()
{
    // InitWorld may have failed without setting a handle. Clearing both fields makes a second call
    // do nothing.
    if (worldHandle_ != nullptr)
        entries_.DeinitWorld(&worldHandle_);
    worldHandle_ = nullptr;
    world_ = nullptr;
}

template <class Call>
int32_t HTAPIModule::WhenReady(Call call) const
{
    return state_ == kReady ? call() : kILRefused;
}

int32_t HTAPIModule::StartJob()
{
    return WhenReady([this] { return entries_.StartJob(world_); });
}

int32_t HTAPIModule::EndJob()
{
    return WhenReady([this] { return entries_.EndJob(world_); });
}

int32_t HTAPIModule::StartPage()
{
    return WhenReady([this] { return entries_.StartPage(world_); });
}

int32_t HTAPIModule::EndPage()
{
    return WhenReady([this] { return entries_.EndPage(world_); });
}

int32_t HTAPIModule::FlushRasters()
{
    return WhenReady([this] { return entries_.FlushRasters(world_); });
}

int32_t HTAPIModule::SetConfiguration(ILConfiguration* configuration)
{
    return WhenReady([&] { return entries_.SetConfiguration(world_, configuration); });
}

int32_t HTAPIModule::HalfToneBand(uint32_t rows, HTCallbackHost* host)
{
    // The callbacks get the host back as an untyped pointer and cast it to HTCallbackHost, so it
    // is passed as that type and not as a derived one, whose address could differ.
    return WhenReady([&] { return entries_.HalfToneBand(world_, rows, host); });
}

int32_t HTAPIModule::SkipWhiteSpace(uint32_t rows)
{
    return WhenReady([&] { return entries_.SkipWhiteSpace(world_, rows); });
}

int32_t HTAPIModule::SaveState(HTCallbackHost* host)
{
    return WhenReady([&] { return entries_.SaveState(world_, host); });
}

int32_t HTAPIModule::RestoreState(HTCallbackHost* host)
{
    return WhenReady([&] { return entries_.RestoreState(world_, host); });
}

int32_t HTAPIModule::MemoryReq(uint32_t* count, const ILConfiguration* configuration)
{
    // Passes no world, unlike the other public calls, yet still answers kILRefused unless the
    // module is ready.
    return WhenReady([&] { return entries_.MemoryReq(count, configuration); });
}
