// A picture's temporary BMP file: "BM" header, the 40-byte info header, the rows bottom-up.
#include <cstring>

#include "ddi/preview/preview_image.h"

namespace qx::preview {

namespace {

constexpr WORD kBmpSignature = 0x4D42; // "BM"
constexpr DWORD kFileHeaderBytes = 14;
constexpr DWORD kPixelOffset = kFileHeaderBytes + sizeof(BITMAPINFOHEADER);

#pragma pack(push, 1)
// Unpacked, the size field would move to offset 4 and the struct would grow from 14 to 16 bytes,
// no longer matching the file.
struct BmpFileHeader {
    WORD type;
    DWORD size;
    WORD reserved1;
    WORD reserved2;
    DWORD offBits;
};
#pragma pack(pop)
static_assert(sizeof(BmpFileHeader) == kFileHeaderBytes);

template <class T>
bool WriteAll(CSFile& file, const T* data, DWORD bytes)
{
    return file.WriteTheFile(data, bytes) == bytes;
}

} // namespace

// Needs header and pixels, which Save checks first. A 5 × 4 picture has 4 rows of 16 bytes, so 64
// bytes follow the 54 of headers and the size field says 118. The first short write ends it.
bool PreviewImage::WriteBmp(CSFile& file) const
{
    const DWORD imageBytes = header_->biSizeImage;
    const BmpFileHeader head{kBmpSignature, kPixelOffset + imageBytes, 0, 0, kPixelOffset};
    return WriteAll(file, &head, sizeof head) && WriteAll(file, header_.get(), sizeof(BITMAPINFOHEADER)) &&
           WriteAll(file, bits_, imageBytes);
}

int32_t PreviewImage::Save()
{
    const auto guard = Guard();
    if (bits_ == nullptr || !header_)
        return 0;
    if (mayUseDisk_ == 0)
        return 1;
    tempFile_.reset();
    auto file = std::make_unique<PreviewTempFile>();
    if (file->GetFileHandle() < 0 || !WriteBmp(*file)) {
        state_ = ImageState::InMemory;
        return 1;
    }
    // Only the handle is closed; the file stays for Reload. After a failed attempt the local
    // pointer deletes the file on return.
    file->CloseTheFile();
    tempFile_ = std::move(file);
    // A kept picture now has both copies, so ReleaseBits can later drop the pixels without writing
    // them again.
    if (keep_ != 0)
        state_ = ImageState::InMemory;
    else
        ReleaseBits();
    return 1;
}

int32_t PreviewImage::Reload()
{
    const auto guard = Guard();
    if (!tempFile_ || !tempFile_->ReOpenTheFile(0))
        return 0;
    const int32_t read = ReadBmp(*tempFile_);
    tempFile_->CloseTheFile();
    if (read != 0)
        state_ = ImageState::InMemory;
    return read;
}

// Takes no lock and sets no state; Reload does both. The expected size comes from the geometry,
// which must be as it was when the file was written.
int32_t PreviewImage::ReadBmp(CSFile& file)
{
    FreeBits();
    const DWORD imageBytes = RowBytes() * geometry_.imageHeight;
    BmpFileHeader head{};
    if (file.ReadTheFile(&head, sizeof head) != sizeof head || head.type != kBmpSignature ||
        head.offBits != kPixelOffset || head.size != kPixelOffset + imageBytes)
        return 0;
    auto header = std::make_unique<BITMAPINFOHEADER>();
    if (file.ReadTheFile(header.get(), sizeof *header) != sizeof *header)
        return 0;
    const BITMAPINFOHEADER expected{sizeof(BITMAPINFOHEADER), geometry_.imageWidth, geometry_.imageHeight, 1, 24, BI_RGB,
                                    imageBytes, 0, 0, 0, 0};
    // The comparison covers all 40 bytes, so no other size, depth or compression gets past this
    // point.
    if (imageBytes == 0 || std::memcmp(header.get(), &expected, sizeof expected) != 0)
        return 0;
    if (!AllocateBits(imageBytes))
        return 0;
    if (file.ReadTheFile(bits_, imageBytes) != imageBytes) {
        FreeBits();
        return 0;
    }
    header_ = std::move(header);
    return 1;
}

} // namespace qx::preview
