#include "graphics/BmpDecoder.h"

#include "graphics/RowConverter.h"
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

[[noreturn]] void invalid() { throw Error("ビットマップ画像が正しくありません"); }
[[noreturn]] void unsupported() { throw Error("この形式のビットマップ画像には対応していません"); }
[[noreturn]] void tooLarge() { throw Error("ビットマップ画像が大きすぎます"); }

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
    ChannelMasks masks; // bit fields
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
    if (!withinPictureLimits(static_cast<std::uint64_t>(header.width),
                             static_cast<std::uint64_t>(header.height), maxPixels))
        tooLarge();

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
        header.masks = {head.u32(54), head.u32(58), head.u32(62)};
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

// The file read front to back through one buffer: every read of the file asks for a whole buffer, and
// the header, the run-length codes and rows that fit take their bytes from it. Content already in
// memory is its own buffer.
class ByteInput {
public:
    explicit ByteInput(FileReader& file)
        : file_(&file), buffer_(new std::uint8_t[kBmpReadSize]), next_(buffer_.get()), end_(next_) {}
    explicit ByteInput(std::string_view bytes)
        : next_(reinterpret_cast<const std::uint8_t*>(bytes.data())), end_(next_ + bytes.size()) {}

    const std::uint8_t* data() const { return next_; }
    std::size_t available() const { return static_cast<std::size_t>(end_ - next_); }
    void consume(std::size_t count) { next_ += count; }

    // Makes at least `count` bytes (at most a buffer's worth) available at data(), fewer only when the
    // file ends first; returns how many are.
    std::size_t fill(std::size_t count) {
        if (available() >= count || !file_ || ended_) return available();
        const std::size_t kept = available();
        // The bytes not yet taken move to the front (memmove takes no null pointer, even for 0 bytes).
        if (kept > 0) std::memmove(buffer_.get(), next_, kept);
        next_ = buffer_.get();
        const std::size_t wanted = kBmpReadSize - kept;
        const std::size_t got = file_->read(buffer_.get() + kept, wanted);
        ended_ = got < wanted; // a reader returns fewer bytes only at the end of the file
        end_ = next_ + kept + got;
        return available();
    }

    // Copies `count` bytes; a file shorter than when it was opened is no valid picture. Large pieces
    // are read straight into `out`.
    void readExactly(std::uint8_t* out, std::size_t count) {
        const std::size_t first = std::min(count, available());
        if (first > 0) std::memcpy(out, next_, first);
        consume(first);
        out += first;
        count -= first;
        while (count > 0) {
            if (file_ && !ended_ && count >= kBmpReadSize) {
                const std::size_t got = file_->read(out, count);
                if (got != count) invalid();
                return;
            }
            const std::size_t piece = std::min(count, fill(std::min(count, kBmpReadSize)));
            if (piece == 0) invalid();
            std::memcpy(out, next_, piece);
            consume(piece);
            out += piece;
            count -= piece;
        }
    }

    // The next `count` bytes, in the buffer where they fit (valid until the next fill), else copied to
    // `scratch` (count bytes).
    const std::uint8_t* take(std::size_t count, std::uint8_t* scratch) {
        if (count > kBmpReadSize && available() < count) {
            readExactly(scratch, count);
            return scratch;
        }
        if (fill(count) < count) invalid();
        const std::uint8_t* bytes = next_;
        consume(count);
        return bytes;
    }

    void skip(std::uint64_t count) {
        while (count > 0) {
            const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(
                count, fill(static_cast<std::size_t>(std::min<std::uint64_t>(count, kBmpReadSize)))));
            if (piece == 0) invalid();
            consume(piece);
            count -= piece;
        }
    }

private:
    FileReader* file_ = nullptr;
    std::unique_ptr<std::uint8_t[]> buffer_;
    const std::uint8_t* next_;
    const std::uint8_t* end_;
    bool ended_ = false;
};

// Longest run-length code: an absolute run of 255 pixels, its padding byte and the two bytes before.
constexpr std::size_t kLongestCode = 2 + 255 + 1;

// Run-length encoded rows, bottom-up, drawn into `rows`, which offers:
//   run(x, end, value)     pixels x to end - 1 (end <= width) of the current row as one run of `value`
//   literal(x, end, data, spare)  the same from an absolute run's bytes, pixel x being its first one;
//                          spare: the longest data a code can have is there to read
//   nextRow()              the current row is done (pixels never drawn are index 0); the one above follows
//   skipRows(count)        the next `count` rows are left out (all index 0); the one above them follows
// x never goes back within a row. Pixels the stream never reaches are index 0.
template <typename Rows> void decodeRle(ByteInput& in, const Header& header, Rows& rows) {
    const bool rle8 = header.compression == kBiRle8;
    const std::int64_t width = header.width, height = header.height;
    // Position from the bottom-left corner; it can move past the picture, where nothing is drawn.
    std::int64_t x = 0, y = 0;
    // Rows below newY are done: the current one as drawn, the ones skipped over as index 0.
    auto finishRowsBelow = [&](std::int64_t newY) {
        if (y < newY && y < height) {
            rows.nextRow();
            if (std::min(newY, height) > y + 1)
                rows.skipRows(static_cast<int>(std::min(newY, height) - y - 1));
        }
        y = newY;
    };

    // The codes are read from the buffer through local pointers, which the pixels drawn cannot alias.
    const std::uint8_t* next = in.data();
    const std::uint8_t* end = next + in.available();
    while (y < height) {
        if (static_cast<std::size_t>(end - next) < kLongestCode) {
            in.consume(static_cast<std::size_t>(next - in.data()));
            in.fill(kLongestCode);
            next = in.data();
            end = next + in.available();
        }
        const std::size_t available = static_cast<std::size_t>(end - next);
        if (available < 2) break;
        const unsigned count = next[0], value = next[1];
        if (count > 0) { // a run of one colour (RLE4: two alternating colours)
            next += 2;
            if (x < width) rows.run(x, std::min<std::int64_t>(x + count, width), value);
            x += count;
            continue;
        }
        if (value == 0) { // end of line
            next += 2;
            finishRowsBelow(y + 1);
            x = 0;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta: right and up
            if (available < 4) break;
            const unsigned right = next[2], up = next[3];
            next += 4;
            x += right;
            if (up != 0) finishRowsBelow(y + up);
        } else { // absolute run of `value` pixels, padded to a whole word
            const std::size_t bytes = rle8 ? value : (value + 1) / 2;
            const std::size_t present = std::min(bytes, available - 2);
            const std::int64_t pixels = rle8 ? present : std::min<std::int64_t>(value, 2 * present);
            if (x < width && pixels > 0)
                rows.literal(x, std::min<std::int64_t>(x + pixels, width), next + 2,
                             available >= kLongestCode);
            x += value;
            const std::size_t padded = bytes + (bytes & 1);
            if (available - 2 < padded) break; // cut short: what was there is drawn
            next += 2 + padded;
        }
    }
    finishRowsBelow(height); // ran out of data or ended: what was not reached stays index 0
}

// RLE rows as palette indices, straight into a bitmap of the file's depth (its pixels start as 0).
class IndexRows {
public:
    IndexRows(Bitmap& bitmap, bool rle8) : bitmap_(bitmap), rle8_(rle8), y_(bitmap.height() - 1) {}

    void run(std::int64_t x, std::int64_t end, unsigned value) {
        std::uint8_t* row = bitmap_.scanLine(y_);
        if (rle8_) {
            std::memset(row + x, static_cast<int>(value), static_cast<std::size_t>(end - x));
            return;
        }
        for (std::int64_t at = x; at < end; ++at)
            put(row, at, ((at - x) & 1) ? (value & 0x0F) : (value >> 4));
    }
    void literal(std::int64_t x, std::int64_t end, const std::uint8_t* data, bool) {
        std::uint8_t* row = bitmap_.scanLine(y_);
        if (rle8_) {
            std::memcpy(row + x, data, static_cast<std::size_t>(end - x));
            return;
        }
        for (std::int64_t at = x; at < end; ++at) {
            const std::int64_t i = at - x;
            put(row, at, (i & 1) ? (data[i / 2] & 0x0F) : (data[i / 2] >> 4));
        }
    }
    void nextRow() { --y_; }
    void skipRows(int count) { y_ -= count; }

private:
    static void put(std::uint8_t* row, std::int64_t at, unsigned index) {
        std::uint8_t& byte = row[at >> 1];
        byte = (at & 1) ? static_cast<std::uint8_t>((byte & 0xF0) | index)
                        : static_cast<std::uint8_t>((byte & 0x0F) | (index << 4));
    }

    Bitmap& bitmap_;
    bool rle8_;
    int y_;
};

// The layout of the file's rows, as the one row conversion takes it: masks only with bit fields, else
// the fixed 5-5-5 and blue-green-red-unused layouts of 16 and 32 bits.
graphics::RowLayout rowLayout(const Header& header, const std::vector<PaletteEntry>& palette) {
    const ChannelMasks masks = header.compression == kBiBitfields ? header.masks
                               : header.bits == 16                ? kRgb555Masks
                               : header.bits == 32                ? kBgrx32Masks
                                                                  : ChannelMasks{};
    return graphics::RowLayout{.bits = header.bits, .masks = masks, .palette = palette};
}

// Bytes of room after each row that RLE rows are drawn into: runs are laid down in whole patterns.
constexpr std::size_t kPatternBytes = 48; // 16 pixels, a whole number of RLE4 pairs
// Runs up to this many bytes are laid down in one go of three patterns, whatever their length: a loop
// whose count changes from run to run would mispredict its end on most runs.
constexpr std::size_t kShortRunBytes = 3 * kPatternBytes;
constexpr std::size_t kRowSlack = kShortRunBytes + 16;

// RLE rows as blue, green, red bytes, drawn straight into the rows the caller gives: a run is laid
// down in whole patterns of its colours, prepared once for each of the 256 values of its code, and an
// absolute run through the colour table. Rows are drawn only as far as the codes go:
//   drawn(end)       takes the row drawn last, whose pixels from `end` on are index 0 and not drawn
//   leftOut(count)   takes `count` rows that are all index 0 and not drawn, which come before the row
//                    drawn next
// and each returns the row to draw into next, which has kRowSlack bytes of room after its 3 * width.
// Call finish() after the last code: it hands over the rows left out at the end.
template <typename Drawn, typename LeftOut> class ColourRows {
public:
    ColourRows(const std::array<std::uint32_t, 256>& colours, bool rle8, int width, std::uint8_t* first,
               Drawn& drawn, LeftOut& leftOut)
        : colours_(colours), rle8_(rle8), width_(width), patterns_(new std::uint8_t[256 * kPatternBytes]),
          row_(first), drawn_(drawn), leftOut_(leftOut) {
        for (unsigned value = 0; value < 256; ++value) {
            std::uint8_t* pattern = patterns_.get() + kPatternBytes * value;
            for (std::size_t i = 0; i < kPatternBytes / 3; ++i) {
                const unsigned index = rle8 ? value : (i & 1) ? (value & 0x0F) : (value >> 4);
                const std::uint32_t colour = colours[index];
                pattern[3 * i] = static_cast<std::uint8_t>(colour);
                pattern[3 * i + 1] = static_cast<std::uint8_t>(colour >> 8);
                pattern[3 * i + 2] = static_cast<std::uint8_t>(colour >> 16);
            }
        }
    }

    void run(std::int64_t x, std::int64_t end, unsigned value) {
        start();
        fillTo(x);
        lay(x, end, value);
        reached_ = end;
    }
    // `spare`: the code's longest possible data may be read, whatever its length.
    void literal(std::int64_t x, std::int64_t end, const std::uint8_t* data, bool spare) {
        start();
        fillTo(x);
        std::uint8_t* target = row_ + 3 * x;
        const std::uint32_t* colours = colours_.data();
        const std::int64_t count = end - x;
        // Two pixels at a time as one 8-byte store: its last two bytes land on the next pixel, or in the
        // room after the row.
        const auto two = [colours](std::uint8_t* at, unsigned first, unsigned second) {
            const std::uint64_t pair = colours[first] | static_cast<std::uint64_t>(colours[second]) << 24;
            std::memcpy(at, &pair, 8);
        };
        if (spare) {
            // Whole blocks of 16 pixels: fewer turns of a loop whose count changes from run to run. The
            // pixels past the run that a block draws are drawn again later, or lie in the room after the
            // row; the data it reads past the run is the code's padding or the codes after it.
            for (std::int64_t i = 0; i < count; i += 16, target += 48) {
                if (rle8_) {
                    for (int j = 0; j < 16; j += 2)
                        two(target + 3 * j, data[i + j], data[i + j + 1]);
                } else {
                    for (int j = 0; j < 16; j += 2)
                        two(target + 3 * j, data[(i + j) / 2] >> 4, data[(i + j) / 2] & 0x0F);
                }
            }
            reached_ = end;
            return;
        }
        std::int64_t i = 0;
        if (rle8_) {
            for (; i + 1 < count; i += 2)
                two(target + 3 * i, data[i], data[i + 1]);
            if (i < count) two(target + 3 * i, data[i], 0);
        } else {
            for (; i + 1 < count; i += 2)
                two(target + 3 * i, data[i / 2] >> 4, data[i / 2] & 0x0F);
            if (i < count) two(target + 3 * i, data[i / 2] >> 4, 0);
        }
        reached_ = end;
    }
    void nextRow() {
        if (reached_ == 0) { // nothing drawn: the row is left out
            ++leftOutRows_;
            return;
        }
        // A row drawn to a quarter of its width or more is drawn whole, which the reduction takes
        // fastest; one drawn less far is handed over as far as it goes, whatever its width.
        if (4 * reached_ >= width_) {
            fillTo(width_);
            reached_ = width_;
        }
        row_ = drawn_(reached_);
        reached_ = 0;
    }
    void skipRows(int count) { leftOutRows_ += count; }
    void finish() { start(); }

private:
    // Before the first pixel of a row is drawn: the rows left out before it are handed over.
    void start() {
        if (reached_ == 0 && leftOutRows_ > 0) {
            row_ = leftOut_(leftOutRows_);
            leftOutRows_ = 0;
        }
    }
    // Pixels x to end - 1 from the pattern of `value`; up to kShortRunBytes more are overwritten.
    void lay(std::int64_t x, std::int64_t end, unsigned value) {
        std::uint8_t* target = row_ + 3 * x;
        const std::uint8_t* pattern = patterns_.get() + kPatternBytes * value;
        const std::size_t bytes = 3 * static_cast<std::size_t>(end - x);
        std::memcpy(target, pattern, kPatternBytes);
        std::memcpy(target + kPatternBytes, pattern, kPatternBytes);
        std::memcpy(target + 2 * kPatternBytes, pattern, kPatternBytes);
        for (std::size_t done = kShortRunBytes; done < bytes; done += kPatternBytes)
            std::memcpy(target + done, pattern, kPatternBytes);
    }
    // Pixels skipped since the last drawn one keep index 0.
    void fillTo(std::int64_t x) {
        if (x > reached_) lay(reached_, x, 0);
    }

    const std::array<std::uint32_t, 256>& colours_;
    bool rle8_;
    std::int64_t width_;
    std::unique_ptr<std::uint8_t[]> patterns_;
    std::uint8_t* row_;
    std::int64_t reached_ = 0; // pixels of the current row drawn from the left
    int leftOutRows_ = 0;      // rows left out since the last row drawn, not yet handed over
    Drawn& drawn_;
    LeftOut& leftOut_;
};

// The most bytes of rows a group holds at once; wider pictures are read in smaller groups.
constexpr std::size_t kGroupBytes = 8u << 20;

} // namespace

struct BmpReader::State {
    ByteInput in;
    Header header;
    std::vector<PaletteEntry> palette;
    bool pixelsRead = false;

    State(FileReader& file, std::uint64_t maxPixels) : in(file) { readHead(file.size(), maxPixels); }
    State(std::string_view bytes, std::uint64_t maxPixels) : in(bytes) { readHead(bytes.size(), maxPixels); }

    // The header and colour table, from the first bytes of the file in the buffer.
    void readHead(std::uint64_t fileSize, std::uint64_t maxPixels) {
        in.fill(kMaxPrefix);
        const Bytes head(std::string_view(reinterpret_cast<const char*>(in.data()), in.available()));
        header = readHeader(head, std::max<std::uint64_t>(fileSize, in.available()), maxPixels);
        palette = readPalette(head, header);
    }

    // The pixel data from its first byte, read once. The buffer still starts at the file's first byte.
    ByteInput& pixels() {
        if (pixelsRead) throw ProgrammingError("The bitmap's pixels have been read already");
        pixelsRead = true;
        const std::size_t inBuffer = in.available();
        if (header.pixelOffset <= inBuffer) {
            in.consume(static_cast<std::size_t>(header.pixelOffset));
        } else {
            in.consume(inBuffer);
            in.skip(header.pixelOffset - inBuffer);
        }
        return in;
    }

    // The bitmap row that file row `fileRow` fills.
    int targetRow(int fileRow) const { return header.topDown ? fileRow : header.height - 1 - fileRow; }
};

BmpReader::BmpReader(FileReader& file, std::uint64_t maxPixels)
    : state_(std::make_unique<State>(file, maxPixels)) {}

BmpReader::BmpReader(std::string_view fileBytes, std::uint64_t maxPixels)
    : state_(std::make_unique<State>(fileBytes, maxPixels)) {}

BmpReader::~BmpReader() = default;

int BmpReader::width() const { return state_->header.width; }
int BmpReader::height() const { return state_->header.height; }

Bitmap BmpReader::decodeAll() {
    const Header& header = state_->header;
    ByteInput& in = state_->pixels();
    Bitmap bitmap;

    if (header.rle()) {
        bitmap.setPixelFormat(header.compression == kBiRle8 ? PixelFormat::pf8bit : PixelFormat::pf4bit);
        bitmap.setSize(header.width, header.height);
        bitmap.setPalette(state_->palette);
        IndexRows rows(bitmap, header.compression == kBiRle8);
        decodeRle(in, header, rows);
        return bitmap;
    }

    PixelFormat format = PixelFormat::pf24bit;
    bool keepsFileLayout = true; // else the masks are ones the bitmap cannot hold: straight to 24 bits
    if (header.bits <= 8) {
        format = paletteFormat(header.bits);
    } else if (header.bits == 16) {
        format = PixelFormat::pf15bit;
        if (header.compression == kBiBitfields) {
            if (header.masks == kRgb565Masks)
                format = PixelFormat::pf16bit;
            else if (header.masks != kRgb555Masks)
                format = PixelFormat::pf24bit, keepsFileLayout = false;
        }
    } else if (header.bits == 32) {
        format = PixelFormat::pf32bit;
        if (header.compression == kBiBitfields && header.masks != kBgrx32Masks)
            format = PixelFormat::pf24bit, keepsFileLayout = false;
    }

    bitmap.setPixelFormat(format);
    bitmap.setSize(header.width, header.height);
    bitmap.setPalette(state_->palette);
    if (format == PixelFormat::pf16bit) {
        bitmap.redMask = header.masks.red;
        bitmap.greenMask = header.masks.green;
        bitmap.blueMask = header.masks.blue;
    }
    const std::size_t stride = static_cast<std::size_t>(header.stride);
    if (keepsFileLayout) {
        // The bitmap's rows have the file's layout: same bits per pixel, padded to four bytes.
        for (int fileRow = 0; fileRow < header.height; ++fileRow)
            in.readExactly(bitmap.scanLine(state_->targetRow(fileRow)), stride);
    } else {
        const graphics::RowConverter convert(rowLayout(header, state_->palette), header.width);
        std::unique_ptr<std::uint8_t[]> scratch(stride > kBmpReadSize ? new std::uint8_t[stride] : nullptr);
        for (int fileRow = 0; fileRow < header.height; ++fileRow)
            convert(in.take(stride, scratch.get()), bitmap.scanLine(state_->targetRow(fileRow)));
    }
    return bitmap;
}

void BmpReader::readRows(int group, const RowSink& sink) {
    const Header& header = state_->header;
    ByteInput& in = state_->pixels();
    const graphics::RowConverter convert(rowLayout(header, state_->palette), header.width);
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(header.width);
    const std::size_t stride = static_cast<std::size_t>(header.stride);
    group = static_cast<int>(
        std::clamp<std::size_t>(std::min<std::size_t>(static_cast<std::size_t>(std::max(group, 1)),
                                                      kGroupBytes / std::max(stride, rowBytes)),
                                1, static_cast<std::size_t>(header.height)));
    std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(group));
    std::vector<int> ends; // RLE rows: how far each is drawn
    // Converted rows, with room after each for the RLE patterns; written before they are read.
    const std::size_t rowStride = rowBytes + kRowSlack;
    std::unique_ptr<std::uint8_t[]> converted;
    if (header.bits != 24 || header.rle()) converted.reset(new std::uint8_t[rowStride * group]);

    // Hands over `count` file rows from `first` on, whose converted bytes are at rows[0..count) (and
    // how far they are drawn at ends[0..count) when there are ends); the sink gets them top row first.
    const auto deliver = [&](int first, int count) {
        RowGroup handed{
            .y = first, .count = count, .rows = rows.data(), .ends = ends.empty() ? nullptr : ends.data()};
        if (!header.topDown) {
            std::reverse(rows.begin(), rows.begin() + count);
            if (handed.ends) std::reverse(ends.begin(), ends.begin() + count);
            handed.y = header.height - first - count;
        }
        if (handed.ends) handed.rest = convert.colours()[0];
        sink(handed);
    };

    if (header.rle()) { // always bottom-up
        ends.resize(static_cast<std::size_t>(group));
        int fileRow = 0, filled = 0; // the file row of the group's first row; rows in the group
        const auto slot = [&](int i) { return converted.get() + rowStride * static_cast<std::size_t>(i); };
        const auto flush = [&] {
            if (filled == 0) return;
            deliver(fileRow, filled);
            fileRow += filled;
            filled = 0;
        };
        const auto add = [&](int end) {
            rows[static_cast<std::size_t>(filled)] = slot(filled);
            ends[static_cast<std::size_t>(filled++)] = end;
            if (filled == group) flush();
        };
        auto drawn = [&](std::int64_t end) {
            add(static_cast<int>(end));
            return slot(filled);
        };
        // Rows left out that fit in the room of a group begun are added to it with nothing drawn, so
        // that the rows drawn around them still go in whole groups; others go as one group of their own.
        auto leftOut = [&](int count) {
            if (filled > 0 && count <= group - filled) {
                while (count-- > 0)
                    add(0);
            } else {
                flush();
                sink(RowGroup{
                    .y = header.height - fileRow - count, .count = count, .rest = convert.colours()[0]});
                fileRow += count;
            }
            return slot(filled);
        };
        ColourRows target(convert.colours(), header.compression == kBiRle8, header.width, slot(0), drawn,
                          leftOut);
        decodeRle(in, header, target);
        target.finish();
        flush();
        return;
    }

    if (header.bits == 24) { // rows handed over where they were read
        const std::unique_ptr<std::uint8_t[]> chunk(new std::uint8_t[stride * group]);
        for (int fileRow = 0; fileRow < header.height; fileRow += group) {
            const int count = std::min(group, header.height - fileRow);
            in.readExactly(chunk.get(), stride * count);
            for (int i = 0; i < count; ++i)
                rows[static_cast<std::size_t>(i)] = chunk.get() + stride * i;
            deliver(fileRow, count);
        }
        return;
    }

    // Other rows are converted from the buffer, where they fit in it.
    std::unique_ptr<std::uint8_t[]> scratch(stride > kBmpReadSize ? new std::uint8_t[stride] : nullptr);
    for (int fileRow = 0; fileRow < header.height; fileRow += group) {
        const int count = std::min(group, header.height - fileRow);
        for (int i = 0; i < count; ++i) {
            std::uint8_t* target = converted.get() + rowStride * i;
            convert(in.take(stride, scratch.get()), target);
            rows[static_cast<std::size_t>(i)] = target;
        }
        deliver(fileRow, count);
    }
}

Extent checkBmpHeader(std::string_view headBytes, std::uint64_t fileSize, std::uint64_t maxPixels) {
    const Bytes head(headBytes);
    const Header header = readHeader(head, std::max<std::uint64_t>(fileSize, head.size()), maxPixels);
    readPalette(head, header);
    return {header.width, header.height};
}

Bitmap decodeBmp(std::string_view fileBytes, std::uint64_t maxPixels) {
    return BmpReader(fileBytes, maxPixels).decodeAll();
}

} // namespace tolmarin
