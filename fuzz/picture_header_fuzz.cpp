// Picture headers from anywhere: reading one must never crash or read out of bounds, never read a byte
// of the file twice nor more than the file holds, and whatever it accepts must lie within the limits
// and start as its format starts; a whole picture is one whose header reads the same.
#include "graphics/PictureHeader.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace tolmarin;

namespace {

void require(bool condition) {
    if (!condition) __builtin_trap();
}

// Counts the bytes handed over.
class CountingReader : public MemoryFileReader {
public:
    using MemoryFileReader::MemoryFileReader;
    std::uint64_t bytesRead = 0;
    std::size_t read(void* buffer, std::size_t count) override {
        const std::size_t read = MemoryFileReader::read(buffer, count);
        bytesRead += read;
        return read;
    }
};

bool startsAs(std::string_view bytes, PictureFormat format) {
    const auto starts = [&](std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; };
    switch (format) {
    case PictureFormat::Bmp: return starts("BM");
    case PictureFormat::Jpeg: return starts("\xFF\xD8\xFF");
    case PictureFormat::Png: return starts("\x89PNG\r\n\x1A\n");
    case PictureFormat::Gif: return starts("GIF87a") || starts("GIF89a");
    case PictureFormat::Tiff:
        return starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4));
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // A smaller pixel limit than the program's, so that more inputs reach the limit.
    constexpr std::uint64_t kPixels = 1u << 16;
    std::optional<PictureHeader> header;
    bool refused = false;
    {
        CountingReader file(bytes);
        try {
            header = readPictureHeader(file, kPixels);
        } catch (const Error&) {
            refused = true;
        }
        require(file.bytesRead <= size);
    }
    if (header) {
        require(header->extent.width > 0 && header->extent.height > 0);
        require(withinPictureLimits(static_cast<std::uint64_t>(header->extent.width),
                                    static_cast<std::uint64_t>(header->extent.height), kPixels));
        require(startsAs(bytes, header->format));
    }
    CountingReader file(bytes);
    try {
        const PictureHeader whole = checkWholePicture(file, kPixels);
        require(header && !refused && whole.format == header->format && whole.extent == header->extent);
    } catch (const Error&) {
    }
    require(file.bytesRead <= size);
    return 0;
}
