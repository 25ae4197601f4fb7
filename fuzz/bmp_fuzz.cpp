// Bitmap files from anywhere: decoding and the conversion to 24 bits must never crash, read out of
// bounds or run away with memory, and every decoded bitmap must be whole. The preview's path, which
// shrinks while it reads, must refuse exactly what decoding refuses and give exactly the bytes of the
// decoded picture shrunk by the plain filter; and at the program's own pixel limit it must read any
// picture in a small box within a few MiB (the runs set a limit to each allocation) and in time that
// grows with the input, not with the extents it declares.
#include "graphics/BmpDecoder.h"
#include "graphics/Picture.h"
#include "pictures/Preview.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "stretch/StretchFilter.h"

#include <algorithm>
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

bool sameBytes(const Bitmap& a, const Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y) {
        if (!std::equal(a.scanLine(y), a.scanLine(y) + 3 * a.width(), b.scanLine(y))) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // A smaller pixel limit than the program's keeps each run quick; it is checked before any pixel
    // memory is reserved, so the paths taken are the same.
    constexpr std::uint64_t kPixels = 1u << 16;
    Bitmap picture;
    bool decoded = false;
    try {
        picture = decodeBmp(bytes, kPixels);
        decoded = true;
    } catch (const Error&) {
    }
    // A third of the width, and a twentieth, which the width pass takes where the rows lie (from 18
    // source pixels per destination pixel on), each against the plain filter on the whole picture.
    for (const int divisor : {3, 20}) {
        Bitmap expected;
        if (decoded) {
            expected = picture;
            plain::StretchGraphic(&expected, std::max(1, expected.width() / divisor),
                                  std::max(1, expected.height() / 2));
        }
        try {
            MemoryFileReader file{std::string(bytes)};
            const Bitmap shrunk = loadFitted(
                file,
                [divisor](int width, int height) {
                    return PreviewSize{std::max(1, width / divisor), std::max(1, height / 2), true};
                },
                {}, kPixels);
            require(decoded && shrunk.pixelFormat() == PixelFormat::pf24bit && sameBytes(shrunk, expected));
        } catch (const Error&) {
            require(!decoded);
        }
        if (!decoded) break;
    }
    if (!decoded) { // perhaps too large for this run's limit: the program's own
        try {
            MemoryFileReader file{std::string(bytes)};
            loadFitted(file, [](int width, int height) { return fitPreview(width, height, 64, 48); });
        } catch (const Error&) {
        }
    }
    try {
        Bitmap bitmap = decodeBmp(bytes, kPixels);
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
