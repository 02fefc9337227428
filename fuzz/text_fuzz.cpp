// Text from outside: text packets as the driver entry sends them to RBNTTextOut (the stated
// size trusted no further than the bytes given), and bitmap-font records with strings for
// RBExtTextOut, recorded into a page that is then played. Damaged bytes must give errors,
// never a crash or a leak.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_machine_root.h"
#include "inc/km_packets.h"
#include "render/rb_exports.h"
#include "render/text/text_test_support.h"

using namespace qx::render;

namespace {

PAGESTUFFtag FuzzPage()
{
    PAGESTUFFtag page = test::Page(4, 64, 64, 320);
    page.xRes = page.yRes = 300;
    return page;
}

void Packet(const uint8_t* data, size_t size)
{
    std::vector<BYTE> packet(std::max(size, sizeof(KM_TEXTOUT_PACKET)), 0);
    std::memcpy(packet.data(), data, size);
    DWORD stated = 0;
    std::memcpy(&stated, packet.data() + 4, sizeof stated);
    stated = std::min<DWORD>(stated, static_cast<DWORD>(packet.size()));
    std::memcpy(packet.data() + 4, &stated, sizeof stated);
    test::RenderJob job;
    test::RecordedPage page(job, FuzzPage());
    RBNTTextOut(&page.handle, &job.dc, nullptr, packet.data(), Res_2d{600, 600}, nullptr, nullptr);
    page.Close();
    test::PlayMono(page);
}

// A length byte for the string, the string, then the font record.
void Font(const uint8_t* data, size_t size)
{
    if (size < 1 || size < 1u + data[0])
        return;
    const size_t length = data[0];
    std::vector<BYTE> text(data + 1, data + 1 + length);
    std::vector<BYTE> font(data + 1 + length, data + size);
    if (font.size() >= 4) {
        DWORD stated = 0;
        std::memcpy(&stated, font.data(), sizeof stated);
        stated = std::min<DWORD>(stated, static_cast<DWORD>(font.size()));
        std::memcpy(font.data(), &stated, sizeof stated);
    } else {
        font.assign(4, 0);
    }
    test::RenderJob job;
    test::RecordedPage page(job, FuzzPage());
    DRAWMODE mode{};
    mode.Rop2 = 13;
    mode.bkMode = 1;
    mode.bkColor = 0xFFFFFF;
    RBExtTextOut(&page.handle, &job.dc, 10, 20, nullptr, text.data(), static_cast<SHORT>(length), font.data(), &mode,
                 nullptr, nullptr, nullptr, 0, nullptr, Res_2d{300, 300}, 0);
    page.Close();
    test::PlayMono(page);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qx::fuzz::UseOwnMachineRoot("qx-text-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] % 2 == 0)
        Packet(data + 1, size - 1);
    else
        Font(data + 1, size - 1);
    return 0;
}
