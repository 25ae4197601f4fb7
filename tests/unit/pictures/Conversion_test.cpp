#include "pictures/Conversion.h"

#include "graphics/BmpEncoder.h"
#include "support/AllocationMeter.h"
#include "support/FakePictureDecoder.h"
#include "support/FakeServices.h"
#include "unit/stretch/StretchTestSupport.h"

#include "support/PictureFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace tolmarin {
namespace {

using testing::picture;

bool samePixels(const Bitmap& a, const Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.scanLine(y), b.scanLine(y), std::size_t{3} * a.width()) != 0) return false;
    return true;
}

Bitmap noise(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    return picture(width, height, [&](int, int, int) { return static_cast<int>(random() & 0xFF); });
}

// The part (x, y, w, h) of a picture, pixel for pixel.
Bitmap cut(const Bitmap& from, PixelRect r) {
    return picture(r.width, r.height,
                   [&](int x, int y, int c) { return from.scanLine(r.y + y)[3 * (r.x + x) + c]; });
}

TEST(ConversionTest, EachFitGivesItsSizeAndCut) {
    using enum ConversionFit;
    struct Case {
        Extent upright, requested;
        ConversionFit fit;
        ConversionPlan plan;
    };
    const std::vector<Case> cases = {
        // A 4:3 picture for a 16:9 screen: the height limits it.
        {{640, 480}, {1920, 1080}, Contain, {{0, 0, 640, 480}, {1440, 1080}}},
        {{640, 480}, {1920, 1080}, Fill, {{0, 60, 640, 360}, {1920, 1080}}},
        {{640, 480}, {1920, 1080}, Stretch, {{0, 0, 640, 480}, {1920, 1080}}},
        // A wide panorama: the width limits it; the cut is rounded to whole pixels and centred.
        {{4000, 1000}, {1920, 1080}, Contain, {{0, 0, 4000, 1000}, {1920, 480}}},
        {{4000, 1000}, {1920, 1080}, Fill, {{1111, 0, 1778, 1000}, {1920, 1080}}},
        // A portrait photo (a phone's, turned upright) on a landscape screen.
        {{3000, 4000}, {1920, 1080}, Contain, {{0, 0, 3000, 4000}, {810, 1080}}},
        {{3000, 4000}, {1920, 1080}, Fill, {{0, 1156, 3000, 1688}, {1920, 1080}}},
        // Same proportions: nothing is cut and the result is the size.
        {{800, 600}, {1024, 768}, Contain, {{0, 0, 800, 600}, {1024, 768}}},
        {{800, 600}, {1024, 768}, Fill, {{0, 0, 800, 600}, {1024, 768}}},
        // An odd pixel left over goes to the right; a very thin picture keeps a line of one pixel.
        {{4, 1}, {1, 1}, Fill, {{1, 0, 1, 1}, {1, 1}}},
        {{10000, 1}, {100, 100}, Contain, {{0, 0, 10000, 1}, {100, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(planConversion(c.upright, c.requested, c.fit), c.plan)
            << c.upright.width << "x" << c.upright.height << " to " << c.requested.width << "x"
            << c.requested.height << ", fit " << static_cast<int>(c.fit);
}

TEST(ConversionTest, RefusesSidesOfZeroOrAboveTheLimit) {
    struct Case {
        const char* text;
        int side; // 0: refused
    };
    for (const Case& c : std::vector<Case>{{"1920", 1920},
                                           {"1", 1},
                                           {"16384", 16384},
                                           {"0", 0},
                                           {"16385", 0},
                                           {"-5", 0},
                                           {"", 0},
                                           {"12a", 0}}) {
        const SideOrProblem parsed = parseConvertedSide(c.text, "幅");
        EXPECT_EQ(parsed.side, c.side) << c.text;
        EXPECT_EQ(parsed.problem.empty(), c.side != 0) << c.text;
        if (c.side == 0) {
            EXPECT_EQ(parsed.problem.rfind("幅", 0), 0u) << parsed.problem;
        }
    }
}

TEST(ConversionTest, ShrinksInStepsOfAtMost64PixelsPerPixel) {
    struct Case {
        Extent from, to;
        std::vector<Extent> steps;
    };
    const std::vector<Case> cases = {
        {{640, 480}, {1920, 1080}, {{1920, 1080}}},
        {{6000, 4000}, {1920, 1080}, {{1920, 1080}}},
        {{64, 1}, {1, 1}, {{1, 1}}},
        {{65, 1}, {1, 1}, {{2, 1}, {1, 1}}},
        {{10000, 100}, {100, 100}, {{157, 100}, {100, 100}}},
        // The growing axis waits for the last step, so that the steps before it stay small.
        {{10000, 10}, {100, 20}, {{157, 10}, {100, 20}}},
        {{100, 100}, {100, 100}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<Extent> steps = stretchSteps(c.from, c.to);
        ASSERT_EQ(steps.size(), c.steps.size()) << c.from.width << "x" << c.from.height;
        for (std::size_t i = 0; i < steps.size(); ++i)
            EXPECT_EQ(steps[i], c.steps[i]) << c.from.width << "x" << c.from.height << " step " << i;
    }
}

TEST(ConversionTest, NamesTheResultAfterTheSourceAndTheSize) {
    struct Case {
        const char* source;
        const char* name;
    };
    for (const Case& c : std::vector<Case>{{"C:\\写真\\旅行.jpg", "旅行_1920x1080.bmp"},
                                           {"C:\\a.b\\noextension", "noextension_1920x1080.bmp"},
                                           {"D:\\pics\\archive.tar.png", "archive.tar_1920x1080.bmp"},
                                           {"D:\\pics\\.bmp", ".bmp_1920x1080.bmp"}})
        EXPECT_EQ(convertedName(c.source, {1920, 1080}), c.name) << c.source;
}

TEST(ConversionTest, AnUprightBitmapGivesExactlyTheFiltersPixels) {
    testing::FakePictureDecoder decoder;
    struct Case {
        Extent from, to;
    };
    // Growing, shrinking, each axis its own way, and a reduction past the filter's range in steps.
    for (const Case& c : std::vector<Case>{
             {{40, 30}, {97, 61}}, {{90, 70}, {31, 20}}, {{30, 60}, {70, 25}}, {{700, 3}, {5, 3}}}) {
        const Bitmap source = noise(c.from.width, c.from.height, 7);
        decoder.pictures["p.png"] = {source, {}};
        const Bitmap converted =
            convertPicture(*decoder.open("p.png", kMaxBitmapPixels), 1, c.to, ConversionFit::Stretch);
        Bitmap expected = source;
        for (const Extent& step : stretchSteps(c.from, c.to))
            StretchGraphic(&expected, step.width, step.height);
        EXPECT_TRUE(samePixels(converted, expected)) << c.from.width << "x" << c.from.height;
        EXPECT_EQ(converted.width(), c.to.width);
        EXPECT_EQ(converted.height(), c.to.height);
    }
}

TEST(ConversionTest, TurnsAndCutsBeforeTheFilter) {
    testing::FakePictureDecoder decoder;
    const Bitmap stored = noise(40, 30, 11);
    decoder.pictures["p.jpg"] = {stored, {}};
    // Stored as a phone stores a portrait photo (orientation 6): upright it is 30 x 40; filled into a
    // square it is cut to its middle 30 x 30.
    const Bitmap converted =
        convertPicture(*decoder.open("p.jpg", kMaxBitmapPixels), 6, {50, 50}, ConversionFit::Fill);
    const Bitmap upright =
        picture(30, 40, [&](int x, int y, int c) { return stored.scanLine(29 - x)[3 * y + c]; });
    Bitmap expected = cut(upright, {0, 5, 30, 30});
    StretchGraphic(&expected, 50, 50);
    EXPECT_TRUE(samePixels(converted, expected));
}

TEST(ConversionTest, HoldsNoMoreThanTheSourceTheResultAndOneIntermediate) {
    testing::FakePictureDecoder decoder;
    decoder.pictures["p.png"] = {noise(600, 400, 3), {}};
    const std::size_t source = 600 * 400 * 3;
    struct Case {
        Extent to;
        std::size_t bound; // beyond the source
    };
    // The filter's own tables and a few rows, far below another copy of any of the three.
    constexpr std::size_t kFilterTables = 256 * 1024;
    // Both axes: the source, the picture at its new width, the result. One axis: no intermediate.
    for (const Case& c : std::vector<Case>{{{1000, 700}, source + 1000 * 400 * 3 + 1000 * 700 * 3},
                                           {{1000, 400}, source + 1000 * 400 * 3}}) {
        const std::unique_ptr<PictureSource> opened = decoder.open("p.png", kMaxBitmapPixels);
        const testing::AllocationMeter meter;
        const Bitmap converted = convertPicture(*opened, 1, c.to, ConversionFit::Stretch);
        EXPECT_LE(meter.peak(), c.bound + kFilterTables) << c.to.width << "x" << c.to.height;
    }
}

TEST(ConversionTest, ReadsAJpegsTurnAndSavesTheBitmapWhole) {
    testing::FakeFileSystem files;
    testing::FakePictureDecoder decoder;
    decoder.pictures["C:\\p\\photo.jpg"] = {noise(8, 6, 5), {}};
    // The smallest EXIF block that says "turned a quarter clockwise" (orientation 6).
    std::string exif =
        std::string("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 32);
    // A whole JPEG's frame after it: the file's own header is read before any decoder is asked.
    files.addFile("C:\\p\\photo.jpg",
                  std::string("\xFF\xD8\xFF\xE1\0\x22", 6) + exif + testing::jpegFile(8, 6).substr(2));
    const std::optional<PictureFileInfo> info = readPictureFileInfo("C:\\p\\photo.jpg", files, &decoder);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->orientation, 6);
    EXPECT_EQ(info->upright, (Extent{6, 8}));
    EXPECT_FALSE(readPictureFileInfo("C:\\p\\missing.bmp", files, &decoder));

    const std::optional<Bitmap> converted =
        convertPictureFile("C:\\p\\photo.jpg", files, &decoder, {12, 16}, ConversionFit::Contain);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->width(), 12);
    EXPECT_EQ(converted->height(), 16);
    saveConvertedPicture(files, "C:\\p\\photo_12x16.bmp", *converted);
    EXPECT_EQ(files.files.at("C:\\p\\photo_12x16.bmp"), encodeBmp24(*converted));
}

} // namespace
} // namespace tolmarin
