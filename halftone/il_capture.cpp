/*
 * Sets up optional debug capture for a world and takes it down again. ILCaptureOpen places a state
 * block in guarded memory and hands it to OpenFiles, which reads the switch word, makes a
 * directory and opens the requested files. A failure there clears the switch bits concerned, so
 * later code needs to look only at the switches. The time start and stop calls find their
 * stopwatch through the timing bit, and ILCaptureClose writes the elapsed times before it closes
 * the files and frees the block.
 */
#include "halftone/il_capture.h"

#include "engine/imaging/plat_files.h"
#include "engine/imaging/plat_memory.h"
#include "engine/imaging/plat_strings.h"
#include "halftone/il_blocks.h"
#include "halftone/il_bytes.h"
#include "halftone/il_resources.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

enum CaptureSwitch : uint16_t {
    kCaptureTiming = 1,
    kCaptureConfiguration = 2,
    kCaptureInput = 4,
    kCaptureImage = 8,
};

// The base path: a length byte, then the characters. Only its last component names the
// files, so the resource cannot place them anywhere.
std::string BaseName()
{
    ScopedTable path;
    if (path.Load(kResCapturePath, 1) < 0)
        return "capture";
    // The length byte is capped by the bytes that follow it: a byte of 200 in a 10-byte resource
    // gives at most 9 characters, and a NUL among them ends the name sooner.
    const uint32_t length = std::min<uint32_t>(path.data()[0], path.size() - 1);
    const char* text = reinterpret_cast<const char*>(path.data() + 1);
    const std::string full(text, strnlen(text, length));
    // Without a separator find_last_of returns npos, and npos + 1 wraps to 0, so the whole text is
    // kept.
    const std::string name = full.substr(full.find_last_of("\\/:") + 1);
    return name.empty() || name == "." || name == ".." ? "capture" : name;
}

// A file the switch asks for; a file that cannot be opened switches its capture off.
intptr_t OpenFor(ILCaptureState& capture, uint16_t bit, const std::string& base, const char* extension)
{
    if (!(capture.switches & bit))
        return 0;
    const std::string path = base + extension;
    const PlatFileHandle file = PlatFileOpen(path.c_str(), kPlatFileWrite, true);
    if (file == 0)
        capture.switches = static_cast<uint16_t>(capture.switches & ~bit);
    return file;
}

void OpenFiles(ILCaptureState& capture)
{
    ScopedTable switches;
    capture.switches = switches.Load(kResCaptureSwitches, 2) >= 0 ? ReadU16(switches.data(), 0) : 0;
    if (capture.switches == 0)
        return;
    const std::string directory = ILCaptureMakeDirectory();
    if (directory.empty()) {
        capture.switches = 0;
        return;
    }
    const std::string base = directory + "/" + BaseName();
    capture.timingFile = OpenFor(capture, kCaptureTiming, base, ".tmg");
    capture.configurationFile = OpenFor(capture, kCaptureConfiguration, base, ".cfg");
    capture.inputFile = OpenFor(capture, kCaptureInput, base, ".inp");
    // Tested after OpenFor, which clears the bit when the file cannot be opened. The image switch
    // below opens no file and only stores a path.
    if (capture.switches & kCaptureInput)
        std::memset(capture.inputArea, 0, sizeof capture.inputArea);
    if (capture.switches & kCaptureImage)
        PlatStrCpy(capture.imagePath, sizeof capture.imagePath, (base + ".ipp").c_str());
}

void WriteTimings(const ILCaptureState& capture)
{
    const std::string line = PlatSprintf("convert %d us, planes %d us\r\n", capture.convertWatch.Elapsed(),
                                         capture.planesWatch.Elapsed());
    PlatFileWrite(capture.timingFile, line.data(), static_cast<uint16_t>(line.size()));
}

Stopwatch* WatchFor(ILWorld& world, bool conversion)
{
    ILCaptureState* capture = world.capture;
    if (capture == nullptr || !(capture->switches & kCaptureTiming))
        return nullptr;
    return conversion ? &capture->convertWatch : &capture->planesWatch;
}

} // namespace

std::string ILCaptureMakeDirectory()
{
    const char* root = std::getenv("TMPDIR");
    // mkdtemp replaces the six X characters inside pattern itself, so the returned string is the
    // real directory. A relative TMPDIR is passed over in favour of /tmp.
    std::string pattern = std::string(root != nullptr && root[0] == '/' ? root : "/tmp") + "/qeltaimg.XXXXXX";
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

int32_t ILCaptureOpen(ILWorld& world)
{
    world.capture = nullptr;
    HGLOBAL handle = nullptr;
    int32_t status = PlatAllocGuarded(sizeof(ILCaptureState), &handle);
    void* block = nullptr;
    if (status >= 0)
        status = PlatLockGuarded(handle, &block);
    if (status < 0) {
        PlatFree(handle);
        return status;
    }
    // The block is raw memory, so the state is constructed in place. ILCaptureClose depends on the
    // file handles being 0 when OpenFiles returns early.
    auto* capture = new (block) ILCaptureState{};
    capture->handle = handle;
    world.capture = capture;
    OpenFiles(*capture);
    return kILOk;
}

void ILCaptureClose(ILWorld& world)
{
    ILCaptureState* capture = world.capture;
    if (capture == nullptr)
        return;
    if (capture->timingFile != 0)
        WriteTimings(*capture);
    for (const intptr_t file : {capture->timingFile, capture->configurationFile, capture->inputFile}) {
        if (file != 0)
            PlatFileClose(file);
    }
    // The handle is copied out first because it lives inside the block about to be destroyed.
    // Placement new calls for an explicit destructor call instead of delete, and it has to come
    // before the unlock and the free.
    const HGLOBAL handle = capture->handle;
    capture->~ILCaptureState();
    PlatUnlock(handle);
    PlatFree(handle);
    world.capture = nullptr;
}

void ILCaptureTimeStart(ILWorld& world, bool conversion)
{
    if (Stopwatch* watch = WatchFor(world, conversion))
        watch->Start();
}

void ILCaptureTimeStop(ILWorld& world, bool conversion)
{
    if (Stopwatch* watch = WatchFor(world, conversion))
        watch->Stop();
}
