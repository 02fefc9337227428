// The enhancement engine through its export, on images, settings and rectangles from the
// fuzzer: a small image of any row order, any quality and flags (so every path and every
// stage variant's data runs), then several rectangles and destinations. Refused input must
// give -1; accepted input must stay inside the source and the output it sized.
#include "inc/vd_api.h"
#include "platform/module/module.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    int32_t Int(int32_t lo, int32_t hi)
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | Byte();
        return lo + static_cast<int32_t>(v % static_cast<uint32_t>(hi - lo + 1));
    }
    uint8_t Byte() { return used_ < size_ ? data_[used_++] : 0; }
    // The rest of the input, repeated to fill `out`.
    void Fill(std::vector<uint8_t>& out)
    {
        if (used_ >= size_)
            return;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = data_[used_ + i % (size_ - used_)];
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t used_ = 0;
};

PFN_VDApiCreate Create()
{
    static const PFN_VDApiCreate create = [] {
        const std::string path = std::string(QX_FUZZ_DRIVER_DIR) + "/libqeltaime.so";
        const std::u16string wide(path.begin(), path.end());
        const HMODULE module = LoadLibraryW(wide.c_str());
        if (module == nullptr)
            std::abort();
        return reinterpret_cast<PFN_VDApiCreate>(GetProcAddress(module, "VDApiCreate"));
    }();
    return create;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    const int32_t width = in.Int(1, 48);
    const int32_t height = in.Int(1, 48);
    VDImageDesc source{24, width, in.Byte() & 1 ? -height : height, 24, 0, 0};
    const int32_t stride = (width * 3 + 3) / 4 * 4;
    source.imageSize = stride * height;
    const VDSettings settings{{16, in.Int(-1, 4), in.Int(0, 255), 0}};
    struct Query {
        RECT rect;
        VDImageDesc destination;
    } queries[3];
    for (Query& q : queries) {
        q.rect = RECT{in.Int(-2, 50), in.Int(-2, 50), in.Int(-2, 50), in.Int(-2, 50)};
        q.destination = VDImageDesc{24, in.Int(-10, 500), in.Int(-10, 500), in.Byte() % 8 ? 24 : in.Int(-64, 64), 0, 0};
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(source.imageSize));
    in.Fill(pixels);

    VDApi* api = Create()();
    if (api == nullptr)
        return 0;
    if (api->Open(pixels.data(), &source, &settings) == 0) {
        for (const Query& q : queries) {
            VDImageDesc info{};
            int32_t work = 0;
            if (api->GetOutputInfo(&q.rect, &q.destination, &work, &info) != 0)
                continue;
            std::vector<uint8_t> output(static_cast<size_t>(info.imageSize));
            VDImageDesc processed{};
            api->Process(&q.rect, &q.destination, output.data(), &processed);
            if (std::memcmp(&processed, &info, sizeof info) != 0 && processed.size != 0)
                std::abort();
        }
    }
    api->Release();
    return 0;
}
