// Bitmap files from anywhere: decoding and the conversion to 24 bits must never crash, read out of
// bounds or run away with memory, and every decoded bitmap must be whole.
#include "graphics/BmpDecoder.h"
#include "graphics/Picture.h"
#include "platform/Error.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace tolmarin;

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

// Reads every byte of every row the bitmap says it has.
unsigned touch(const Bitmap& bitmap) {
    unsigned sum = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint8_t* row = bitmap.scanLine(y);
        for (std::size_t i = 0; i < bitmap.stride(); ++i)
            sum += row[i];
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        // A smaller pixel limit than the program's keeps each run quick; it is checked before any
        // pixel memory is reserved, so the paths taken are the same.
        Bitmap bitmap = decodeBmp(bytes, 1u << 16);
        require(bitmap.width() > 0 && bitmap.height() > 0);
        require(bitmap.stride() >=
                (static_cast<std::size_t>(bitmap.width()) * bitsPerPixel(bitmap.pixelFormat()) + 7) / 8);
        require(bitmap.palette().size() <= 256);
        touch(bitmap);
        bitmap.setPixelFormat(PixelFormat::pf24bit);
        require(bitmap.pixelFormat() == PixelFormat::pf24bit && bitmap.palette().empty());
        require(bitmap.stride() >= static_cast<std::size_t>(bitmap.width()) * 3);
        touch(bitmap);
    } catch (const Error&) {
    }
    for (const char* path : {"a.ico", "a.emf", "a.wmf", "a.gif"}) {
        try {
            const Picture picture = loadPictureFromBytes(path, bytes);
            require(picture.kind != PictureKind::Bitmap && picture.bitmap.empty());
        } catch (const Error&) {
        }
    }
    return 0;
}
