/*
 * Checks how previews are fitted and loaded. It covers the size arithmetic of fitPreview,
 * ShowPreview and showPictureInUse run against an in-memory file system and a preview box that
 * records calls, and loadFitted's shrink-while-reading, compared byte for byte with a full
 * decodeBmp followed by plain::StretchGraphic. Test bitmaps come from testing::writeBmp, including
 * random files of every bit depth, field layout and RLE form. Each PreviewTest starts with a 3 x 2
 * bitmap already shown, so a case can tell a failure that keeps the earlier picture from one that
 * clears the box. Memory use is checked with an allocation meter, and encoded formats go through a
 * fake decoder that records the extents it is asked for and the files it opens.
 */
#include "pictures/Preview.h"

#include "graphics/BmpDecoder.h"
#include "graphics/PictureHeader.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "stretch/StretchFilter.h"
#include "support/AllocationMeter.h"
#include "support/FakePictureDecoder.h"
#include "support/PictureFiles.h"
#include "unit/graphics/BmpWriter.h"
#include "unit/stretch/StretchTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tolmarin {
namespace {

using namespace std::string_literals;

// The expected extents follow the smaller box-to-picture ratio taken in single precision and then
// truncated. For 1024 x 768 both ratios are 0.203125, which is exact in binary, so the fit is 208
// x 156. For 1600 x 1200 both ratios are 0.13, which a float holds slightly low, so the products
// truncate to 207 x 155.
TEST(FitPreviewTest, ShrinksByTheSmallerSinglePrecisionRatio) {
    const struct {
        // The declared extents of the picture, the box it must fit, and the extents fitPreview is
        // expected to return.
        int width, height, boxWidth, boxHeight, fittedWidth, fittedHeight;
    } cases[] = {
        {1600, 1200, 208, 156, 207, 155},
        {1600, 1200, 297, 149, 198, 149},
        {1024, 768, 208, 156, 208, 156},
        {1024, 768, 297, 149, 198, 149},
        {800, 600, 208, 156, 207, 155},
        {800, 600, 297, 149, 198, 149},
        {1920, 1080, 208, 156, 208, 117},
        {1920, 1080, 297, 149, 264, 149},
        {300, 100, 208, 156, 207, 69},
        {300, 100, 297, 149, 297, 99},
        {100, 300, 208, 156, 51, 155},
        {100, 300, 297, 149, 49, 149},
        {209, 156, 208, 156, 207, 155},
        {2000, 20, 297, 149, 296, 2},
        {208, 157, 208, 156, 206, 156},
        // So thin that an extent truncates to nothing: one pixel is kept.
        {10000, 10, 208, 156, 208, 1},
        {10, 10000, 208, 156, 1, 155},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.width << "x" << c.height << " in " << c.boxWidth << "x" << c.boxHeight);
        // Every case is larger than its box on at least one axis, so each one must report shrink.
        // For 208 x 157 in 208 x 156 the height ratio 156/157 wins, which gives 206 x 156.
        const PreviewSize size = fitPreview(c.width, c.height, c.boxWidth, c.boxHeight);
        EXPECT_TRUE(size.shrink);
        EXPECT_EQ(size.width, c.fittedWidth);
        EXPECT_EQ(size.height, c.fittedHeight);
    }
}

// Every size here lies within 208 x 156, the 1-pixel and full-edge extremes included, so none is
// scaled up or reported as a shrink.
TEST(FitPreviewTest, APictureThatFitsKeepsItsSize) {
    const std::pair<int, int> sizes[] = {{208, 156}, {1, 1}, {208, 1}, {1, 156}};
    for (auto [width, height] : sizes) {
        const PreviewSize size = fitPreview(width, height, 208, 156);
        EXPECT_FALSE(size.shrink);
        EXPECT_EQ(size.width, width);
        EXPECT_EQ(size.height, height);
    }
    EXPECT_FALSE(fitPreview(0, 0, 208, 156).shrink); // an empty bitmap has nothing to shrink
}

// A file system held in a map from path to content. Paths never count as directories, searches
// find nothing and copies throw, so only existence checks and reads are exercised.
class MemoryFiles : public FileSystem {
public:
    std::map<std::string, std::string> files;
    std::string unreadable; // a file that exists but cannot be read
    // Counts each readFile call, failing ones included, so a test can prove that no read happened.
    int reads = 0;

    // The unreadable path counts as existing, so it is the read that fails rather than the
    // existence check.
    bool fileExists(const std::string& path) override { return files.count(path) || path == unreadable; }
    bool directoryExists(const std::string&) override { return false; }
    std::vector<std::string> findFiles(const std::string&) override { return {}; }
    void copyFile(const std::string&, const std::string&) override { throw Error("no copy"); }
    std::optional<std::string> readFile(const std::string& path) override {
        ++reads;
        if (path == unreadable) throw Error("read error");
        const auto it = files.find(path);
        // A missing file yields nullopt, while the unreadable path throws; the tests expect these
        // two cases to be handled differently.
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    void replaceFile(const std::string&, const std::string&) override {}
};

// A preview box of fixed extents that keeps the last bitmap it was given and counts progress
// calls, so tests can see what was shown, cleared or worked on.
class MemoryBox : public PreviewBox {
public:
    MemoryBox(int width, int height) : width_(width), height_(height) {}
    int width() const override { return width_; }
    int height() const override { return height_; }
    void clear() override {
        // Clearing stores an empty Bitmap, which is why the tests can check shown.empty() after a
        // clear.
        shown = Bitmap();
        showing = false;
    }
    void setBitmap(Bitmap bitmap) override {
        shown = std::move(bitmap);
        showing = true;
    }
    // Called while a picture is being shrunk; LargerBitmapIsShrunkToFitAs24Bit counts these calls.
    void working() override { ++workCalls; }

    Bitmap shown;
    bool showing = false;
    int workCalls = 0;

private:
    int width_, height_;
};

// An 8-bit bitmap file with a two-colour palette; pixel (x, y) has index (x + y) % 2.
std::string bitmapFile(int width, int height) {
    std::string pixels;
    // Each 8-bit row is padded to a multiple of 4 bytes. A width of 3 gives a stride of 4, and 209
    // gives 212.
    const int stride = (width + 3) / 4 * 4;
    // Rows are written from the bottom row up, the order an upright bitmap file stores them, so
    // row y here is row y of the decoded picture.
    for (int row = height - 1; row >= 0; --row)
        for (int x = 0; x < stride; ++x)
            pixels += char(x < width ? (x + row) % 2 : 0);
    return testing::writeBmp({.width = width,
                              .height = height,
                              .bits = 8,
                              .colorsUsed = 2,
                              .palette = {0xFF0000, 0x0000FF},
                              .pixels = pixels});
}

// Every PreviewTest begins with the 3 x 2 picture shown in a 208 x 156 box, so later cases can
// check whether it survives.
struct PreviewTest : ::testing::Test {
    MemoryFiles files;
    MemoryBox desktop{208, 156};

    PreviewTest() {
        files.files["C:\\pics\\shown.bmp"] = bitmapFile(3, 2);
        ShowPreview(&desktop, "C:\\pics\\shown.bmp", files);
    }
};

// A bitmap exactly the size of the box needs no shrink, so it keeps its 8-bit format and two-entry
// palette instead of being converted to 24 bits.
TEST_F(PreviewTest, BitmapThatFitsIsShownAsLoaded) {
    files.files["C:\\pics\\exact.BMP"] = bitmapFile(208, 156);
    ShowPreview(&desktop, "C:\\pics\\exact.BMP", files);
    ASSERT_TRUE(desktop.showing);
    EXPECT_EQ(desktop.shown.width(), 208);
    EXPECT_EQ(desktop.shown.height(), 156);
    EXPECT_EQ(desktop.shown.pixelFormat(), PixelFormat::pf8bit);
    EXPECT_EQ(desktop.shown.palette(), (std::vector<PaletteEntry>{{0, 0, 0xFF, 0}, {0xFF, 0, 0, 0}}));
    // Row 155 starts with index (0 + 155) % 2 = 1 and ends with (207 + 155) % 2 = 0, which checks
    // that rows and columns are not flipped.
    EXPECT_EQ(desktop.shown.scanLine(155)[0], 1);
    EXPECT_EQ(desktop.shown.scanLine(155)[207], 0);
}

TEST_F(PreviewTest, NothingToShowClearsTheBox) {
    std::string icon = "\0\0\1\0\1\0"s + std::string(8, '\0') + "\x04\0\0\0\x16\0\0\0xxxx"s;
    files.files["a.ico"] = icon;
    std::string metafile = "\1\0\x09\0\0\3\x09\0\0\0\0\0\0\0\0\0\0\0"s;
    files.files["b.wmf"] = metafile;
    // An empty path, a missing file, and two files of kinds the preview does not show must each
    // clear the box without throwing.
    for (const char* path : {"", "C:\\pics\\missing.bmp", "a.ico", "b.wmf"}) {
        SCOPED_TRACE(path);
        // The picture is shown again on each pass so that the clear is observed freshly every
        // time.
        ShowPreview(&desktop, "C:\\pics\\shown.bmp", files);
        ASSERT_TRUE(desktop.showing);
        ShowPreview(&desktop, path, files);
        EXPECT_FALSE(desktop.showing);
        EXPECT_TRUE(desktop.shown.empty());
    }
}

TEST_F(PreviewTest, NoBoxDoesNothing) {
    const int reads = files.reads;
    // With a null box ShowPreview returns before touching the file system, so the read count stays
    // where the fixture left it.
    ShowPreview(nullptr, "C:\\pics\\shown.bmp", files);
    EXPECT_EQ(files.reads, reads);
}

TEST_F(PreviewTest, FailedLoadKeepsThePreviousPicture) {
    files.files["C:\\pics\\photo.gif"] = testing::gifFile(8, 8);
    // Only a four-byte RIFF header; the expected error names the extension.
    files.files["C:\\pics\\photo.webp"] = "RIFF";
    // Cut to 70 bytes, so the header survives but the pixels are missing.
    files.files["C:\\pics\\broken.bmp"] = bitmapFile(4, 4).substr(0, 70);
    files.unreadable = "C:\\pics\\locked.bmp";
    const struct {
        const char* path;
        std::string message;
    } cases[] = {
        // Without the system's imaging component (no decoder given) an encoded picture cannot be shown.
        {"C:\\pics\\photo.gif", kNoImagingComponent},
        {"C:\\pics\\photo.webp", "この種類の画像ファイルは表示できません (.webp)"},
        {"C:\\pics\\broken.bmp", "ビットマップ画像が正しくありません"},
        {"C:\\pics\\locked.bmp", "read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            // Each of these must throw and leave the fixture's 3 x 2 picture in the box.
            ShowPreview(&desktop, c.path, files);
            ADD_FAILURE() << "no error";
        } catch (const Error& error) {
            // The locked file's message is the one the file system threw, passed through
            // unchanged.
            EXPECT_EQ(error.what(), c.message);
        }
        ASSERT_TRUE(desktop.showing);
        EXPECT_EQ(desktop.shown.width(), 3);
        EXPECT_EQ(desktop.shown.height(), 2);
    }
}

// showPictureInUse swallows the failures that ShowPreview would throw: it returns false and leaves
// the box empty.
TEST_F(PreviewTest, APictureInUseThatCannotBeShownLeavesTheBoxEmptyWithoutAnError) {
    files.files["C:\\Windows\\Web\\img0.jpg"] = "\xFF\xD8\xFF\xE0 JFIF";
    files.files["C:\\pics\\broken.bmp"] = bitmapFile(4, 4).substr(0, 70);
    files.unreadable = "C:\\pics\\locked.bmp";
    for (const char* path : {"C:\\Windows\\Web\\img0.jpg", "C:\\pics\\broken.bmp", "C:\\pics\\locked.bmp"}) {
        SCOPED_TRACE(path);
        ShowPreview(&desktop, "C:\\pics\\shown.bmp", files);
        EXPECT_FALSE(showPictureInUse(&desktop, path, files));
        EXPECT_FALSE(desktop.showing);
    }
    // A readable bitmap returns true and is shown.
    EXPECT_TRUE(showPictureInUse(&desktop, "C:\\pics\\shown.bmp", files));
    EXPECT_TRUE(desktop.showing);
    // A missing file returns true but leaves the box empty, the same as ShowPreview on a missing
    // path.
    EXPECT_TRUE(showPictureInUse(&desktop, "C:\\pics\\missing.bmp", files));
    EXPECT_FALSE(desktop.showing);
}

// Any bitmap larger than the box is converted to 24 bits with no palette, at the extents
// fitPreview gives for it; 209 x 156 becomes 207 x 155, as in the first test.
TEST_F(PreviewTest, LargerBitmapIsShrunkToFitAs24Bit) {
    const struct {
        int width, height, fittedWidth, fittedHeight;
    } cases[] = {{209, 156, 207, 155}, {800, 600, 207, 155}, {1024, 768, 208, 156}, {100, 300, 51, 155}};
    for (auto [width, height, fittedWidth, fittedHeight] : cases) {
        files.files["big.bmp"] = bitmapFile(width, height);
        ShowPreview(&desktop, "big.bmp", files);
        ASSERT_TRUE(desktop.showing);
        EXPECT_EQ(desktop.shown.width(), fittedWidth);
        EXPECT_EQ(desktop.shown.height(), fittedHeight);
        EXPECT_EQ(desktop.shown.pixelFormat(), PixelFormat::pf24bit);
        EXPECT_TRUE(desktop.shown.palette().empty());
    }
    // The box hears of the work while a picture is shrunk, so that it can show the program busy.
    files.files["tall.bmp"] = bitmapFile(300, 1000);
    desktop.workCalls = 0;
    ShowPreview(&desktop, "tall.bmp", files);
    // A 1000-row picture must report progress at least 1000 / 32 = 31 times.
    EXPECT_GE(desktop.workCalls, 1000 / 32);

    // A wider, shorter box. The 2000 x 20 strip fits into it as 296 x 2, so each preview pixel
    // covers about 6.8 columns and 10 rows.
    MemoryBox toolbar{297, 149};
    files.files["strip.bmp"] = bitmapFile(2000, 20);
    ShowPreview(&toolbar, "strip.bmp", files);
    EXPECT_EQ(toolbar.shown.width(), 296);
    EXPECT_EQ(toolbar.shown.height(), 2);
    // Alternating red and blue columns and rows average to an even purple.
    const std::uint8_t* pixel = toolbar.shown.scanLine(1) + 3 * 100;
    EXPECT_NEAR(pixel[0], 128, 10);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_NEAR(pixel[2], 128, 10);
}

// Files of every kind the decoder takes, with random pixels. The RLE streams mix runs of one code (up
// to 255 pixels, some past the row's end), absolute runs with their padding, moves right and up that
// leave pixels and whole rows undrawn, and lines ended early; some stop before their last rows.
std::vector<std::pair<std::string, std::string>> randomFiles(int width, int height, std::mt19937& random) {
    // Draws from a generator the caller seeds, so the files are the same on each run with a given
    // seed.
    std::uniform_int_distribution<std::uint32_t> any;
    const auto rows = [&](int bits) {
        std::string pixels;
        // Bytes per row rounded up to whole 32-bit words. Width 75 at 24 bits gives (1800 + 31) /
        // 32 * 4 = 228 bytes, which is 225 bytes of pixels and 3 of padding, all random.
        const int stride = (width * bits + 31) / 32 * 4;
        for (int y = 0; y < height; ++y)
            for (int b = 0; b < stride; ++b)
                pixels += char(any(random) & 0xFF);
        return pixels;
    };
    // 256 random 24-bit colours; the formats below take the whole palette or only a prefix of it.
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(any(random) & 0xFFFFFF);
    const auto rle = [&](int bits) {
        const auto code = [](std::string& out, int first, int second) {
            out += char(first);
            out += char(second);
        };
        std::string stream;
        for (int y = 0; y < height;) {
            int up = 1;
            for (int x = 0; x < width;) {
                // Out of 16 equally likely kinds: 9 are encoded runs, 4 are absolute runs, 1 is a
                // move, 1 ends the line, and the last ends the picture once in 64 tries and
                // otherwise writes nothing.
                const std::uint32_t kind = any(random) % 16;
                if (kind < 9) { // a run, mostly short
                    // Kind 0 allows runs of up to 255 pixels; the other run kinds stay within 12.
                    const int run = 1 + static_cast<int>(any(random) % (kind == 0 ? 255 : 12));
                    code(stream, run, static_cast<int>(any(random) & 0xFF));
                    x += run;
                } else if (kind < 13) { // absolute run
                    // Absolute runs start at 3 pixels, because a count of 0, 1 or 2 after a zero
                    // byte would be read as an escape code instead.
                    const int count = 3 + static_cast<int>(any(random) % (kind == 9 ? 253 : 20));
                    code(stream, 0, count);
                    // At 4 bits two pixels share a byte. A count of 5 takes 3 bytes plus 1 of
                    // padding, since each absolute run must end on an even byte.
                    const int bytes = bits == 8 ? count : (count + 1) / 2;
                    for (int b = 0; b < bytes + (bytes & 1); ++b)
                        stream += char(any(random) & 0xFF);
                    x += count;
                } else if (kind == 13) { // move right, and now and then up
                    const int right = static_cast<int>(any(random) % 30);
                    // Three moves in four stay on the same row; the rest also go up 1 to 3 rows
                    // and end this row's loop.
                    up = any(random) % 4 == 0 ? 1 + static_cast<int>(any(random) % 3) : 0;
                    code(stream, 0, 2);
                    code(stream, right, up);
                    if (up > 0) break;
                    x += right;
                } else if (kind == 14) { // the line ends early
                    break;
                } else if (any(random) % 64 == 0) { // the picture ends early
                    code(stream, 0, 1);
                    return stream;
                }
            }
            // A row ended by a move of 2 or 3 rows gets no end-of-line code, and y advances by the
            // rows moved so that the outer loop ends.
            if (up == 0 || up == 1) code(stream, 0, 0);
            y += up == 0 ? 1 : up;
        }
        // Pictures that run through every row still end with the end-of-bitmap code.
        code(stream, 0, 1);
        return stream;
    };
    using testing::BmpFile;
    using testing::writeBmp;
    std::vector<std::pair<std::string, std::string>> files;
    files.emplace_back("24 bit",
                       writeBmp({.width = width, .height = height, .bits = 24, .pixels = rows(24)}));
    // A negative height declares the rows top-down.
    files.emplace_back("24 bit top-down",
                       writeBmp({.width = width, .height = -height, .bits = 24, .pixels = rows(24)}));
    for (int bits : {1, 4, 8}) {
        // A short palette: some indices have no colour.
        files.emplace_back(std::to_string(bits) + " bit",
                           writeBmp({.width = width,
                                     .height = height,
                                     .bits = static_cast<std::uint16_t>(bits),
                                     .colorsUsed = bits == 8 ? 200u : 0u,
                                     .palette = std::vector<std::uint32_t>(
                                         palette.begin(), palette.begin() + (bits == 8 ? 200 : 1 << bits)),
                                     .pixels = rows(bits)}));
    }
    // 16 bits with no compression stands for the default 5-5-5 layout; the files after it declare
    // their own masks.
    files.emplace_back("16 bit 5-5-5",
                       writeBmp({.width = width, .height = height, .bits = 16, .pixels = rows(16)}));
    // The masks cover 5-6-5, 5-5-5, 4-4-4, and 5-6-5 with the first and last fields swapped.
    const std::vector<std::uint32_t> masks[] = {{0xF800, 0x07E0, 0x001F},
                                                {0x7C00, 0x03E0, 0x001F},
                                                {0x0F00, 0x00F0, 0x000F},
                                                {0x001F, 0x07E0, 0xF800}};
    for (const auto& m : masks)
        files.emplace_back("16 bit fields", writeBmp({.width = width,
                                                      .height = height,
                                                      .bits = 16,
                                                      .compression = 3,
                                                      .masks = m,
                                                      .pixels = rows(16)}));
    files.emplace_back("32 bit",
                       writeBmp({.width = width, .height = height, .bits = 32, .pixels = rows(32)}));
    files.emplace_back("32 bit fields 8-8-8", writeBmp({.width = width,
                                                        .height = height,
                                                        .bits = 32,
                                                        .compression = 3,
                                                        .masks = {0xFF0000, 0xFF00, 0xFF},
                                                        .pixels = rows(32)}));
    // Fields of 10 bits each, which must be narrowed to 8 bits, in top-down row order.
    files.emplace_back("32 bit 10-10-10", writeBmp({.width = width,
                                                    .height = -height,
                                                    .bits = 32,
                                                    .compression = 3,
                                                    .masks = {0x3FF00000, 0x000FFC00, 0x000003FF},
                                                    .pixels = rows(32)}));
    // Compression 1 is RLE8 and 2 is RLE4 in the BMP format; 3, used above, means bit-field masks.
    files.emplace_back("RLE8", writeBmp({.width = width,
                                         .height = height,
                                         .bits = 8,
                                         .compression = 1,
                                         .palette = palette,
                                         .pixels = rle(8)}));
    // A short palette: some indices have no colour.
    files.emplace_back(
        "RLE8, 100 colours",
        writeBmp({.width = width,
                  .height = height,
                  .bits = 8,
                  .compression = 1,
                  .colorsUsed = 100,
                  .palette = std::vector<std::uint32_t>(palette.begin(), palette.begin() + 100),
                  .pixels = rle(8)}));
    files.emplace_back("RLE4",
                       writeBmp({.width = width,
                                 .height = height,
                                 .bits = 4,
                                 .compression = 2,
                                 .palette = std::vector<std::uint32_t>(palette.begin(), palette.begin() + 16),
                                 .pixels = rle(4)}));
    return files;
}

TEST(LoadFittedTest, ShrinksWhileReadingToTheBytesOfTheWholePictureShrunk) {
    // A fixed seed keeps the random files the same on every run.
    std::mt19937 random(99);
    const struct {
        int width, height, newWidth, newHeight;
    } cases[] = {{75, 41, 20, 11}, {75, 41, 74, 40}, {75, 41, 1, 1},
                 {75, 41, 75, 3},  {40, 90, 39, 5},  {333, 37, 100, 9}};
    for (const auto& c : cases) {
        for (const auto& [name, file] : randomFiles(c.width, c.height, random)) {
            SCOPED_TRACE(name + " to " + std::to_string(c.newWidth) + "x" + std::to_string(c.newHeight));
            // The reference is the whole picture decoded and then shrunk in one go; loadFitted
            // must match it exactly while shrinking as it reads.
            Bitmap expected = decodeBmp(file);
            plain::StretchGraphic(&expected, c.newWidth, c.newHeight);
            MemoryFileReader reader(file);
            // The callback checks that loadFitted passes on the extents the file declares, then
            // dictates the target size.
            const Bitmap actual = loadFitted(reader, [&](int width, int height) {
                EXPECT_EQ(width, c.width);
                EXPECT_EQ(height, c.height);
                return PreviewSize{c.newWidth, c.newHeight, true};
            });
            EXPECT_EQ(actual.pixelFormat(), PixelFormat::pf24bit);
            ASSERT_EQ(actual.width(), c.newWidth);
            ASSERT_EQ(actual.height(), c.newHeight);
            // Compares pixel bytes, not an approximation: the streaming path must round exactly as
            // the plain filter does.
            EXPECT_EQ(testing::pixels(actual), testing::pixels(expected));
        }
    }
}

// RLE files that leave long runs of rows out (moves up, lines ended at once, the end of the picture)
// and draw rows whole, in part or not at all, shrunk by every kind of reduction: the narrowing's
// kernels, its pass for reductions of more than 64 pixels into one, the width kept, the height kept.
TEST(LoadFittedTest, RleFilesThatLeaveRowsOutAsTheWholePictureShrunk) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> any(0, 255);
    const int width = 2000, height = 600;
    const auto stream = [&](int bits) {
        std::string codes;
        const auto code = [&](int first, int second) { codes += {char(first), char(second)}; };
        // Codes stop at least 150 rows short of the height, so the end-of-bitmap below always
        // leaves rows undrawn.
        for (int y = 0; y < height - 150;) {
            const int kind = any(random) % 6;
            // Moves up by 1 to 256 rows and right by up to 39 columns.
            if (kind == 0) { // a move up past many rows
                const int up = 1 + any(random);
                code(0, 2);
                code(any(random) % 40, up);
                y += up;
                continue;
            }
            if (kind == 1) { // lines ended at once
                // Writes n + 1 end-of-line codes, between 1 and 80 rows left blank.
                for (int n = any(random) % 80; n >= 0; --n, ++y)
                    code(0, 0);
                continue;
            }
            // A row drawn whole, nearly to a quarter, just past it, or only a little.
            const int reach = kind == 2 ? width : kind == 3 ? width / 4 - 1 : kind == 4 ? width / 4 + 1 : 30;
            for (int x = 0; x < reach;) {
                const int run = std::min(reach - x, 1 + any(random));
                if (run >= 3 && any(random) % 4 == 0) {
                    code(0, run);
                    const int bytes = bits == 8 ? run : (run + 1) / 2;
                    for (int b = 0; b < bytes + (bytes & 1); ++b)
                        codes += char(any(random));
                } else {
                    code(run, any(random));
                }
                x += run;
            }
            code(0, 0);
            ++y;
        }
        code(0, 1); // the rest of the picture left out
        return codes;
    };
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back(static_cast<std::uint32_t>(any(random) << 16 | any(random) << 8 | any(random)));
    const std::pair<const char*, std::string> files[] = {
        {"RLE8", testing::writeBmp({.width = width,
                                    .height = height,
                                    .bits = 8,
                                    .compression = 1,
                                    .palette = palette,
                                    .pixels = stream(8)})},
        {"RLE4",
         testing::writeBmp({.width = width,
                            .height = height,
                            .bits = 4,
                            .compression = 2,
                            .palette = std::vector<std::uint32_t>(palette.begin(), palette.begin() + 16),
                            .pixels = stream(4)})},
    };
    // The first size is the picture's fit into the desktop box. 5 x 2 packs 400 columns into each
    // output column, past the 64 the comment above names. The next two keep the full width or the
    // full height, and the last is one pixel short on each axis.
    const PreviewSize sizes[] = {fitPreview(width, height, 208, 156),
                                 {5, 2, true},
                                 {width, 30, true},
                                 {100, height, true},
                                 {width - 1, height - 1, true}};
    for (const auto& [name, file] : files) {
        // Each file is decoded once; every size below starts from a copy of that decode.
        const Bitmap decoded = decodeBmp(file);
        for (const PreviewSize& size : sizes) {
            SCOPED_TRACE(std::string(name) + " to " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            Bitmap expected = decoded;
            plain::StretchGraphic(&expected, size.width, size.height);
            MemoryFileReader reader(file);
            // The callback ignores the declared extents and returns the size under test.
            const Bitmap actual = loadFitted(reader, [&](int, int) { return size; });
            ASSERT_EQ(actual.width(), size.width);
            ASSERT_EQ(actual.height(), size.height);
            EXPECT_EQ(testing::pixels(actual), testing::pixels(expected));
        }
    }
}

// A preview keeps within 24 MiB whatever extents a file declares: the largest a file may declare for
// each shape, in tiny RLE files that leave most of it out and in files that give every pixel of rows
// far wider than the read buffer. A row wider than any screen is refused before anything is reserved.
TEST(LoadFittedTest, KeepsWithinAFewMiBWhateverThePictureDeclares) {
    // An 8-bit RLE file of any declared extents whose stream is the given codes followed by the
    // end-of-bitmap code, with one colour throughout the palette.
    const auto rleFile = [](int width, int height, const std::string& codes) {
        return testing::writeBmp({.width = width,
                                  .height = height,
                                  .bits = 8,
                                  .compression = 1,
                                  .palette = std::vector<std::uint32_t>(256, 0x3C8CDC),
                                  .pixels = codes + "\x00\x01"s});
    };
    std::string square; // 16384 x 16384: a few runs, a move up by 1,020 rows, a few runs, the end
    for (int i = 0; i < 40; ++i)
        square += {char(1 + i), char(i)};
    square += "\x00\x02\x00\xFF\x00\x02\x00\xFF\x00\x02\x00\xFF\x00\x02\x00\xFF"s + std::string(100, '\x14');
    // Each pixelEach row is a run of one pixel followed by an end-of-line code.
    std::string pixelEach, wholeRows; // a pixel on each row; rows of runs of 255 pixels
    for (int y = 0; y < 256; ++y)
        pixelEach += "\x01\x05\x00\x00"s;
    for (int y = 0; y < 4; ++y) {
        // Runs of 255 pixels cover the widest allowed row, the last run reaching up to 254 pixels
        // past its end, and each row ends with an end-of-line code.
        for (int x = 0; x < kMaxBitmapWidth; x += 255)
            wholeRows += {char(255), char(x / 255 + y)};
        wholeRows += "\x00\x00"s;
    }
    // Two full rows of 32-bit pixels at the widest allowed width, 4 bytes per pixel.
    const std::string widest32(4ull * kMaxBitmapWidth * 2, '\x7F');
    const std::pair<const char*, std::string> files[] = {
        {"16384 x 16384, mostly left out", rleFile(16384, 16384, square)},
        {"widest, 256 rows, left out", rleFile(kMaxBitmapWidth, 256, "")},
        {"widest, 256 rows, a pixel each", rleFile(kMaxBitmapWidth, 256, pixelEach)},
        {"tallest, left out", rleFile(1, 1 << 28, "")},
        {"widest, RLE rows drawn whole", rleFile(kMaxBitmapWidth, 4, wholeRows)},
        {"widest, 32-bit rows",
         testing::writeBmp({.width = kMaxBitmapWidth, .height = 2, .bits = 32, .pixels = widest32})},
    };
    const auto fit = [](int width, int height) { return fitPreview(width, height, 208, 156); };
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        MemoryFileReader reader(file);
        // The meter's peak covers only what loadFitted allocates after the file is already in
        // memory.
        const testing::AllocationMeter meter;
        const Bitmap preview = loadFitted(reader, fit);
        // 24u << 20 is 24 MiB, and every file must also yield a picture that is not empty.
        EXPECT_LE(meter.peak(), 24u << 20);
        EXPECT_FALSE(preview.empty());
    }
    // A single row 2^28 pixels wide must be refused with the too-large message while less than 1
    // MiB has been allocated.
    MemoryFileReader wideRow(rleFile(1 << 28, 1, ""));
    const testing::AllocationMeter meter;
    try {
        loadFitted(wideRow, fit);
        ADD_FAILURE() << "accepted";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "ビットマップ画像が大きすぎます");
    }
    EXPECT_LE(meter.peak(), 1u << 20);
}

// Rows longer than the read buffer are read and converted whole, and groups of very wide rows get
// fewer rows; the bytes stay those of the whole picture shrunk.
TEST(LoadFittedTest, RowsWiderThanTheReadBuffer) {
    // A fixed seed keeps the noise, and so the expected bytes, the same on every run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    const auto noise = [&](std::size_t size) {
        std::string bytes(size, '\0');
        for (auto& b : bytes)
            b = char(byte(random));
        return bytes;
    };
    // Each row is 1200 runs of 250 pixels and then an end-of-line code.
    std::string runs; // RLE8: long runs over each row of 300000 pixels
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 300000; x += 250)
            runs += std::string{char(250), char(byte(random))};
        runs += std::string("\0\0", 2);
    }
    // Only the two low bytes of each colour are random; the third is always 0.
    std::vector<std::uint32_t> palette(256);
    for (auto& colour : palette)
        colour = static_cast<std::uint32_t>(byte(random)) << 8 | byte(random);
    using testing::writeBmp;
    // Rows take 270000, 280000 and 300000 bytes, all multiples of 4, so the given noise has no
    // padding to account for.
    const std::pair<const char*, std::string> files[] = {
        {"24 bit", writeBmp({.width = 90000, .height = 40, .bits = 24, .pixels = noise(270000 * 40)})},
        {"16 bit", writeBmp({.width = 140000,
                             .height = 2,
                             .bits = 16,
                             .compression = 3,
                             .masks = {0xF800, 0x07E0, 0x001F},
                             .pixels = noise(280000 * 2)})},
        {"8 bit",
         writeBmp(
             {.width = 300000, .height = 2, .bits = 8, .palette = palette, .pixels = noise(300000 * 2)})},
        {"RLE8", writeBmp({.width = 300000,
                           .height = 2,
                           .bits = 8,
                           .compression = 1,
                           .palette = palette,
                           .pixels = runs})},
    };
    for (const auto& [name, file] : files) {
        SCOPED_TRACE(name);
        Bitmap expected = decodeBmp(file);
        // The reference is fitted into the desktop box just as loadFitted's callback fits the
        // picture.
        const PreviewSize size = fitPreview(expected.width(), expected.height(), 208, 156);
        plain::StretchGraphic(&expected, size.width, size.height);
        MemoryFileReader reader(file);
        const Bitmap actual =
            loadFitted(reader, [](int width, int height) { return fitPreview(width, height, 208, 156); });
        ASSERT_EQ(actual.width(), expected.width());
        ASSERT_EQ(actual.height(), expected.height());
        EXPECT_EQ(testing::pixels(actual), testing::pixels(expected));
    }
}

// JPEG, PNG, GIF and TIFF pictures go through the imaging component and the same fitting as bitmaps:
// a picture that fits is shown as decoded; a larger one is read at the smallest extents its decoder can
// scale to that are not below the fitted ones, and shrunk from there by our filter.
TEST_F(PreviewTest, EncodedPicturesAreFittedFromTheDecodersSmallestSufficientScale) {
    // The fake decoder serves pictures by path, lists the scaled extents it offers for each, and
    // records the extents every read was made at.
    testing::FakePictureDecoder decoder;
    // A different value on each channel and in each position, so a shift or swap of rows or
    // channels changes the bytes.
    const auto pattern = [](int x, int y, int c) { return (x * 7 + y * 13 + c * 50) % 256; };
    const struct {
        const char* path;
        int width, height;
        std::vector<Extent> offered;
        Extent readAt, fitted;
        // The path, the decoded extents, the scaled extents the decoder offers, the extents it
        // must be read at, the extents shown, and the file content.
        std::string header;
    } cases[] = {
        {"C:\\pics\\photo.jpg",
         1600,
         1200,
         {{800, 600}, {400, 300}, {200, 150}},
         {400, 300},
         {207, 155},
         testing::jpegFile(1600, 1200)},
        // No scaled decoding (a PNG, or a JPEG under a decoder without it): read at its own size.
        {"C:\\pics\\photo.png", 800, 600, {}, {800, 600}, {207, 155}, testing::pngFile(800, 600)},
        // A picture that fits is shown as decoded.
        {"C:\\pics\\small.gif", 121, 41, {{61, 21}}, {121, 41}, {121, 41}, testing::gifFile(121, 41)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Bitmap picture = testing::picture(c.width, c.height, pattern);
        decoder.pictures[c.path] = {picture, c.offered};
        files.files[c.path] = c.header;
        // Cleared on each pass so that exactly one read is expected per case.
        decoder.readAt.clear();

        ShowPreview(&desktop, c.path, files, &decoder);

        ASSERT_TRUE(desktop.showing);
        EXPECT_EQ(decoder.readAt, std::vector<Extent>{c.readAt});
        // The reference follows the same route: the decoder's own reduction to the read extents,
        // then our filter only if those still differ from the fitted ones.
        Bitmap expected =
            c.readAt.width == c.width ? picture : testing::FakePictureDecoder::reduced(picture, c.readAt);
        if (c.fitted.width != c.readAt.width) StretchGraphic(&expected, c.fitted.width, c.fitted.height);
        ASSERT_EQ(desktop.shown.width(), c.fitted.width);
        ASSERT_EQ(desktop.shown.height(), c.fitted.height);
        // Rows are compared at 3 bytes per pixel, so the preview must be 24-bit.
        for (int y = 0; y < c.fitted.height; ++y)
            ASSERT_EQ(0, std::memcmp(desktop.shown.scanLine(y), expected.scanLine(y),
                                     static_cast<std::size_t>(c.fitted.width) * 3))
                << "row " << y;
    }
}

// A damaged encoded picture throws from ShowPreview and keeps the old picture; showPictureInUse
// instead returns false and clears the box.
TEST_F(PreviewTest, AnEncodedPictureThatCannotBeDecodedIsAnErrorOnlyWhenPicked) {
    testing::FakePictureDecoder decoder;
    files.files["C:\\pics\\damaged.jpg"] = "\xFF\xD8";
    EXPECT_THROW(ShowPreview(&desktop, "C:\\pics\\damaged.jpg", files, &decoder), Error);
    EXPECT_TRUE(desktop.showing); // the box keeps what it showed
    EXPECT_FALSE(showPictureInUse(&desktop, "C:\\pics\\damaged.jpg", files, &decoder));
    EXPECT_FALSE(desktop.showing);
}

// Which decoder reads a file, its content decides; and what its header declares is checked before a
// decoder is asked, so that a file of a few hundred bytes cannot make one decode gigabytes.
TEST_F(PreviewTest, TheContentDecidesTheDecoderAndTheHeaderIsCheckedFirst) {
    testing::FakePictureDecoder decoder;
    const Bitmap png = testing::picture(20, 10, [](int x, int y, int c) { return (x + y + c) % 256; });
    // PNG content saved under a .bmp name, to check that content, not the extension, picks the
    // decoder.
    decoder.pictures["C:\\pics\\png.bmp"] = {png, {}};
    files.files["C:\\pics\\png.bmp"] = testing::pngFile(20, 10);
    // Bitmap content under a .jpg name, read by the bitmap path without opening the decoder.
    files.files["C:\\pics\\bitmap.jpg"] = bitmapFile(4, 4);
    // Headers that declare extents past the limits must be refused before the decoder opens the
    // file, as decoded stays false for both.
    files.files["C:\\pics\\huge.jpg"] = testing::jpegFile(30000, 30000);
    files.files["C:\\pics\\wide.png"] = testing::pngFile(100000000, 2);
    files.files["C:\\pics\\empty.jpg"] = "";
    // An empty file and 300 bytes of noise are both reported as damaged without the decoder being
    // opened.
    files.files["C:\\pics\\noise.png"] = std::string(300, '\x7F');
    const struct {
        const char* path;
        std::string error; // empty: shown
        Extent shown;
        bool decoded;
    } cases[] = {
        {"C:\\pics\\png.bmp", "", {20, 10}, true},
        {"C:\\pics\\bitmap.jpg", "", {4, 4}, false},
        {"C:\\pics\\huge.jpg", kPictureTooLarge, {}, false},
        {"C:\\pics\\wide.png", kPictureTooLarge, {}, false},
        {"C:\\pics\\empty.jpg", kDamagedPicture, {}, false},
        {"C:\\pics\\noise.png", kDamagedPicture, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        decoder.opened.clear();
        // The fixture's picture is shown again so that a refusal can be seen to keep it.
        ShowPreview(&desktop, "C:\\pics\\shown.bmp", files);
        try {
            ShowPreview(&desktop, c.path, files, &decoder);
            EXPECT_EQ(c.error, "");
            EXPECT_EQ((Extent{desktop.shown.width(), desktop.shown.height()}), c.shown);
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), c.error);
            EXPECT_EQ(desktop.shown.width(), 3); // the box keeps what it showed
        }
        // Only the picture that was really decoded opens the decoder, and it opens it once.
        EXPECT_EQ(decoder.opened.size(), c.decoded ? 1u : 0u);
    }

    // A decoder that runs out of memory on a picture within the limits: too large for this system, in
    // the program's own words.
    decoder.outOfMemory = true;
    // A picture within the limits whose decoder runs out of memory is reported with the program's
    // own too-large-for-this-system message.
    try {
        ShowPreview(&desktop, "C:\\pics\\png.bmp", files, &decoder);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), kPictureTooLargeForSystem);
    }
}

} // namespace
} // namespace tolmarin
