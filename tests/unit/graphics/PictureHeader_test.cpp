/*
 * Tests readPictureHeader, which recognises a format from the head of a file and reports its
 * extents or throws, and checkWholePicture, which also requires the file to end where its format
 * says. describe reduces either call to one string, so each table row compares format and size,
 * "none", or an error's text. CountingReader wraps MemoryFileReader and records each requested
 * read size and every skipped byte. The last test uses it to prove that a large file costs one
 * small read, with long metadata skipped rather than read.
 */
#include "graphics/PictureHeader.h"

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "support/PictureFiles.h"
#include "unit/graphics/BmpWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tolmarin {
namespace {

using namespace std::string_literals;
using testing::gifFile;
using testing::jpegFile;
using testing::pngFile;
using testing::tiffFile;

// A file that records what is asked of it: each read's size, and the bytes skipped.
class CountingReader : public MemoryFileReader {
public:
    using MemoryFileReader::MemoryFileReader;
    // Holds the sizes asked for, in call order, not the sizes actually returned.
    std::vector<std::size_t> reads;
    std::uint64_t skipped = 0;
    // The request is recorded before forwarding, so a read past the end still shows its full asked
    // size.
    std::size_t read(void* buffer, std::size_t count) override {
        reads.push_back(count);
        return MemoryFileReader::read(buffer, count);
    }
    void skip(std::uint64_t count) override {
        skipped += count;
        MemoryFileReader::skip(count);
    }
};

// A 24-bit row of 5 pixels is 15 bytes, padded to 16, so bitmap(5, 3) carries 48 bytes of pixels.
std::string bitmap(int width, int height) {
    return testing::writeBmp(
        {.width = width,
         .height = height,
         .pixels = std::string(static_cast<std::size_t>(height) * ((width * 3 + 3) / 4 * 4), '\x40')});
}

// A GIF of 64 x 48 whose image follows a comment of `size` bytes.
std::string gifWithComment(std::size_t size) {
    std::string gif = gifFile(64, 48);
    std::string comment = "\x21\xFE";
    // The comment is split into sub-blocks of at most 255 bytes, each preceded by its length. For
    // 70000 that is 274 blocks of 255 and one of 130. A size of 0 writes no sub-block.
    for (; size > 0; size -= std::min<std::size_t>(size, 255)) {
        const std::size_t part = std::min<std::size_t>(size, 255);
        comment += char(part) + std::string(part, 'c');
    }
    // The comment, closed by its zero terminator, is inserted at byte 19 of the gifFile output,
    // ahead of the image.
    return gif.insert(19, comment + '\0');
}

// What the header check says of a file: its format and extents, "none" for content of no format it
// knows, or the error's text.
std::string describe(const std::string& content, bool whole = false) {
    MemoryFileReader file(content);
    try {
        // An empty optional means the content matched no known format; a recognised but bad header
        // throws instead.
        std::optional<PictureHeader> header;
        if (whole)
            header = checkWholePicture(file);
        else
            header = readPictureHeader(file);
        if (!header) return "none";
        // Names are indexed by the enumerator's value, so this order must follow PictureFormat's
        // declaration.
        const char* names[] = {"bmp", "jpeg", "png", "gif", "tiff"};
        return std::string(names[static_cast<int>(header->format)]) + " " +
               std::to_string(header->extent.width) + "x" + std::to_string(header->extent.height);
    } catch (const Error& error) {
        // Errors become their text, so table rows compare messages directly.
        return error.what();
    }
}

TEST(PictureHeaderTest, FormatAndExtentsComeFromTheContent) {
    const std::string tooLarge = kPictureTooLarge, damaged = kDamagedPicture;
    // The width limit is 1 << 20 = 1048576, so the widest png passes and one pixel more fails. A
    // 30000 x 30000 jpeg is under that width but fails on its 900,000,000 pixels.
    const struct {
        const char* what;
        std::string content;
        std::string expected;
    } cases[] = {
        {"bitmap", bitmap(5, 3), "bmp 5x3"},
        {"jpeg", jpegFile(640, 480), "jpeg 640x480"},
        {"jpeg, frame past the first read", jpegFile(4000, 3000, 200000), "jpeg 4000x3000"},
        {"png", pngFile(800, 600), "png 800x600"},
        {"gif: the logical screen", gifFile(121, 41, 100, 40), "gif 121x41"},
        {"gif without a screen size: its image", gifFile(0, 0, 30, 20), "gif 30x20"},
        {"tiff, little-endian", tiffFile(320, 200), "tiff 320x200"},
        {"tiff, big-endian, directory past the first read", tiffFile(70000, 3, true, 300000), "tiff 70000x3"},
        // At the limits exactly, and one beyond: the width alone, then the pixels.
        {"widest png", pngFile(1 << 20, 256), "png 1048576x256"},
        {"png one wider", pngFile((1 << 20) + 1, 1), tooLarge},
        {"png of 100,000,000 x 2", pngFile(100000000, 2), tooLarge},
        {"jpeg of 30000 x 30000", jpegFile(30000, 30000), tooLarge},
        {"gif of 65535 x 65535", gifFile(65535, 65535), tooLarge},
        {"gif image larger than its screen", gifFile(100, 100, 20000, 20000), tooLarge},
        {"tiff too wide", tiffFile((1 << 20) + 1, 1), tooLarge},
        {"bitmap too wide", testing::writeBmp({.width = (1 << 20) + 1, .height = 1}),
         "ビットマップ画像が大きすぎます"},
        // Content of no format: a decoder is never asked.
        {"empty", "", "none"},
        {"random bytes", "\x13\x37\xC0\xDE random bytes, not a picture", "none"},
        {"webp", "RIFF\x10\0\0\0WEBPVP8 "s, "none"},
        // Headers cut short or that do not hold together.
        {"jpeg cut in its first segment", jpegFile(640, 480).substr(0, 9), damaged},
        {"jpeg cut before its frame", jpegFile(640, 480).substr(0, 22), damaged},
        {"jpeg with a scan before any frame", "\xFF\xD8\xFF\xDA\x00\x08 scan"s, damaged},
        {"jpeg of height 0", jpegFile(640, 0), damaged},
        {"png signature only", pngFile(8, 8).substr(0, 8), damaged},
        {"png cut in IHDR", pngFile(8, 8).substr(0, 20), damaged},
        {"png of width 0", pngFile(0, 8), damaged},
        {"gif signature only", "GIF89a", damaged},
        {"gif ending before any image", gifFile(8, 8).substr(0, 28) + ";", damaged},
        {"tiff without its directory", tiffFile(8, 8).substr(0, 20), damaged},
        {"tiff without its height", tiffFile(8, 0), damaged},
        {"bitmap cut in its header", bitmap(5, 3).substr(0, 20), "ビットマップ画像が正しくありません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SCOPED_TRACE above tags each failure with the case name.
        EXPECT_EQ(describe(c.content), c.expected);
    }
}

TEST(PictureHeaderTest, AFileCutShortIsNoWholePicture) {
    const std::string damaged = kDamagedPicture;
    // Trailing bytes after a JPEG's end pass only if they are zero padding or a motion photo's
    // video (marked in the metadata or closed by the trailer). Any other trailing data is damaged.
    const struct {
        const char* what;
        std::string content;
        std::string expected;
    } cases[] = {
        {"jpeg", jpegFile(64, 48), "jpeg 64x48"},
        {"jpeg with padding after its end", jpegFile(64, 48) + std::string(100, '\0'), "jpeg 64x48"},
        // Phones' motion photos: the video after the picture, named in the head's metadata or ended by the
        // maker's trailer.
        {"motion photo named in its metadata",
         "\xFF\xD8\xFF\xE1\x00\x2Chttp://ns.adobe.com/xap/1.0/\0MotionPhoto=1"s + jpegFile(64, 48).substr(2) +
             std::string(5000, 'v'),
         "jpeg 64x48"},
        {"motion photo ended by its maker's trailer", jpegFile(64, 48) + std::string(5000, 'v') + "SEFT",
         "jpeg 64x48"},
        {"jpeg followed by anything else", jpegFile(64, 48) + std::string(5000, 'v'), damaged},
        {"jpeg of 3 MB", jpegFile(64, 48, 3000000), "jpeg 64x48"},
        {"jpeg whose frame lies past the first read, and a short scan", jpegFile(64, 48, 100000, true, 10),
         "jpeg 64x48"},
        {"gif whose image lies past the first read", gifWithComment(70000), "gif 64x48"},
        {"png", pngFile(64, 48), "png 64x48"},
        {"png of 1 MB", pngFile(64, 48, 1000000), "png 64x48"},
        {"gif", gifFile(64, 48), "gif 64x48"},
        {"tiff", tiffFile(64, 48), "tiff 64x48"},
        {"bitmap", bitmap(5, 3), "bmp 5x3"},
        {"jpeg cut short", jpegFile(64, 48, 0, false), damaged},
        {"jpeg cut in its scan", jpegFile(64, 48).substr(0, 200), damaged},
        {"png cut short", pngFile(64, 48, 1000, false), damaged},
        {"png cut in IEND", pngFile(64, 48).substr(0, pngFile(64, 48).size() - 2), damaged},
        {"gif cut short", gifFile(64, 48, 64, 48, false), damaged},
        {"bitmap cut in its pixels", bitmap(5, 3).substr(0, bitmap(5, 3).size() - 1),
         "ビットマップ画像が正しくありません"},
        {"random bytes", std::string(500, '\x7F'), damaged},
        {"empty", "", damaged},
        {"too large", jpegFile(30000, 30000), kPictureTooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Passing true routes describe through checkWholePicture.
        EXPECT_EQ(describe(c.content, true), c.expected);
    }
}

// However large the file, the header costs one small read; a header past it, the bytes between are
// skipped, not read; and the end of a whole picture one more small read.
TEST(PictureHeaderTest, ReadsOneSmallPieceOfTheFile) {
    // Even with 5,000,000 bytes of data, the png header comes from a single read of
    // kPictureHeadBytes, and nothing is skipped.
    CountingReader png(pngFile(4000, 3000, 5000000));
    ASSERT_TRUE(readPictureHeader(png));
    EXPECT_EQ(png.reads, std::vector<std::size_t>{kPictureHeadBytes});
    EXPECT_EQ(png.skipped, 0u);

    // A file smaller than the head is asked for exactly its size, and the too-large error is
    // thrown after that one read.
    CountingReader tiny(jpegFile(30000, 30000));
    EXPECT_THROW(readPictureHeader(tiny), Error);
    EXPECT_EQ(tiny.reads, std::vector<std::size_t>{jpegFile(30000, 30000).size()});

    // A camera's half a megabyte of metadata: a small read at each segment past the first read.
    CountingReader camera(jpegFile(4000, 3000, 500000));
    // Beyond the first read, each of the eight further reads is at most 4096 bytes. They land on
    // segment headers, and more than 400,000 of the 500,000 metadata bytes are skipped.
    ASSERT_TRUE(readPictureHeader(camera));
    ASSERT_EQ(camera.reads.size(), 9u);
    for (std::size_t i = 1; i < camera.reads.size(); ++i)
        EXPECT_LE(camera.reads[i], 4096u);
    EXPECT_GT(camera.skipped, 400000u);

    CountingReader whole(pngFile(4000, 3000, 5000000));
    // Checking the end adds exactly one more small read after the head.
    checkWholePicture(whole);
    ASSERT_EQ(whole.reads.size(), 2u);
    EXPECT_EQ(whole.reads[0], kPictureHeadBytes);
    EXPECT_LE(whole.reads[1], 4096u);
}

} // namespace
} // namespace tolmarin
