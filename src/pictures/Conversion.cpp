/*
 * Turns a picture source into a resized 24-bit bitmap. planConversion picks the upright cut and
 * the result extents, decodeUpright streams the source's rows into that cut only, turning each
 * pixel by the EXIF orientation, and stretchSteps splits the resize into passes that
 * StretchGraphicProgress runs in order on the same bitmap. The file-level functions read the
 * orientation from the file's head first, then work inside withPictureSource; their optional
 * result stays empty when that call never hands over a source.
 */
#include "pictures/Conversion.h"

#include "graphics/BmpEncoder.h"
#include "graphics/ExifOrientation.h"
#include "graphics/Picture.h"
#include "pictures/Preview.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/PathRules.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tolmarin {

namespace {

// a * b / c rounded to the nearest whole number (halves up), never below 1.
int scaledSide(int a, int b, int c) {
    // Doubling both sides adds half of c before the division, so halves round up: a=3, b=5, c=2
    // gives (30+2)/4 = 8 for 7.5. The 64-bit product cannot overflow int.
    const std::int64_t scaled = (2 * std::int64_t{a} * b + c) / (2 * std::int64_t{c});
    return static_cast<int>(std::max<std::int64_t>(scaled, 1));
}

// Meant for positive a and b: ceilDiv(130, 64) = 3.
int ceilDiv(int a, int b) { return (a + b - 1) / b; }

// The filter's area average holds at most this many source pixels per result pixel.
constexpr int kMaxReduction = 64;

} // namespace

ConversionPlan planConversion(Extent upright, Extent requested, ConversionFit fit) {
    const int w = upright.width, h = upright.height, W = requested.width, H = requested.height;
    ConversionPlan plan{{0, 0, w, h}, requested};
    // Which axis limits the picture: the source is wider than the size's proportions when w / h > W / H.
    const bool wider = std::int64_t{w} * H > std::int64_t{W} * h;
    switch (fit) {
    case ConversionFit::Stretch: break;
    case ConversionFit::Contain:
        // The limiting side is kept whole and the other scaled, capped at the requested side:
        // 4000x3000 contained in 800x800 gives 800x600.
        plan.result =
            wider ? Extent{W, std::min(H, scaledSide(h, W, w))} : Extent{std::min(W, scaledSide(w, H, h)), H};
        break;
    // The result stays the requested size; only the cut changes. Filling 800x800 from 4000x3000
    // cuts 3000x3000 at x=500.
    case ConversionFit::Fill:
        if (wider) {
            plan.crop.width = std::min(w, scaledSide(h, W, H));
            plan.crop.x = (w - plan.crop.width) / 2;
        } else {
            plan.crop.height = std::min(h, scaledSide(w, H, W));
            plan.crop.y = (h - plan.crop.height) / 2;
        }
        break;
    }
    return plan;
}

SideOrProblem parseConvertedSide(const std::string& text, const std::string& name) {
    // A text that is no number gets the plain range message; a number out of range gets a message
    // that repeats it.
    const std::optional<std::int32_t> side = tryStrToInt(text);
    if (!side)
        return {0,
                name + "には 1 から " + std::to_string(kMaxConvertedSide) + " までの数を入力してください。"};
    if (*side < 1 || *side > kMaxConvertedSide)
        return {0, name + "の " + std::to_string(*side) + " は使えません。1 から " +
                       std::to_string(kMaxConvertedSide) + " までの数を入力してください。"};
    return {*side, {}};
}

std::vector<Extent> stretchSteps(Extent from, Extent to) {
    std::vector<Extent> steps;
    Extent now = from;
    // Each pass shrinks an axis by at most 64 times. 10000x10000 to 100x50 gives 157x157 (10000/64
    // rounded up), then 100x50. A growing axis keeps its size until every shrinking axis has
    // reached its target.
    while (!(now == to)) {
        const auto shrinkStep = [](int at, int target) {
            return target < at ? std::max(target, ceilDiv(at, kMaxReduction)) : at;
        };
        Extent next{shrinkStep(now.width, to.width), shrinkStep(now.height, to.height)};
        // Once every shrinking axis has arrived, the growing ones go the whole way in the same step.
        const bool shrinkingDone = (to.width >= now.width || next.width == to.width) &&
                                   (to.height >= now.height || next.height == to.height);
        if (shrinkingDone) next = to;
        steps.push_back(next);
        now = next;
    }
    return steps;
}

std::string convertedName(const std::string& sourcePath, Extent result) {
    std::string name = ExtractFileName(sourcePath);
    const std::size_t dot = name.rfind('.');
    // dot > 0 keeps a name whose only dot is its first character, such as ".hidden", whole.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name + "_" + std::to_string(result.width) + "x" + std::to_string(result.height) + ".bmp";
}

Bitmap decodeUpright(PictureSource& source, int orientation, PixelRect crop,
                     const std::function<void()>& working) {
    const Extent stored{source.width(), source.height()};
    const Extent upright = turnedExtent(stored, orientation);
    if (crop.x < 0 || crop.y < 0 || crop.width < 1 || crop.height < 1 ||
        crop.x + crop.width > upright.width || crop.y + crop.height > upright.height)
        throw ProgrammingError("The cut lies outside the picture");
    Bitmap bitmap;
    bitmap.setPixelFormat(PixelFormat::pf24bit);
    bitmap.setSize(crop.width, crop.height);
    const int w = stored.width;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(w) * 3);
    source.readRows(64, [&](const BmpReader::RowGroup& group) {
        for (int i = 0; i < group.count; ++i) {
            const int y = group.y + i;
            // The stored row whole, what the reader leaves out in the group's one colour.
            const int given = !group.rows ? 0 : group.ends ? group.ends[i] : w;
            if (given > 0) std::memcpy(line.data(), group.rows[i], static_cast<std::size_t>(given) * 3);
            for (int x = given; x < w; ++x) {
                line[3 * x] = static_cast<std::uint8_t>(group.rest);
                line[3 * x + 1] = static_cast<std::uint8_t>(group.rest >> 8);
                line[3 * x + 2] = static_cast<std::uint8_t>(group.rest >> 16);
            }
            // Orientations outside 2 to 8 count as upright: the row is only cut, and rows outside
            // the cut are skipped.
            if (orientation < 2 || orientation > 8) {
                if (y >= crop.y && y < crop.y + crop.height)
                    std::memcpy(bitmap.scanLine(y - crop.y), line.data() + std::size_t{3} * crop.x,
                                std::size_t{3} * crop.width);
                continue;
            }
            // Every stored pixel is moved to its upright place, and only those that land inside
            // the cut are written, so the bitmap never holds more than the cut.
            for (int x = 0; x < w; ++x) {
                const PixelPlace place = turnedPlace(stored, orientation, x, y);
                const int tx = place.x - crop.x, ty = place.y - crop.y;
                if (tx < 0 || ty < 0 || tx >= crop.width || ty >= crop.height) continue;
                std::memcpy(bitmap.scanLine(ty) + std::size_t{3} * tx, line.data() + std::size_t{3} * x, 3);
            }
        }
        // Called once per group of up to 64 rows, after its rows are placed.
        if (working) working();
    });
    return bitmap;
}

Bitmap convertPicture(PictureSource& source, int orientation, Extent requested, ConversionFit fit,
                      TStretchProgress progress, const std::function<void()>& working) {
    const Extent upright = turnedExtent({source.width(), source.height()}, orientation);
    const ConversionPlan plan = planConversion(upright, requested, fit);
    Bitmap bitmap = decodeUpright(source, orientation, plan.crop, working);
    // Runs from the cut's extents to the planned result, so a shrink by more than 64 takes several
    // passes.
    for (const Extent& step : stretchSteps({plan.crop.width, plan.crop.height}, plan.result))
        StretchGraphicProgress(&bitmap, step.width, step.height, progress);
    return bitmap;
}

namespace {

// The EXIF orientation of a JPEG file; 1 for every other file.
int orientationOf(const std::string& path, FileSystem& files) {
    if (pictureKindOf(path) != PictureKind::Encoded) return 1;
    const std::unique_ptr<FileReader> file = files.openFile(path);
    if (!file) return 1;
    std::string head(kExifSearchBytes, '\0');
    std::size_t got = 0;
    // Reads until kExifSearchBytes are in or the file ends; a short file leaves only what was read
    // for the EXIF search.
    while (got < head.size()) {
        const std::size_t read = file->read(head.data() + got, head.size() - got);
        if (read == 0) break;
        got += read;
    }
    head.resize(got);
    return exifOrientation(head);
}

} // namespace

std::optional<PictureFileInfo> readPictureFileInfo(const std::string& path, FileSystem& files,
                                                   PictureDecoder* decoder) {
    std::optional<PictureFileInfo> info;
    const int orientation = orientationOf(path, files);
    withPictureSource(path, files, decoder, [&](PictureSource& source) {
        // Stays empty unless withPictureSource calls back with a source.
        info = PictureFileInfo{turnedExtent({source.width(), source.height()}, orientation), orientation};
    });
    return info;
}

std::optional<Bitmap> convertPictureFile(const std::string& path, FileSystem& files, PictureDecoder* decoder,
                                         Extent requested, ConversionFit fit, TStretchProgress progress,
                                         const std::function<void()>& working) {
    std::optional<Bitmap> converted;
    const int orientation = orientationOf(path, files);
    withPictureSource(path, files, decoder, [&](PictureSource& source) {
        converted = convertPicture(source, orientation, requested, fit, progress, working);
    });
    return converted;
}

void saveConvertedPicture(FileSystem& files, const std::string& path, const Bitmap& bitmap) {
    // The writer is handed to replaceFileWith, so the old file stays if writing fails.
    files.replaceFileWith(path, [&bitmap](const auto& put) { writeBmp24(bitmap, put); });
}

} // namespace tolmarin
