#include "graphics/BmpDecoder.h"

#include "graphics/ChannelMask.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

namespace tolmarin {

namespace {

constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12, kInfoHeaderSize = 40;
// The most a file holds before its pixels: file header, V5 header, masks after a 40-byte header (never
// together with a V5 header, but the sum bounds both) and a full 256-colour table.
constexpr std::size_t kMaxPrefix = kFileHeaderSize + 124 + 12 + 256 * 4;

[[noreturn]] void invalid() { throw Error(ansi("ビットマップ画像が正しくありません")); }
[[noreturn]] void unsupported() { throw Error(ansi("この形式のビットマップ画像には対応していません")); }
[[noreturn]] void tooLarge() { throw Error(ansi("ビットマップ画像が大きすぎます")); }

// Little-endian reads with every range checked against the bytes at hand.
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
    std::uint32_t paletteCount = 0; // entries of the colour table
    std::uint64_t pixelOffset = 0;
    std::uint64_t stride = 0; // bytes per uncompressed row
    bool core() const { return size == kCoreHeaderSize; }
    bool rle() const { return compression == kBiRle8 || compression == kBiRle4; }
    int entrySize() const { return core() ? 3 : 4; }
};

// `head` holds the file's first bytes, at least up to the end of the colour table where the file has
// one; `fileSize` is the whole file's.
Header readHeader(const Bytes& head, std::uint64_t fileSize, std::uint64_t maxPixels) {
    if (!head.has(0, kFileHeaderSize + 4) || head.u16(0) != 0x4D42) invalid(); // "BM"
    Header header;
    header.pixelOffset = head.u32(10);
    header.size = head.u32(14);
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
    if (!head.has(kFileHeaderSize, header.size)) invalid();

    std::int64_t height = 0;
    if (header.core()) {
        header.width = head.u16(18);
        height = head.u16(20);
        header.bits = head.u16(24);
        if (header.bits != 1 && header.bits != 4 && header.bits != 8 && header.bits != 24) unsupported();
    } else {
        header.width = head.i32(18);
        height = head.i32(22);
        header.bits = head.u16(28);
        header.compression = head.u32(30);
        header.colorsUsed = head.u32(46);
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
        header.redMask = head.u32(54);
        header.greenMask = head.u32(58);
        header.blueMask = head.u32(62);
    }
    header.paletteOffset = tableEnd;
    if (header.bits <= 8) {
        const std::uint32_t fullSize = 1u << header.bits;
        header.paletteCount =
            header.colorsUsed == 0 || header.colorsUsed > fullSize ? fullSize : header.colorsUsed;
    }
    header.stride = (static_cast<std::uint64_t>(header.width) * header.bits + 31) / 32 * 4;
    if (header.pixelOffset == 0) {
        // No offset given: the pixels follow the colour table, which a picture of more than 8 bits may
        // have too, with as many entries as it says it uses.
        const std::uint64_t entries = header.bits <= 8 ? header.paletteCount : header.colorsUsed;
        header.pixelOffset = tableEnd + entries * header.entrySize();
    }
    if (header.pixelOffset < tableEnd || header.pixelOffset > fileSize) invalid();
    // Uncompressed pixels must all be there; checked now, so that no file too short for its extents
    // has memory reserved for them.
    if (!header.rle() &&
        header.stride * static_cast<std::uint64_t>(header.height) > fileSize - header.pixelOffset)
        invalid();
    return header;
}

std::vector<PaletteEntry> readPalette(const Bytes& head, const Header& header) {
    if (header.bits > 8) return {}; // a palette in a file of more bits only helps old displays
    const int entrySize = header.entrySize();
    const std::uint8_t* p = head.at(header.paletteOffset, std::uint64_t{header.paletteCount} * entrySize);
    std::vector<PaletteEntry> palette(header.paletteCount);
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

// A reader over bytes already in memory.
class ViewReader final : public FileReader {
public:
    explicit ViewReader(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t read(void* buffer, std::size_t count) override {
        const std::size_t n = std::min(count, bytes_.size() - position_);
        // An empty view may have no data at all, and memcpy takes no null pointer even for 0 bytes.
        if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return n;
    }

private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

// The pixel data: what of it the header's read already brought, then the rest of the file.
class PixelInput {
public:
    PixelInput(FileReader& file, std::string_view pending) : file_(file), pending_(pending) {}

    // Up to `count` bytes; fewer only at the end of the file.
    std::size_t read(std::uint8_t* out, std::size_t count) {
        const std::size_t fromPending = std::min(count, pending_.size());
        if (fromPending > 0) std::memcpy(out, pending_.data(), fromPending); // an empty view may be null
        pending_.remove_prefix(fromPending);
        if (fromPending == count) return count;
        return fromPending + file_.read(out + fromPending, count - fromPending);
    }
    void readExactly(std::uint8_t* out, std::size_t count) {
        if (read(out, count) != count) invalid(); // the file is shorter than when it was opened
    }
    void skip(std::uint64_t count) {
        std::uint8_t scratch[4096];
        while (count > 0) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof scratch));
            if (read(scratch, n) != n) invalid();
            count -= n;
        }
    }

private:
    FileReader& file_;
    std::string_view pending_;
};

// Run-length encoded rows, bottom-up: calls emit(row) once for every row from the bottom to the top
// with its palette indices (stride bytes). Pixels the stream never reaches are index 0.
template <typename Emit> void decodeRle(PixelInput& in, const Header& header, Emit emit) {
    const bool rle8 = header.compression == kBiRle8;
    const std::int64_t width = header.width, height = header.height;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(header.stride), 0);
    // Position from the bottom-left corner; it can move past the picture, where nothing is drawn.
    std::int64_t x = 0, y = 0;

    auto put = [&](std::int64_t at, unsigned index) {
        if (rle8) {
            row[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(index);
        } else {
            std::uint8_t& byte = row[static_cast<std::size_t>(at >> 1)];
            byte = (at & 1) ? static_cast<std::uint8_t>((byte & 0xF0) | index)
                            : static_cast<std::uint8_t>((byte & 0x0F) | (index << 4));
        }
    };
    // Rows below newY are done: the current one as drawn, the ones skipped over as index 0.
    auto finishRowsBelow = [&](std::int64_t newY) {
        for (; y < newY && y < height; ++y) {
            emit(row.data());
            std::fill(row.begin(), row.end(), std::uint8_t{0});
        }
        y = newY;
    };

    std::uint8_t pair[2], absolute[256];
    while (y < height && in.read(pair, 2) == 2) {
        const unsigned count = pair[0], value = pair[1];
        if (count > 0) { // a run of one colour (RLE4: two alternating colours)
            const std::int64_t end = std::min<std::int64_t>(x + count, width);
            for (std::int64_t at = x; at < end; ++at)
                put(at, rle8 ? value : ((at - x) & 1) ? (value & 0x0F) : (value >> 4));
            x += count;
            continue;
        }
        if (value == 0) { // end of line
            finishRowsBelow(y + 1);
            x = 0;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta: right and up
            std::uint8_t delta[2];
            if (in.read(delta, 2) != 2) break;
            x += delta[0];
            if (delta[1] != 0) finishRowsBelow(y + delta[1]);
        } else { // absolute run of `value` pixels, padded to a whole word
            const std::size_t bytes = rle8 ? value : (value + 1) / 2;
            const std::size_t available = in.read(absolute, bytes);
            const std::int64_t pixels = rle8 ? available : std::min<std::int64_t>(value, 2 * available);
            const std::int64_t end = std::min<std::int64_t>(x + pixels, width);
            for (std::int64_t at = x; at < end; ++at) {
                const std::int64_t i = at - x;
                put(at, rle8 ? absolute[i] : (i & 1) ? (absolute[i / 2] & 0x0F) : (absolute[i / 2] >> 4));
            }
            x += value;
            if (available < bytes) break;
            if (bytes & 1) {
                std::uint8_t pad;
                if (in.read(&pad, 1) != 1) break;
            }
        }
    }
    finishRowsBelow(height); // ran out of data or ended: what was not reached stays index 0
}

// Converts rows of the file's format to blue, green, red bytes.
class RowConverter {
public:
    RowConverter(const Header& header, const std::vector<PaletteEntry>& palette)
        : bits_(header.bits), width_(header.width),
          masked_(header.compression == kBiBitfields || header.bits == 16),
          red_(header.compression == kBiBitfields ? header.redMask : 0x7C00),
          green_(header.compression == kBiBitfields ? header.greenMask : 0x03E0),
          blue_(header.compression == kBiBitfields ? header.blueMask : 0x001F) {
        // An index past the palette has no colour of its own: it shows black.
        for (std::size_t i = 0; i < palette.size() && i < colours_.size(); ++i)
            colours_[i] = palette[i].blue | palette[i].green << 8 | palette[i].red << 16;
    }

    void operator()(const std::uint8_t* source, std::uint8_t* target) const {
        const int width = width_;
        if (bits_ <= 8) {
            const auto index = [&](int x) -> unsigned {
                switch (bits_) {
                case 1: return (source[x >> 3] >> (7 - (x & 7))) & 1u;
                case 4: return (x & 1) ? (source[x >> 1] & 0x0Fu) : (source[x >> 1] >> 4);
                default: return source[x];
                }
            };
            // Four bytes a pixel, the fourth overwritten by the next pixel; the last one takes three.
            for (int x = 0; x < width - 1; ++x)
                std::memcpy(target + 3 * x, &colours_[index(x)], 4);
            const std::uint32_t last = colours_[index(width - 1)];
            target[3 * (width - 1)] = static_cast<std::uint8_t>(last);
            target[3 * (width - 1) + 1] = static_cast<std::uint8_t>(last >> 8);
            target[3 * (width - 1) + 2] = static_cast<std::uint8_t>(last >> 16);
        } else if (bits_ == 24) {
            std::memcpy(target, source, 3 * static_cast<std::size_t>(width));
        } else if (!masked_) { // 32 bits: blue, green, red and an unused byte
            for (int x = 0; x < width; ++x, target += 3, source += 4) {
                target[0] = source[0];
                target[1] = source[1];
                target[2] = source[2];
            }
        } else {
            for (int x = 0; x < width; ++x, target += 3) {
                std::uint32_t pixel;
                if (bits_ == 16) {
                    pixel = source[2 * x] | (source[2 * x + 1] << 8);
                } else {
                    const std::uint8_t* p = source + 4 * x;
                    pixel = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
                }
                target[0] = blue_.level(pixel);
                target[1] = green_.level(pixel);
                target[2] = red_.level(pixel);
            }
        }
    }

private:
    int bits_, width_;
    std::array<std::uint32_t, 256> colours_{}; // blue, green, red of each palette index, little-endian
    bool masked_;
    ChannelMask red_, green_, blue_;
};

} // namespace

struct BmpReader::State {
    FileReader& file;
    std::string head; // the file's first bytes, up to the end of the colour table at least
    Header header;
    std::vector<PaletteEntry> palette;
    bool pixelsRead = false;

    State(FileReader& file, std::uint64_t maxPixels) : file(file) {
        head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), kMaxPrefix)));
        head.resize(file.read(head.data(), head.size()));
        const Bytes bytes(head);
        header = readHeader(bytes, std::max<std::uint64_t>(file.size(), head.size()), maxPixels);
        palette = readPalette(bytes, header);
    }

    // The pixel data from its first byte, read once.
    PixelInput pixels() {
        if (pixelsRead) throw Error("The bitmap's pixels have been read already");
        pixelsRead = true;
        if (header.pixelOffset <= head.size())
            return PixelInput(file,
                              std::string_view(head).substr(static_cast<std::size_t>(header.pixelOffset)));
        PixelInput in(file, {});
        in.skip(header.pixelOffset - head.size());
        return in;
    }

    // The bitmap row that file row `fileRow` fills.
    int targetRow(int fileRow) const { return header.topDown ? fileRow : header.height - 1 - fileRow; }
};

BmpReader::BmpReader(FileReader& file, std::uint64_t maxPixels)
    : state_(std::make_unique<State>(file, maxPixels)) {}

BmpReader::~BmpReader() = default;

int BmpReader::width() const { return state_->header.width; }
int BmpReader::height() const { return state_->header.height; }

Bitmap BmpReader::decodeAll() {
    const Header& header = state_->header;
    PixelInput in = state_->pixels();
    Bitmap bitmap;

    if (header.rle()) {
        bitmap.setPixelFormat(header.compression == kBiRle8 ? PixelFormat::pf8bit : PixelFormat::pf4bit);
        bitmap.setSize(header.width, header.height);
        bitmap.setPalette(state_->palette);
        int fileRow = 0;
        decodeRle(in, header, [&](const std::uint8_t* row) {
            std::memcpy(bitmap.scanLine(state_->targetRow(fileRow++)), row, bitmap.stride());
        });
        return bitmap;
    }

    PixelFormat format = PixelFormat::pf24bit;
    bool keepsFileLayout = true; // else the masks are ones the bitmap cannot hold: straight to 24 bits
    if (header.bits <= 8) {
        format = paletteFormat(header.bits);
    } else if (header.bits == 16) {
        format = PixelFormat::pf15bit;
        if (header.compression == kBiBitfields) {
            if (header.redMask == 0xF800 && header.greenMask == 0x07E0 && header.blueMask == 0x001F)
                format = PixelFormat::pf16bit;
            else if (header.redMask != 0x7C00 || header.greenMask != 0x03E0 || header.blueMask != 0x001F)
                format = PixelFormat::pf24bit, keepsFileLayout = false;
        }
    } else if (header.bits == 32) {
        format = PixelFormat::pf32bit;
        if (header.compression == kBiBitfields &&
            (header.redMask != 0xFF0000 || header.greenMask != 0xFF00 || header.blueMask != 0xFF))
            format = PixelFormat::pf24bit, keepsFileLayout = false;
    }

    bitmap.setPixelFormat(format);
    bitmap.setSize(header.width, header.height);
    bitmap.setPalette(state_->palette);
    if (format == PixelFormat::pf16bit) {
        bitmap.redMask = header.redMask;
        bitmap.greenMask = header.greenMask;
        bitmap.blueMask = header.blueMask;
    }
    const std::size_t stride = static_cast<std::size_t>(header.stride);
    if (keepsFileLayout) {
        // The bitmap's rows have the file's layout: same bits per pixel, padded to four bytes.
        for (int fileRow = 0; fileRow < header.height; ++fileRow)
            in.readExactly(bitmap.scanLine(state_->targetRow(fileRow)), stride);
    } else {
        const RowConverter convert(header, state_->palette);
        std::vector<std::uint8_t> row(stride);
        for (int fileRow = 0; fileRow < header.height; ++fileRow) {
            in.readExactly(row.data(), stride);
            convert(row.data(), bitmap.scanLine(state_->targetRow(fileRow)));
        }
    }
    return bitmap;
}

void BmpReader::readRows(int group, const RowSink& sink) {
    const Header& header = state_->header;
    group = std::max(group, 1);
    PixelInput in = state_->pixels();
    const RowConverter convert(header, state_->palette);
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(header.width);
    const std::size_t stride = static_cast<std::size_t>(header.stride);
    std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(group));
    // Buffers that are written before they are read: left uninitialised.
    std::unique_ptr<std::uint8_t[]> converted;
    if (header.bits != 24 || header.rle()) converted.reset(new std::uint8_t[rowBytes * group]);

    // Hands over `count` file rows from `first` on, whose converted bytes are at rows[0..count); the
    // sink gets them top row first.
    const auto deliver = [&](int first, int count) {
        if (header.topDown) {
            sink(first, rows.data(), count);
        } else {
            std::reverse(rows.begin(), rows.begin() + count);
            sink(header.height - first - count, rows.data(), count);
        }
    };

    if (header.rle()) {
        int fileRow = 0, filled = 0;
        decodeRle(in, header, [&](const std::uint8_t* row) {
            std::uint8_t* target = converted.get() + rowBytes * filled;
            convert(row, target);
            rows[static_cast<std::size_t>(filled++)] = target;
            if (filled == group) {
                deliver(fileRow, filled);
                fileRow += filled;
                filled = 0;
            }
        });
        if (filled > 0) deliver(fileRow, filled);
        return;
    }

    const std::unique_ptr<std::uint8_t[]> chunk(new std::uint8_t[stride * group]);
    for (int fileRow = 0; fileRow < header.height; fileRow += group) {
        const int count = std::min(group, header.height - fileRow);
        in.readExactly(chunk.get(), stride * count);
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* row = chunk.get() + stride * i;
            if (header.bits == 24) {
                rows[static_cast<std::size_t>(i)] = row;
            } else {
                std::uint8_t* target = converted.get() + rowBytes * i;
                convert(row, target);
                rows[static_cast<std::size_t>(i)] = target;
            }
        }
        deliver(fileRow, count);
    }
}

Bitmap decodeBmp(std::string_view fileBytes, std::uint64_t maxPixels) {
    ViewReader file(fileBytes);
    BmpReader reader(file, maxPixels);
    return reader.decodeAll();
}

} // namespace tolmarin
