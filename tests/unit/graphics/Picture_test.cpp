/*
 * Tests loading pictures by path and bytes. pictureKindOf picks a kind from the extension in any
 * letter case. desktopPictureExtensions and isDesktopPictureName decide which names count as
 * desktop pictures, with or without the system's decoder list. Unknown or missing extensions get
 * errors that name them, and bitmaps are decoded. Icons and metafiles are only checked for a
 * structure that holds together and come back with an empty bitmap. errorOf turns each load into
 * its error text, or "(loaded)".
 */
#include "graphics/Picture.h"

#include "platform/CodePage.h"
#include "platform/Error.h"
#include "unit/graphics/BmpWriter.h"

#include <gtest/gtest.h>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tolmarin {
namespace {

using namespace std::string_literals;
using testing::put16;
using testing::put32;

// Returns "(loaded)" only when the load throws no Error.
std::string errorOf(const std::string& path, std::string_view bytes) {
    try {
        loadPictureFromBytes(path, bytes);
    } catch (const Error& error) {
        return error.what();
    }
    return "(loaded)";
}

TEST(PictureTest, KindComesFromTheExtensionInAnyCase) {
    EXPECT_EQ(pictureKindOf("C:\\pics\\a.BMP"), PictureKind::Bitmap);
    EXPECT_EQ(pictureKindOf("a.b.Ico"), PictureKind::Icon);
    EXPECT_EQ(pictureKindOf("壁紙ソ.emf"), PictureKind::Metafile);
    EXPECT_EQ(pictureKindOf("x.wMf"), PictureKind::Metafile);
    EXPECT_EQ(pictureKindOf("x.DIB"), PictureKind::Bitmap);
    for (const char* path :
         {"a.jpg", "a.JPEG", "a.jpe", "a.Jfif", "a.png", "C:\\msgr\\lvback.GIF", "a.tif", "a.TIFF"})
        EXPECT_EQ(pictureKindOf(path), PictureKind::Encoded) << path;
}

// Where the system lists no decoders: bitmaps and the imaging component's usual kinds.
TEST(PictureTest, DesktopPicturesAreBitmapsAndEncodedPicturesByTheirExtension) {
    // With no decoder list, bitmaps lead and the fixed set of encoded extensions follows.
    const std::vector<std::string> kinds = desktopPictureExtensions({});
    EXPECT_EQ(kinds, (std::vector<std::string>{"bmp", "dib", "jpg", "jpeg", "jpe", "jfif", "png", "gif",
                                               "tif", "tiff"}));
    for (const char* name : {"a.bmp", "a.DIB", "img0.jpg", "a.JPG", "a.jpeg", "a.jpe", "a.jfif", "a.Png",
                             "a.gif", "a.tif", "a.tiff", "PHOTO~1.JPG"})
        EXPECT_TRUE(isDesktopPictureName(name, kinds)) << name;
    // Only the last extension counts and it must match whole, so "a.jpg.txt", "a.jpgx", "a." and a
    // bare "jpg" are all rejected.
    for (const char* name :
         {"a.ico", "a.emf", "a.wmf", "a.txt", "jpg", "a.jpg.txt", "a.jpgx", "a.", "a.webp"})
        EXPECT_FALSE(isDesktopPictureName(name, kinds)) << name;
}

// The system's decoders decide the rest: bitmaps first, each extension once, in the decoders' order.
TEST(PictureTest, DesktopPicturesAreThoseOfTheSystemsDecoders) {
    // bmp and dib lead even though the decoders list png first, and bmp is not repeated where the
    // decoders name it.
    const std::vector<std::string> kinds =
        desktopPictureExtensions({"png", "bmp", "dib", "rle", "webp", "heic"});
    EXPECT_EQ(kinds, (std::vector<std::string>{"bmp", "dib", "png", "rle", "webp", "heic"}));
    for (const char* name : {"a.WebP", "photo.heic", "a.bmp"})
        EXPECT_TRUE(isDesktopPictureName(name, kinds)) << name;
    // Once decoders are listed, jpg is no longer added by default.
    for (const char* name : {"a.jpg", "a.avif", "webp"})
        EXPECT_FALSE(isDesktopPictureName(name, kinds)) << name;
}

TEST(PictureTest, UnknownExtensionsAreNamed) {
    const struct {
        std::string path;
        const char* message;
    } cases[] = {
        {"photo.webp", "この種類の画像ファイルは表示できません (.webp)"},
        {"C:\\msgr\\lvback.GIF2", "この種類の画像ファイルは表示できません (.GIF2)"},
        // Full-width letters are other characters than "bmp".
        {"a.ｂｍｐ", "この種類の画像ファイルは表示できません (.ｂｍｐ)"},
        // "ソ" ends in the byte of a backslash, which must not end the extension.
        {"a.bmpソ", "この種類の画像ファイルは表示できません (.bmpソ)"},
        {"C:\\pics.bmp\\readme", "画像ファイルに拡張子がありません"},
        {"C:/pics.bmp/readme", "画像ファイルに拡張子がありません"},
        {"C:bmp", "画像ファイルに拡張子がありません"},
        {"picture.", "画像ファイルに拡張子がありません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The content is a bare "BM" throughout, so each message comes from the path's extension
        // alone.
        EXPECT_EQ(errorOf(c.path, "BM"), std::string(c.message));
    }
}

TEST(PictureTest, BitmapsAreDecoded) {
    // Two 24-bit pixels take 6 bytes, padded to 8, so the file carries exactly one row.
    const std::string file =
        testing::writeBmp({.width = 2, .height = 1, .bits = 24, .pixels = "abcdef\0\0"s});
    const Picture picture = loadPictureFromBytes("a.bmp", file);
    EXPECT_EQ(picture.kind, PictureKind::Bitmap);
    EXPECT_EQ(picture.bitmap.width(), 2);
    // Byte 5 of the row is 'f', so pixel bytes keep their file order.
    EXPECT_EQ(picture.bitmap.scanLine(0)[5], 'f');
    // Dropping the last padding byte is enough to reject the bitmap.
    EXPECT_EQ(errorOf("a.bmp", file.substr(0, file.size() - 1)), "ビットマップ画像が正しくありません");
}

// An icon directory: reserved, type, count, then one 16-byte entry per (size, offset) pair.
std::string icon(std::uint32_t reserved, std::uint32_t type,
                 std::vector<std::pair<std::uint32_t, std::uint32_t>> entries, std::size_t count = SIZE_MAX) {
    std::string out;
    put16(out, reserved);
    put16(out, type);
    // count overrides the entry count written, so a directory can claim more entries than follow.
    put16(out, count == SIZE_MAX ? entries.size() : count);
    for (auto [size, offset] : entries) {
        // Each entry is 16 bytes: the four bytes here, planes, bit count, image size and image
        // offset. After the 6-byte header, one entry ends at 22, which is where the good image
        // starts.
        out += "\x10\x10\x00\x00"s;
        put16(out, 1);
        put16(out, 32);
        put32(out, size);
        put32(out, offset);
    }
    return out;
}

TEST(PictureTest, IconsAreCheckedNotDecoded) {
    const std::string data(40, 'x');
    const std::string good = icon(0, 1, {{40, 22}}) + data;
    const Picture picture = loadPictureFromBytes("a.ico", good);
    EXPECT_EQ(picture.kind, PictureKind::Icon);
    EXPECT_TRUE(picture.bitmap.empty());
    // Two entries end at 38, so the first image fills 38 to 78 and the two-byte "yz" image follows
    // at 78.
    EXPECT_EQ(loadPictureFromBytes("a.ico", icon(0, 1, {{40, 38}, {2, 78}}) + data + "yz").kind,
              PictureKind::Icon);

    const std::string bad[] = {
        "",
        good.substr(0, 5),
        icon(1, 1, {{40, 22}}) + data,         // reserved field set
        icon(0, 2, {{40, 22}}) + data,         // a cursor
        icon(0, 1, {}) + data,                 // no images
        icon(0, 1, {{40, 22}}, 2) + data,      // the directory claims more entries than it has
        icon(0, 1, {{41, 22}}) + data,         // image data past the end
        icon(0, 1, {{0, 22}}) + data,          // empty image
        icon(0, 1, {{40, 0xFFFFFFF0}}) + data, // offset far past the end
        icon(0, 1, {{20, 2}}) + data,          // image inside the directory
    };
    for (const std::string& bytes : bad)
        EXPECT_EQ(errorOf("a.ico", bytes), "アイコン画像が正しくありません")
            << ::testing::PrintToString(bytes);
}

// The type and header size come first. The signature, version and total size go at bytes 40, 44
// and 48, and the file is padded to 108 so the default total matches its length.
std::string enhancedMetafile(std::uint32_t type = 1, std::uint32_t signature = 0x464D4520,
                             std::uint32_t size = 88, std::uint32_t total = 108) {
    std::string out;
    put32(out, type);
    put32(out, size);
    out.resize(40, '\0');
    put32(out, signature);
    put32(out, 0x10000); // version
    put32(out, total);
    out.resize(108, '\0');
    return out;
}

// The header is 18 bytes (9 words) and the closing record adds 6, so the default 12 words equals
// the file's length and 13 overruns it.
std::string windowsMetafile(std::uint32_t type = 1, std::uint32_t headerWords = 9,
                            std::uint32_t version = 0x300, std::uint32_t words = 12) {
    std::string out;
    put16(out, type);
    put16(out, headerWords);
    put16(out, version);
    put32(out, words);
    put16(out, 0);
    put32(out, 3);
    put16(out, 0);
    out += "\x03\x00\x00\x00\x00\x00"s; // the closing record
    return out;
}

// The placeable header is 22 bytes, its key followed by zeros, placed in front of an ordinary
// Windows metafile.
std::string placeable(const std::string& metafile) {
    std::string out;
    put32(out, 0x9AC6CDD7);
    out.resize(22, '\0');
    return out + metafile;
}

TEST(PictureTest, MetafilesAreCheckedNotDecoded) {
    // Each valid file loads under both extensions, so the kind comes from the extension while the
    // check accepts either layout. Type 2 with version 0x100 passes, but type 3 and version 0x200
    // fail.
    for (const std::string& bytes : {enhancedMetafile(), windowsMetafile(), windowsMetafile(2, 9, 0x100),
                                     placeable(windowsMetafile())}) {
        for (const char* path : {"a.emf", "a.WMF"}) {
            const Picture picture = loadPictureFromBytes(path, bytes);
            EXPECT_EQ(picture.kind, PictureKind::Metafile);
            EXPECT_TRUE(picture.bitmap.empty());
        }
    }
    const std::string bad[] = {
        "",
        enhancedMetafile(2),
        enhancedMetafile(1, 0x464D4521),
        enhancedMetafile(1, 0x464D4520, 80),      // header record too small
        enhancedMetafile(1, 0x464D4520, 88, 200), // longer than the file
        enhancedMetafile().substr(0, 87),
        windowsMetafile(3),
        windowsMetafile(1, 8),
        windowsMetafile(1, 9, 0x200),
        windowsMetafile(1, 9, 0x300, 13), // longer than the file
        windowsMetafile().substr(0, 17),
        placeable(""),
        placeable("xxxxxxxxxxxxxxxxxxxxxxxx"),
    };
    // placeable("") has no metafile behind its header, and the 24 x's have no valid metafile
    // header. Both fail the same check as a bad bare metafile.
    for (const std::string& bytes : bad)
        EXPECT_EQ(errorOf("a.wmf", bytes), "メタファイル画像が正しくありません")
            << ::testing::PrintToString(bytes);
}

} // namespace
} // namespace tolmarin
