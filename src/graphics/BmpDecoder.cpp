#include "graphics/BmpDecoder.h"

#include "graphics/ChannelMask.h"
#include "platform/CodePage.h"
#include "platform/Error.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tolmarin {

namespace {

constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12, kInfoHeaderSize = 40;

[[noreturn]] void invalid() { throw Error(ansi("ビットマップ画像が正しくありません")); }
[[noreturn]] void unsupported() { throw Error(ansi("この形式のビットマップ画像には対応していません")); }
[[noreturn]] void tooLarge() { throw Error(ansi("ビットマップ画像が大きすぎます")); }

// Little-endian reads with every range checked against the file.
class Bytes {
public:
    explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    bool has(std::uint64_t offset, std::uint64_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    const std::uint8_t* at(std::uint64_t offset, std::uint64_t count) const {
        if (!has(offset, count)) invalid();
        return reinterpret_cast<const std::uint8_t*>(bytes_.data()) + offset;
    }
    std::uint16_t u16(std::uint64_t offset) const {
        const std::uint8_t* p = at(offset, 2);
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    std::uint32_t u32(std::uint64_t offset) const {
        const std::uint8_t* p = at(offset, 4);
        return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    std::int32_t i32(std::uint64_t offset) const { return static_cast<std::int32_t>(u32(offset)); }

private:
    std::string_view bytes_;
};

struct Header {
    std::uint32_t size = 0; // of the info header
    int width = 0;
    int height = 0; // always positive; topDown tells the row order
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colorsUsed = 0;
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    std::uint64_t paletteOffset = 0;
    std::uint64_t pixelOffset = 0;
    bool core() const { return size == kCoreHeaderSize; }
};

Header readHeader(const Bytes& file, std::uint64_t maxPixels) {
    if (!file.has(0, kFileHeaderSize + 4) || file.u16(0) != 0x4D42) invalid(); // "BM"
    Header header;
    header.pixelOffset = file.u32(10);
    header.size = file.u32(14);
    switch (header.size) {
    case kCoreHeaderSize:
    case kInfoHeaderSize:
    case 52:  // info header with the three colour masks
    case 56:  // ... and an alpha mask
    case 108: // V4
    case 124: // V5
        break;
    default:
        if (header.size > kCoreHeaderSize && header.size <= 64) unsupported(); // OS/2 2.x headers
        invalid();
    }
    if (!file.has(kFileHeaderSize, header.size)) invalid();

    std::int64_t height = 0;
    if (header.core()) {
        header.width = file.u16(18);
        height = file.u16(20);
        header.bits = file.u16(24);
        if (header.bits != 1 && header.bits != 4 && header.bits != 8 && header.bits != 24) unsupported();
    } else {
        header.width = file.i32(18);
        height = file.i32(22);
        header.bits = file.u16(28);
        header.compression = file.u32(30);
        header.colorsUsed = file.u32(46);
    }
    if (header.width <= 0 || height == 0) invalid();
    header.topDown = height < 0;
    height = height < 0 ? -height : height;
    if (height > INT32_MAX) invalid();
    header.height = static_cast<int>(height);
    if (static_cast<std::uint64_t>(header.width) * header.height > maxPixels) tooLarge();

    switch (header.compression) {
    case kBiRgb:
        if (header.bits != 1 && header.bits != 4 && header.bits != 8 && header.bits != 16 &&
            header.bits != 24 && header.bits != 32)
            unsupported();
        break;
    case kBiRle8:
    case kBiRle4:
        if (header.bits != (header.compression == kBiRle8 ? 8 : 4)) invalid();
        if (header.topDown) invalid(); // compressed rows only run bottom-up
        break;
    case kBiBitfields:
        if (header.bits != 16 && header.bits != 32) invalid();
        break;
    default: unsupported(); // JPEG, PNG and the like
    }

    std::uint64_t tableEnd = kFileHeaderSize + header.size;
    if (header.compression == kBiBitfields) {
        // With a 40-byte header the masks follow it; the larger headers hold them at the same place.
        if (header.size == kInfoHeaderSize) tableEnd += 12;
        header.redMask = file.u32(54);
        header.greenMask = file.u32(58);
        header.blueMask = file.u32(62);
    }
    header.paletteOffset = tableEnd;
    if (header.pixelOffset < tableEnd || header.pixelOffset > file.size()) invalid();
    return header;
}

std::vector<PaletteEntry> readPalette(const Bytes& file, const Header& header) {
    if (header.bits > 8) return {}; // a palette in a file of more bits only helps old displays
    const std::uint32_t fullSize = 1u << header.bits;
    const std::uint32_t count =
        header.colorsUsed == 0 || header.colorsUsed > fullSize ? fullSize : header.colorsUsed;
    const int entrySize = header.core() ? 3 : 4;
    const std::uint8_t* p = file.at(header.paletteOffset, std::uint64_t{count} * entrySize);
    std::vector<PaletteEntry> palette(count);
    for (auto& entry : palette) {
        entry.blue = p[0];
        entry.green = p[1];
        entry.red = p[2];
        p += entrySize;
    }
    return palette;
}

PixelFormat paletteFormat(int bits) {
    return bits == 1 ? PixelFormat::pf1bit : bits == 4 ? PixelFormat::pf4bit : PixelFormat::pf8bit;
}

Bitmap decodeRle(const Bytes& file, const Header& header, std::vector<PaletteEntry> palette) {
    const bool rle8 = header.compression == kBiRle8;
    Bitmap bitmap;
    bitmap.setPixelFormat(rle8 ? PixelFormat::pf8bit : PixelFormat::pf4bit);
    bitmap.setSize(header.width, header.height);
    bitmap.setPalette(std::move(palette));

    const std::uint8_t* data = file.at(header.pixelOffset, 0);
    const std::size_t size = file.size() - static_cast<std::size_t>(header.pixelOffset);
    const std::int64_t width = header.width, height = header.height;
    // Position from the bottom-left corner; it can move past the picture, where nothing is drawn.
    std::int64_t x = 0, y = 0;
    std::uint8_t* row = bitmap.scanLine(header.height - 1);

    auto put = [&](std::int64_t at, unsigned index) {
        if (rle8) {
            row[at] = static_cast<std::uint8_t>(index);
        } else {
            std::uint8_t& byte = row[at >> 1];
            byte = (at & 1) ? static_cast<std::uint8_t>((byte & 0xF0) | index)
                            : static_cast<std::uint8_t>((byte & 0x0F) | (index << 4));
        }
    };
    auto moveTo = [&](std::int64_t newX, std::int64_t newY) {
        x = newX;
        if (newY != y && newY < height) row = bitmap.scanLine(static_cast<int>(height - 1 - newY));
        y = newY;
    };

    std::size_t pos = 0;
    while (y < height && pos + 2 <= size) {
        const unsigned count = data[pos], value = data[pos + 1];
        pos += 2;
        if (count > 0) { // a run of one colour (RLE4: two alternating colours)
            const std::int64_t end = std::min<std::int64_t>(x + count, width);
            for (std::int64_t at = x; at < end; ++at)
                put(at, rle8 ? value : ((at - x) & 1) ? (value & 0x0F) : (value >> 4));
            x += count;
            continue;
        }
        switch (value) {
        case 0: moveTo(0, y + 1); break; // end of line
        case 1: return bitmap;           // end of bitmap
        case 2:                          // delta: right and up
            if (pos + 2 > size) return bitmap;
            moveTo(x + data[pos], y + data[pos + 1]);
            pos += 2;
            break;
        default: { // absolute run of `value` pixels, padded to a whole word
            const std::size_t bytes = rle8 ? value : (value + 1) / 2;
            const std::size_t available = std::min(bytes, size - pos);
            const std::int64_t pixels = rle8 ? available : std::min<std::int64_t>(value, 2 * available);
            const std::int64_t end = std::min<std::int64_t>(x + pixels, width);
            for (std::int64_t at = x; at < end; ++at) {
                const std::int64_t i = at - x;
                put(at, rle8      ? data[pos + i]
                        : (i & 1) ? (data[pos + i / 2] & 0x0F)
                                  : (data[pos + i / 2] >> 4));
            }
            x += value;
            pos += bytes + (bytes & 1);
            break;
        }
        }
    }
    return bitmap; // ran out of data: what was not reached stays index 0
}

// 16 or 32 bits with masks the program's bitmap cannot hold: straight to blue, green, red.
Bitmap decodeMasked(const Bytes& file, const Header& header, std::size_t stride) {
    Bitmap bitmap;
    bitmap.setSize(header.width, header.height);
    const ChannelMask red(header.redMask), green(header.greenMask), blue(header.blueMask);
    for (int fileRow = 0; fileRow < header.height; ++fileRow) {
        const std::uint8_t* source = file.at(header.pixelOffset + std::uint64_t{stride} * fileRow, stride);
        std::uint8_t* target = bitmap.scanLine(header.topDown ? fileRow : header.height - 1 - fileRow);
        for (int x = 0; x < header.width; ++x, target += 3) {
            std::uint32_t pixel;
            if (header.bits == 16) {
                pixel = source[2 * x] | (source[2 * x + 1] << 8);
            } else {
                const std::uint8_t* p = source + 4 * x;
                pixel = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
            }
            target[0] = blue.level(pixel);
            target[1] = green.level(pixel);
            target[2] = red.level(pixel);
        }
    }
    return bitmap;
}

} // namespace

Bitmap decodeBmp(std::string_view fileBytes, std::uint64_t maxPixels) {
    const Bytes file(fileBytes);
    const Header header = readHeader(file, maxPixels);
    std::vector<PaletteEntry> palette = readPalette(file, header);

    if (header.compression == kBiRle8 || header.compression == kBiRle4)
        return decodeRle(file, header, std::move(palette));

    const std::uint64_t stride = (static_cast<std::uint64_t>(header.width) * header.bits + 31) / 32 * 4;
    if (!file.has(header.pixelOffset, stride * static_cast<std::uint64_t>(header.height))) invalid();

    PixelFormat format = PixelFormat::pf24bit;
    std::uint32_t red = 0x7C00, green = 0x03E0, blue = 0x001F; // 16 bits without masks: 5-5-5
    if (header.bits <= 8) {
        format = paletteFormat(header.bits);
    } else if (header.bits == 16) {
        format = PixelFormat::pf15bit;
        if (header.compression == kBiBitfields) {
            red = header.redMask, green = header.greenMask, blue = header.blueMask;
            if (red == 0xF800 && green == 0x07E0 && blue == 0x001F)
                format = PixelFormat::pf16bit;
            else if (red != 0x7C00 || green != 0x03E0 || blue != 0x001F)
                return decodeMasked(file, header, stride);
        }
    } else if (header.bits == 32) {
        format = PixelFormat::pf32bit;
        if (header.compression == kBiBitfields &&
            (header.redMask != 0xFF0000 || header.greenMask != 0xFF00 || header.blueMask != 0xFF))
            return decodeMasked(file, header, stride);
    }

    Bitmap bitmap;
    bitmap.setPixelFormat(format);
    bitmap.setSize(header.width, header.height);
    bitmap.setPalette(std::move(palette));
    if (header.bits == 16) {
        bitmap.redMask = red;
        bitmap.greenMask = green;
        bitmap.blueMask = blue;
    }
    // The bitmap's rows have the file's layout: same bits per pixel, padded to four bytes.
    for (int fileRow = 0; fileRow < header.height; ++fileRow)
        std::memcpy(bitmap.scanLine(header.topDown ? fileRow : header.height - 1 - fileRow),
                    file.at(header.pixelOffset + stride * fileRow, stride), stride);
    return bitmap;
}

} // namespace tolmarin
