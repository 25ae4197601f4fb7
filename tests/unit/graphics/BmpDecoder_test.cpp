#include "graphics/BmpDecoder.h"

#include "graphics/ChannelMask.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "unit/graphics/BmpWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>

// The cases name only the fields of a file that matter to them.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tolmarin {
namespace {

using testing::BmpFile;
using testing::packRows;
using testing::writeBmp;
using Colours = std::vector<std::uint32_t>; // 0xRRGGBB, top row first

// The picture's colours after conversion to 24 bits, which every format must support.
Colours colours24(Bitmap bitmap) {
    bitmap.setPixelFormat(PixelFormat::pf24bit);
    Colours colours;
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint8_t* row = bitmap.scanLine(y);
        for (int x = 0; x < bitmap.width(); ++x)
            colours.push_back(row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x]);
    }
    return colours;
}

// A palette whose colours all differ: entry i is paletteColour(i).
std::uint32_t paletteColour(std::uint32_t i) { return i << 16 | (255 - i) << 8 | ((i * 7) & 0xFF); }
std::vector<std::uint32_t> fullPalette(int count) {
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < count; ++i)
        palette.push_back(paletteColour(i));
    return palette;
}

struct DecodeCase {
    const char* name;
    std::string file;
    PixelFormat format;
    int width, height;
    Colours colours;
};

std::vector<DecodeCase> decodeCases() {
    const std::uint32_t c0 = 0x102030, c1 = 0xC86432, c2 = 0x00FF7F;
    std::vector<DecodeCase> cases;

    // Ten 1-bit pixels: the row crosses a byte boundary.
    cases.push_back(
        {"1 bit",
         writeBmp({.width = 10,
                   .height = 2,
                   .bits = 1,
                   .palette = {c0, c1},
                   .pixels = packRows({{1, 0, 1, 1, 0, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 1, 1, 1, 1, 0, 1}}, 1)}),
         PixelFormat::pf1bit, 10, 2,
         Colours{c1, c0, c1, c1, c0, c0, c0, c0, c1, c0, c0, c1, c0, c0, c1, c1, c1, c1, c0, c1}});
    cases.push_back({"4 bit top-down, three colours used",
                     writeBmp({.width = 3,
                               .height = -2,
                               .bits = 4,
                               .colorsUsed = 3,
                               .palette = {c0, c1, c2},
                               .pixels = packRows({{2, 1, 0}, {0, 2, 2}}, 4, true)}),
                     PixelFormat::pf4bit, 3, 2, Colours{c2, c1, c0, c0, c2, c2}});
    cases.push_back({"8 bit, full palette",
                     writeBmp({.width = 3,
                               .height = 2,
                               .bits = 8,
                               .palette = fullPalette(256),
                               .pixels = packRows({{0, 255, 7}, {128, 1, 2}}, 8)}),
                     PixelFormat::pf8bit, 3, 2,
                     Colours{paletteColour(0), paletteColour(255), paletteColour(7), paletteColour(128),
                             paletteColour(1), paletteColour(2)}});
    // 5-bit levels widen to 8 bits by repeating their top bits: 31 -> 255, 16 -> 132, 1 -> 8.
    cases.push_back(
        {"16 bit 5-5-5",
         writeBmp({.width = 3, .height = 1, .bits = 16, .pixels = packRows({{0x7C00, 0x0200, 0x0001}}, 16)}),
         PixelFormat::pf15bit, 3, 1, Colours{0xFF0000, 0x008400, 0x000008}});
    cases.push_back({"16 bit 5-6-5 bit fields",
                     writeBmp({.width = 3,
                               .height = 1,
                               .bits = 16,
                               .compression = 3,
                               .masks = {0xF800, 0x07E0, 0x001F},
                               .pixels = packRows({{0xF800, 0x07E0, 0x0020}}, 16)}),
                     PixelFormat::pf16bit, 3, 1, Colours{0xFF0000, 0x00FF00, 0x000400}});
    cases.push_back({"16 bit 5-5-5 bit fields",
                     writeBmp({.width = 2,
                               .height = 1,
                               .bits = 16,
                               .compression = 3,
                               .masks = {0x7C00, 0x03E0, 0x001F},
                               .pixels = packRows({{0x7FFF, 0x001F}}, 16)}),
                     PixelFormat::pf15bit, 2, 1, Colours{0xFFFFFF, 0x0000FF}});
    cases.push_back({"16 bit 4-4-4 bit fields, V4 header",
                     writeBmp({.headerSize = 108,
                               .width = 2,
                               .height = -1,
                               .bits = 16,
                               .compression = 3,
                               .masks = {0x0F00, 0x00F0, 0x000F},
                               .pixels = packRows({{0x0F80, 0x0001}}, 16, true)}),
                     PixelFormat::pf24bit, 2, 1, Colours{0xFF8800, 0x000011}});
    // Three 24-bit pixels need a byte of padding per row.
    cases.push_back(
        {"24 bit",
         writeBmp(
             {.width = 3, .height = 2, .bits = 24, .pixels = packRows({{c0, c1, c2}, {c2, c0, c1}}, 24)}),
         PixelFormat::pf24bit, 3, 2, Colours{c0, c1, c2, c2, c0, c1}});
    cases.push_back(
        {"24 bit top-down",
         writeBmp({.width = 1, .height = -3, .bits = 24, .pixels = packRows({{c0}, {c1}, {c2}}, 24, true)}),
         PixelFormat::pf24bit, 1, 3, Colours{c0, c1, c2}});
    cases.push_back({"24 bit with an unused palette",
                     writeBmp({.width = 1,
                               .height = 1,
                               .bits = 24,
                               .colorsUsed = 2,
                               .palette = {c1, c2},
                               .pixels = packRows({{c0}}, 24)}),
                     PixelFormat::pf24bit, 1, 1, Colours{c0}});
    cases.push_back({"32 bit, fourth byte unused",
                     writeBmp({.width = 2,
                               .height = 1,
                               .bits = 32,
                               .pixels = packRows({{0xAA000000 | c0, 0x55000000 | c1}}, 32)}),
                     PixelFormat::pf32bit, 2, 1, Colours{c0, c1}});
    cases.push_back({"32 bit standard masks, V5 header",
                     writeBmp({.headerSize = 124,
                               .width = 1,
                               .height = 1,
                               .bits = 32,
                               .compression = 3,
                               .masks = {0xFF0000, 0xFF00, 0xFF},
                               .pixels = packRows({{c2}}, 32)}),
                     PixelFormat::pf32bit, 1, 1, Colours{c2}});
    cases.push_back({"32 bit red in the low byte",
                     writeBmp({.width = 1,
                               .height = 1,
                               .bits = 32,
                               .compression = 3,
                               .masks = {0xFF, 0xFF00, 0xFF0000},
                               .pixels = packRows({{0x00332211}}, 32)}),
                     PixelFormat::pf24bit, 1, 1, Colours{0x112233}});
    cases.push_back({"32 bit 10-10-10",
                     writeBmp({.width = 1,
                               .height = 1,
                               .bits = 32,
                               .compression = 3,
                               .masks = {0x3FF00000, 0x000FFC00, 0x000003FF},
                               .pixels = packRows({{0x3FF00000 | (512u << 10)}}, 32)}),
                     PixelFormat::pf24bit, 1, 1, Colours{0xFF8000}});
    cases.push_back({"OS/2 core header, 8 bit",
                     writeBmp({.headerSize = 12,
                               .width = 2,
                               .height = 2,
                               .bits = 8,
                               .palette = fullPalette(256),
                               .pixels = packRows({{1, 2}, {3, 4}}, 8)}),
                     PixelFormat::pf8bit, 2, 2,
                     Colours{paletteColour(1), paletteColour(2), paletteColour(3), paletteColour(4)}});
    cases.push_back(
        {"OS/2 core header, 24 bit",
         writeBmp(
             {.headerSize = 12, .width = 1, .height = 2, .bits = 24, .pixels = packRows({{c1}, {c2}}, 24)}),
         PixelFormat::pf24bit, 1, 2, Colours{c1, c2}});
    // The pixel data need not follow the palette at once.
    cases.push_back({"gap before the pixels",
                     writeBmp({.width = 1,
                               .height = 1,
                               .bits = 8,
                               .colorsUsed = 2,
                               .palette = {c0, c1},
                               .pixels = packRows({{1}}, 8),
                               .pixelOffset = 100}),
                     PixelFormat::pf8bit, 1, 1, Colours{c1}});
    // An index past a short palette has no colour: black.
    cases.push_back({"index past the palette",
                     writeBmp({.width = 2,
                               .height = 1,
                               .bits = 8,
                               .colorsUsed = 1,
                               .palette = {c1},
                               .pixels = packRows({{0, 9}}, 8)}),
                     PixelFormat::pf8bit, 2, 1, Colours{c1, 0}});
    return cases;
}

TEST(BmpDecoderTest, DecodesEveryDepthAndLayout) {
    for (const DecodeCase& c : decodeCases()) {
        SCOPED_TRACE(c.name);
        const Bitmap bitmap = decodeBmp(c.file);
        EXPECT_EQ(bitmap.pixelFormat(), c.format);
        EXPECT_EQ(bitmap.width(), c.width);
        EXPECT_EQ(bitmap.height(), c.height);
        EXPECT_EQ(colours24(bitmap), c.colours);
    }
}

TEST(BmpDecoderTest, KeepsPaletteAndMasks) {
    const Bitmap paletted = decodeBmp(writeBmp({.width = 1,
                                                .height = 1,
                                                .bits = 4,
                                                .colorsUsed = 2,
                                                .palette = {0x112233, 0x445566},
                                                .pixels = packRows({{1}}, 4)}));
    ASSERT_EQ(paletted.palette().size(), 2u);
    EXPECT_EQ(paletted.palette()[1], (PaletteEntry{0x66, 0x55, 0x44, 0}));
    EXPECT_EQ(paletted.scanLine(0)[0] >> 4, 1);

    const Bitmap full = decodeBmp(writeBmp(
        {.width = 1, .height = 1, .bits = 1, .palette = {0, 0xFFFFFF}, .pixels = packRows({{1}}, 1)}));
    EXPECT_EQ(full.palette().size(), 2u);

    const Bitmap fields = decodeBmp(writeBmp({.width = 1,
                                              .height = 1,
                                              .bits = 16,
                                              .compression = 3,
                                              .masks = {0xF800, 0x07E0, 0x001F},
                                              .pixels = packRows({{1}}, 16)}));
    EXPECT_EQ(fields.redMask, 0xF800u);
    EXPECT_EQ(fields.greenMask, 0x07E0u);
    EXPECT_EQ(fields.blueMask, 0x001Fu);
    EXPECT_TRUE(fields.palette().empty());
}

// Palette indices of an 8-bit or 4-bit bitmap, top row first.
std::vector<std::vector<int>> indices(const Bitmap& bitmap) {
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < bitmap.height(); ++y) {
        std::vector<int> row;
        for (int x = 0; x < bitmap.width(); ++x) {
            const std::uint8_t* line = bitmap.scanLine(y);
            row.push_back(bitmap.pixelFormat() == PixelFormat::pf8bit
                              ? line[x]
                              : (x & 1 ? line[x / 2] & 15 : line[x / 2] >> 4));
        }
        rows.push_back(row);
    }
    return rows;
}

std::string rle(int bits, int width, int height, std::string stream) {
    return writeBmp({.width = width,
                     .height = height,
                     .bits = static_cast<std::uint16_t>(bits),
                     .compression = bits == 8 ? 1u : 2u,
                     .palette = fullPalette(1 << bits),
                     .pixels = std::move(stream)});
}

using Rows = std::vector<std::vector<int>>;

struct RleCase {
    const char* name;
    std::string file;
    Rows expected; // top row first
};

TEST(BmpDecoderTest, DecodesRunLengthEncoding) {
    using namespace std::string_literals;
    const std::vector<RleCase> cases = {
        // Bottom row: a run, then an absolute run of three (padded to a word); end of line. Middle
        // row: one pixel, then a delta of two right and one up; one pixel on the top row; end.
        {"RLE8 runs, absolute, delta",
         rle(8, 4, 3, "\x01\x01\x00\x03\x02\x03\x04\x00\x00\x00\x01\x05\x00\x02\x02\x01\x01\x06\x00\x01"s),
         Rows{{0, 0, 0, 6}, {5, 0, 0, 0}, {1, 2, 3, 4}}},
        // Runs alternate two colours; an absolute run of five pixels takes three bytes plus padding.
        {"RLE4 runs and odd absolute run",
         rle(4, 6, 2, "\x06\x12\x00\x00\x00\x05\x34\x56\x70\x00\x01\x80\x00\x01"s),
         Rows{{3, 4, 5, 6, 7, 8}, {1, 2, 1, 2, 1, 2}}},
        // A run longer than the row is cut at its end and does not wrap; the stream lacks its end
        // mark.
        {"run past the row end", rle(8, 2, 2, "\x05\x09\x00\x00\x01\x03"s), Rows{{3, 0}, {9, 9}}},
        // An absolute run announcing more bytes than the file has: what is there is drawn.
        {"truncated absolute run", rle(8, 4, 1, "\x00\x04\x07"s), Rows{{7, 0, 0, 0}}},
        {"truncated RLE4 absolute run", rle(4, 4, 1, "\x00\x04\x56"s), Rows{{5, 6, 0, 0}}},
        // A delta past the top ends the picture; pixels after it land nowhere.
        {"delta past the top", rle(8, 2, 2, "\x01\x04\x00\x02\x00\x05\x02\x08"s), Rows{{0, 0}, {4, 0}}},
        {"truncated delta", rle(8, 2, 1, "\x01\x04\x00\x02\x01"s), Rows{{4, 0}}},
        {"empty stream", rle(4, 3, 2, ""), Rows{{0, 0, 0}, {0, 0, 0}}},
    };
    for (const RleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap bitmap = decodeBmp(c.file);
        EXPECT_EQ(indices(bitmap), c.expected);
    }
}

TEST(BmpDecoderTest, RunLengthEncodingKeepsItsDepth) {
    const Bitmap rle8 = decodeBmp(rle(8, 1, 1, "\x01\x02"));
    EXPECT_EQ(rle8.pixelFormat(), PixelFormat::pf8bit);
    EXPECT_EQ(rle8.palette(), decodeBmp(rle(8, 1, 1, "")).palette());
    ASSERT_EQ(rle8.palette().size(), 256u);
    EXPECT_EQ(rle8.palette()[2], (PaletteEntry{14, 253, 2, 0}));
    const Bitmap rle4 = decodeBmp(rle(4, 1, 1, "\x01\x20"));
    EXPECT_EQ(rle4.pixelFormat(), PixelFormat::pf4bit);
    EXPECT_EQ(rle4.palette().size(), 16u);
}

struct BadCase {
    const char* name;
    std::string file;
    const char* message; // UTF-8
};

std::string withU32(std::string file, std::size_t offset, std::uint32_t value) {
    std::string bytes;
    testing::put32(bytes, value);
    file.replace(offset, 4, bytes);
    return file;
}

std::vector<BadCase> badCases() {
    const char* invalid = "ビットマップ画像が正しくありません";
    const char* unsupported = "この形式のビットマップ画像には対応していません";
    const char* tooLarge = "ビットマップ画像が大きすぎます";
    const std::string good =
        writeBmp({.width = 2, .height = 2, .bits = 24, .pixels = packRows({{1, 2}, {3, 4}}, 24)});
    const std::string paletted = writeBmp({.width = 2,
                                           .height = 1,
                                           .bits = 8,
                                           .colorsUsed = 2,
                                           .palette = {1, 2},
                                           .pixels = packRows({{1, 0}}, 8)});
    return {
        {"empty file", "", invalid},
        {"only the file header", good.substr(0, 14), invalid},
        {"not BM", "X" + good.substr(1), invalid},
        {"info header cut short", good.substr(0, 40), invalid},
        {"header size 20", writeBmp({.headerSize = 20, .width = 1, .height = 1}), unsupported},
        {"OS/2 2.x header", writeBmp({.headerSize = 64, .width = 1, .height = 1, .pixels = "1234"}),
         unsupported},
        {"header size 4000", writeBmp({.headerSize = 4000, .width = 1, .height = 1}), invalid},
        {"header size 0", writeBmp({.headerSize = 0, .width = 1, .height = 1}), invalid},
        {"zero width", writeBmp({.width = 0, .height = 1, .pixels = "1234"}), invalid},
        {"negative width", writeBmp({.width = -1, .height = 1, .pixels = "1234"}), invalid},
        {"zero height", writeBmp({.width = 1, .height = 0, .pixels = "1234"}), invalid},
        {"height -2^31", writeBmp({.width = 1, .height = INT32_MIN, .pixels = "1234"}), invalid},
        {"core header zero width", writeBmp({.headerSize = 12, .width = 0, .height = 1, .pixels = "1234"}),
         invalid},
        {"core header 16 bits",
         writeBmp({.headerSize = 12, .width = 1, .height = 1, .bits = 16, .pixels = "1234"}), unsupported},
        {"2 bits", writeBmp({.width = 1, .height = 1, .bits = 2, .palette = {0, 0, 0, 0}, .pixels = "1234"}),
         unsupported},
        {"JPEG inside", writeBmp({.width = 1, .height = 1, .bits = 0, .compression = 4, .pixels = "1234"}),
         unsupported},
        {"RLE8 at 4 bits",
         writeBmp({.width = 1, .height = 1, .bits = 4, .compression = 1, .palette = fullPalette(16)}),
         invalid},
        {"RLE top-down",
         writeBmp({.width = 1, .height = -1, .bits = 8, .compression = 1, .palette = fullPalette(256)}),
         invalid},
        {"bit fields at 24 bits",
         writeBmp(
             {.width = 1, .height = 1, .bits = 24, .compression = 3, .masks = {1, 2, 4}, .pixels = "1234"}),
         invalid},
        {"bit fields past the end",
         writeBmp({.width = 1, .height = 1, .bits = 16, .compression = 3, .masks = {1, 2, 4}}).substr(0, 58),
         invalid},
        {"palette past the end", paletted.substr(0, 14 + 40 + 6), invalid},
        {"full palette past the end",
         writeBmp({.width = 1, .height = 1, .bits = 8, .palette = fullPalette(255)}), invalid},
        {"pixel offset past the end", withU32(good, 10, 4000), invalid},
        {"pixel offset inside the header",
         writeBmp({.width = 1, .height = 1, .pixels = "1234", .pixelOffset = 20}), invalid},
        {"last row cut short", good.substr(0, good.size() - 1), invalid},
        {"no pixel data", good.substr(0, 54), invalid},
        // Extents that no file of this size could hold are refused before any memory is reserved.
        {"wide picture in a tiny file",
         writeBmp({.width = kMaxBitmapWidth, .height = 1, .bits = 1, .palette = {0, 1}}), invalid},
        // Wider than any screen or panorama, even within the pixel limit: a row alone would take MiBs.
        {"too wide", writeBmp({.width = kMaxBitmapWidth + 1, .height = 1, .bits = 1, .palette = {0, 1}}),
         tooLarge},
        {"a row of the pixel limit in a tiny RLE file", rle(8, 1 << 28, 1, std::string("\x00\x01", 2)),
         tooLarge},
        {"too many pixels", writeBmp({.width = INT32_MAX, .height = 1, .bits = 32}), tooLarge},
        {"extents overflow", writeBmp({.width = INT32_MAX, .height = INT32_MAX}), tooLarge},
        {"huge RLE picture", rle(8, 65536, 65536, std::string("\x00\x01", 2)), tooLarge},
    };
}

TEST(BmpDecoderTest, RefusesMalformedFilesWithAClearMessage) {
    for (const BadCase& c : badCases()) {
        SCOPED_TRACE(c.name);
        try {
            decodeBmp(c.file);
            ADD_FAILURE() << "decoded";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), std::string(c.message));
        }
    }
}

TEST(BmpDecoderTest, PixelLimitIsTheCallersChoice) {
    const std::string file = rle(8, 100, 100, std::string("\x00\x01", 2));
    EXPECT_THROW(decodeBmp(file, 9999), Error);
    EXPECT_EQ(decodeBmp(file, 10000).width(), 100);
    // Without a pixel limit the largest extents still compute their size without overflow.
    EXPECT_THROW(decodeBmp(writeBmp({.width = INT32_MAX, .height = INT32_MAX, .bits = 32}), UINT64_MAX),
                 Error);
}

// ---- Bit-field channels -------------------------------------------------------------------------------

TEST(ChannelMaskTest, WidensByRepeatingTheTopBitsAsTheSystemDraws) {
    const struct {
        std::uint32_t mask, pixel;
        int level;
    } cases[] = {
        {0x001F, 7, 57},                // 5 bits: (v << 3) | (v >> 2), where rounding would give 58
        {0x7C00, 7 << 10, 57},          // the same channel higher up
        {0x07E0, 33 << 5, 134},         // 6 bits: (v << 2) | (v >> 4)
        {0x000F, 0x9, 0x99},            // 4 bits
        {0x0001, 1, 0xC0},              // 1 bit: the top bit repeated once
        {0x0E00, 0x0A00, 0xB4},         // 3 bits: 101 -> 101 101 00
        {0x3FF00000, 0x2AB00000, 0xAA}, // 10 bits keep their top 8
        {0xFF000000, 0x80000000, 0x80}, // the top byte of 32
        {0x0F0F, 0x0F03, 0x33},         // a split mask: its lowest run only
        {0, 0xFFFFFFFF, 0},             // no bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.mask << " " << c.pixel);
        EXPECT_EQ(ChannelMask(c.mask).level(c.pixel), c.level);
    }
}

// ---- Reading in pieces --------------------------------------------------------------------------------

// A file whose reads are counted; it may claim to be larger than what it holds, and then reads as zeros
// up to its claimed size.
class CountingReader : public FileReader {
public:
    CountingReader(std::string content, std::uint64_t claimedSize = 0)
        : content_(std::move(content)), size_(std::max<std::uint64_t>(claimedSize, content_.size())) {}
    std::uint64_t size() const override { return size_; }
    std::size_t read(void* buffer, std::size_t count) override {
        requests.push_back(count);
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - position_));
        for (std::size_t i = 0; i < n; ++i)
            static_cast<char*>(buffer)[i] = position_ + i < content_.size() ? content_[position_ + i] : '\0';
        position_ += n;
        bytesRead += n;
        return n;
    }
    std::uint64_t bytesRead = 0;
    std::vector<std::size_t> requests; // the size asked for by each read

private:
    std::string content_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
};

// The picture's colours as readRows hands them over, top row first.
Colours rowColours(const std::string& file, int group) {
    CountingReader reader(file);
    BmpReader bmp(reader);
    std::map<int, Colours> rows;
    int lastStart = -1, lastEnd = -1;
    bmp.readRows(group, [&](const BmpReader::RowGroup& handed) {
        const int y = handed.y, count = handed.count;
        if (handed.rows) {
            EXPECT_LE(count, group);
        }
        // Top-down files go on below the last group, bottom-up ones above it.
        EXPECT_TRUE(lastStart < 0 || y == lastEnd || y + count == lastStart) << "rows out of order";
        const std::uint32_t rest =
            (handed.rest & 0xFF) << 16 | (handed.rest & 0xFF00) | (handed.rest >> 16 & 0xFF);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(rows.count(y + i), 0u) << "row " << y + i << " twice";
            const int end = !handed.rows ? 0 : handed.ends ? handed.ends[i] : bmp.width();
            EXPECT_TRUE(end >= 0 && end <= bmp.width());
            for (int x = 0; x < bmp.width(); ++x) {
                const std::uint8_t* p = x < end ? handed.rows[i] + 3 * x : nullptr;
                rows[y + i].push_back(p ? p[2] << 16 | p[1] << 8 | p[0] : rest);
            }
        }
        lastStart = y;
        lastEnd = y + count;
    });
    EXPECT_EQ(reader.bytesRead, file.size()) << "the file is read once, front to back";
    Colours colours;
    for (auto& [y, row] : rows)
        colours.insert(colours.end(), row.begin(), row.end());
    return colours;
}

TEST(BmpReaderTest, RowsAreTheDecodedPictureIn24Bits) {
    using namespace std::string_literals;
    std::vector<std::pair<std::string, std::string>> files;
    for (const DecodeCase& c : decodeCases())
        files.emplace_back(c.name, c.file);
    files.emplace_back(
        "RLE8",
        rle(8, 4, 3, "\x01\x01\x00\x03\x02\x03\x04\x00\x00\x00\x01\x05\x00\x02\x02\x01\x01\x06\x00\x01"s));
    files.emplace_back("RLE4 cut short", rle(4, 6, 5, "\x06\x12\x00\x00\x00\x05\x34\x56\x70\x00"s));
    files.emplace_back("RLE8 delta over rows", rle(8, 3, 6, "\x01\x04\x00\x02\x01\x03\x02\x05\x00\x01"s));
    // Rows drawn in part, whole and not at all (a move up by 40, lines ended at once, the end).
    std::string leftOut;
    for (int y = 0; y < 60; ++y)
        leftOut += y % 7 == 0   ? "\x00\x02\x03\x28\x02\x09"s
                   : y % 5 == 0 ? "\x00\x00\x00\x00\x00\x00"s
                                : std::string{char(1 + y * 3 % 100), char(y), 0, 0};
    files.emplace_back("RLE8 rows left out", rle(8, 90, 300, leftOut + "\x00\x01"s));
    files.emplace_back("RLE4 rows left out", rle(4, 90, 300, leftOut + "\x00\x01"s));
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        const Colours expected = colours24(decodeBmp(file));
        for (int group : {1, 2, 32})
            EXPECT_EQ(rowColours(file, group), expected) << "group " << group;
    }
}

TEST(BmpReaderTest, RefusesFromTheHeaderBeforeAnyPixelIsDecoded) {
    const auto header = [](int width, int height) {
        std::string file = writeBmp({.width = width, .height = height, .bits = 24});
        return file;
    };
    // 20000 x 20000 is too large; of the 1.2 GB the file claims, only the first buffer is read.
    CountingReader huge(header(20000, 20000), 54 + 60000ull * 20000);
    try {
        BmpReader reader(huge);
        ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "ビットマップ画像が大きすぎます");
    }
    EXPECT_EQ(huge.bytesRead, kBmpReadSize);
    // So is a picture wider than any screen, however few its pixels: a tiny RLE file with one row of as
    // many pixels as the limit allows, which ends at once.
    const std::string wide = rle(8, 1 << 28, 1, std::string("\x00\x01", 2));
    try {
        BmpReader reader(wide);
        ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "ビットマップ画像が大きすぎます");
    }
    // A large picture that is accepted has only its first buffer read until its pixels are asked for; a
    // file too short for its extents is refused at once.
    CountingReader large(header(16000, 12000), 54 + 48000ull * 12000);
    BmpReader reader(large);
    EXPECT_EQ(reader.width(), 16000);
    EXPECT_EQ(reader.height(), 12000);
    EXPECT_EQ(large.bytesRead, kBmpReadSize);
    CountingReader cut(header(16000, 12000));
    EXPECT_THROW(BmpReader{cut}, Error);
}

// What readRows hands over of a picture: how many pixels it drew, in how many groups of drawn rows of
// which sizes, and how many rows it left out (one colour). Each row must come exactly once.
struct Handed {
    std::int64_t pixels = 0;
    std::vector<int> drawnGroups; // their sizes
    int leftOutGroups = 0, leftOutRows = 0;
};
Handed handOver(const std::string& file, int group) {
    BmpReader bmp(file);
    Handed handed;
    std::vector<int> seen(static_cast<std::size_t>(bmp.height()));
    bmp.readRows(group, [&](const BmpReader::RowGroup& rows) {
        for (int i = 0; i < rows.count; ++i)
            ++seen[static_cast<std::size_t>(rows.y + i)];
        if (!rows.rows) {
            ++handed.leftOutGroups;
            handed.leftOutRows += rows.count;
            return;
        }
        handed.drawnGroups.push_back(rows.count);
        for (int i = 0; i < rows.count; ++i)
            handed.pixels += rows.ends ? rows.ends[i] : bmp.width();
    });
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), bmp.height()) << "each row once";
    return handed;
}

// The rows an RLE file leaves out (moves up, the end of the picture, lines ended before any pixel) and
// the ends of lines it leaves out are not drawn: the time taken grows with the codes, not with the
// extents the file declares.
TEST(BmpReaderTest, WhatAnRleFileLeavesOutIsNotDrawn) {
    using namespace std::string_literals;
    // 16384 x 16384 in 1 KB: a few runs at the bottom, moves up by 1,020 rows, a few runs, the end.
    std::string square;
    for (int i = 0; i < 40; ++i)
        square += std::string{char(1 + i), char(i)};
    square += "\x00\x02\x00\xFF\x00\x02\x00\xFF\x00\x02\x00\xFF\x00\x02\x00\xFF"s;
    for (int i = 0; i < 400; ++i)
        square += std::string{char(20), char(i)};
    const Handed mostlyLeftOut = handOver(rle(8, 16384, 16384, square + "\x00\x01"s), 32);
    // The first row is drawn as far as its runs go; the second, drawn half way, is drawn whole.
    EXPECT_LE(mostlyLeftOut.pixels, 820 + 16384);
    EXPECT_EQ(mostlyLeftOut.drawnGroups, std::vector<int>({1, 1}));
    EXPECT_EQ(mostlyLeftOut.leftOutRows, 16382);
    EXPECT_EQ(mostlyLeftOut.leftOutGroups, 2);

    // 5000 lines ended at once: one group of rows of one colour.
    const Handed emptyLines = handOver(rle(4, 3000, 5000, std::string(2 * 5000, '\0')), 32);
    EXPECT_EQ(emptyLines.pixels, 0);
    EXPECT_EQ(emptyLines.leftOutGroups, 1);

    // A pixel on every other line, the lines between ended at once: the rows left out join the groups
    // of drawn rows, which stay whole, and each row is drawn no further than its pixel.
    std::string sparse;
    for (int y = 0; y < 500; ++y)
        sparse += "\x01\x05\x00\x00\x00\x00"s;
    const Handed everyOther = handOver(rle(8, 5000, 1000, sparse + "\x00\x01"s), 32);
    EXPECT_EQ(everyOther.pixels, 500);
    std::vector<int> wholeGroups(1000 / 32, 32);
    wholeGroups.push_back(1000 % 32);
    EXPECT_EQ(everyOther.drawnGroups, wholeGroups);
    EXPECT_EQ(everyOther.leftOutGroups, 0);
}

// However small the pieces the decoder takes (two bytes of an RLE code, a palette), the file is read a
// whole buffer at a time: a few reads a megabyte, not one a code.
TEST(BmpReaderTest, ReadsTheFileAWholeBufferAtATime) {
    using namespace std::string_literals;
    // 1.2 MB of single-pixel runs, with an absolute run and a move now and then.
    std::string stream;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 1000; ++x)
            stream += x % 97 == 5   ? "\x00\x03\x01\x02\x03\x00"s
                      : x % 89 == 7 ? "\x00\x02\x01\x00"s
                                    : std::string{char(1), char(x)};
        stream += "\x00\x00"s;
    }
    const auto pixels = [](int stride, int height) {
        std::string bytes(static_cast<std::size_t>(stride) * height, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7 % 251);
        return bytes;
    };
    const std::pair<const char*, std::string> files[] = {
        {"RLE8", rle(8, 1000, 300, stream)},
        {"RLE4", rle(4, 2000, 300, stream)},
        {"8 bit", writeBmp({.width = 1000,
                            .height = 1200,
                            .bits = 8,
                            .palette = fullPalette(256),
                            .pixels = pixels(1000, 1200)})},
        {"16 bit", writeBmp({.width = 999, .height = 600, .bits = 16, .pixels = pixels(2000, 600)})},
        {"24 bit", writeBmp({.width = 1000, .height = -400, .bits = 24, .pixels = pixels(3000, 400)})},
    };
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        const Colours expected = colours24(decodeBmp(file));
        for (bool rows : {true, false}) {
            CountingReader reader(file);
            BmpReader bmp(reader);
            if (rows)
                bmp.readRows(32, [](const BmpReader::RowGroup&) {});
            else
                EXPECT_EQ(colours24(bmp.decodeAll()), expected);
            EXPECT_EQ(reader.bytesRead, file.size());
            EXPECT_LE(reader.requests.size(), file.size() / (kBmpReadSize / 2) + 2);
            for (std::size_t request : reader.requests)
                EXPECT_GE(request, 64u * 1024);
        }
    }
}

TEST(BmpDecoderTest, PixelOffsetZeroMeansRightAfterTheHeaderAndColourTable) {
    const std::uint32_t c0 = 0x102030, c1 = 0xC86432;
    const struct {
        const char* name;
        BmpFile file;
        Colours colours;
    } cases[] = {
        {"8 bit, two colours",
         {.width = 2,
          .height = 1,
          .bits = 8,
          .colorsUsed = 2,
          .palette = {c0, c1},
          .pixels = packRows({{1, 0}}, 8)},
         Colours{c1, c0}},
        {"1 bit, full table",
         {.width = 2, .height = 1, .bits = 1, .palette = {c0, c1}, .pixels = packRows({{0, 1}}, 1)},
         Colours{c0, c1}},
        {"core header",
         {.headerSize = 12,
          .width = 1,
          .height = 1,
          .bits = 1,
          .palette = {c0, c1},
          .pixels = packRows({{1}}, 1)},
         Colours{c1}},
        {"24 bit with a colour table of two",
         {.width = 1,
          .height = 1,
          .bits = 24,
          .colorsUsed = 2,
          .palette = {c0, c1},
          .pixels = packRows({{c1}}, 24)},
         Colours{c1}},
        {"16 bit masks after the header",
         {.width = 1,
          .height = 1,
          .bits = 16,
          .compression = 3,
          .masks = {0xF800, 0x07E0, 0x001F},
          .pixels = packRows({{0x001F}}, 16)},
         Colours{0x0000FF}},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        c.file.pixelOffset = 0;
        EXPECT_EQ(colours24(decodeBmp(writeBmp(c.file))), c.colours);
    }
}

// Pixels that begin past the part of the file read with the header are reached from the file itself, and
// an empty view (no bytes at all, not even an address) is refused like an empty file. The sanitizer build
// sees a copy from a null address here, which is undefined even for no bytes.
TEST(BmpDecoderTest, PixelsFarFromTheHeaderAndAnEmptyView) {
    const std::string far =
        writeBmp({.width = 1, .height = 1, .pixels = packRows({{0x102030}}, 24), .pixelOffset = 4000});
    EXPECT_EQ(colours24(decodeBmp(far)), Colours{0x102030});
    EXPECT_THROW(decodeBmp(std::string_view()), Error);
}

} // namespace
} // namespace tolmarin
