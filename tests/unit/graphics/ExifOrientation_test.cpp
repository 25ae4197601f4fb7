/*
 * Checks that exifOrientation takes the orientation from the first EXIF directory of a JPEG head
 * and returns 1 for every malformed, missing or out-of-range entry. It also checks that
 * turnedExtent and turnedPlace together put each pixel of a 3x2 picture where the upright picture
 * expects it, for all eight orientations. jpegHead builds each head in memory from a Head, so each
 * case changes only one field of one entry.
 */
#include "graphics/ExifOrientation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolmarin {
namespace {

// Both helpers write only the low 16 bits of v, in big- or little-endian order.
std::string be16(unsigned v) { return {char(v >> 8 & 0xFF), char(v & 0xFF)}; }
std::string le16(unsigned v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }

// A JPEG's first blocks: SOI, an optional APP0, an APP1 EXIF block whose first directory holds the
// entry (tag, type, count, value), then the start of the picture data.
struct Head {
    bool bigEndian = false;
    // The defaults make the second entry the one read as the orientation, with value 1. Each case
    // overrides only the field it tests.
    unsigned tag = 274, type = 3, count = 1, value = 1;
    bool app0First = false;
};
std::string jpegHead(const Head& h) {
    const auto u16 = [&](unsigned v) { return h.bigEndian ? be16(v) : le16(v); };
    const auto u32 = [&](unsigned v) {
        // A 32-bit value is two 16-bit halves: the high half first in big-endian, the low half
        // first in little-endian.
        return h.bigEndian ? be16(v >> 16) + be16(v) : le16(v) + le16(v >> 16);
    };
    // The byte-order mark is followed by the offset 8 of the first directory, which starts right
    // after these eight TIFF bytes.
    std::string tiff = h.bigEndian ? std::string("MM\0*", 4) : std::string("II*\0", 4);
    tiff += u32(8);
    tiff += u16(2); // two entries: a width first, then the tested one
    // An entry is 12 bytes: tag, type, count, then a 4-byte value field whose first two bytes hold
    // a 16-bit value.
    tiff += u16(256) + u16(3) + u32(1) + u16(640) + u16(0);
    tiff += u16(h.tag) + u16(h.type) + u32(h.count) + u16(h.value) + u16(0);
    tiff += u32(0);
    const std::string exif = std::string("Exif\0\0", 6) + tiff;
    std::string out = "\xFF\xD8";
    if (h.app0First) out += "\xFF\xE0" + be16(16) + std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14);
    // The APP1 length counts its own two bytes and the payload, but not the marker.
    out += "\xFF\xE1" + be16(static_cast<unsigned>(exif.size() + 2)) + exif;
    out += "\xFF\xDA" + be16(2);
    return out;
}

TEST(ExifOrientationTest, ReadsTheOrientationOfTheFirstDirectoryAndTrustsNothingElse) {
    struct Case {
        const char* what;
        std::string head;
        int expected;
    };
    // The "cut" case drops the last 20 bytes of this head: the SOS block (4), the next-directory
    // offset (4) and the tested entry's 12 bytes. The APP1 length still claims those bytes.
    const std::string upright = jpegHead({.value = 6});
    const std::vector<Case> cases = {
        {"little-endian 6", jpegHead({.value = 6}), 6},
        {"big-endian 8", jpegHead({.bigEndian = true, .value = 8}), 8},
        {"after a JFIF block", jpegHead({.value = 3, .app0First = true}), 3},
        {"a mirrored turn", jpegHead({.value = 5}), 5},
        {"a value outside 1 to 8", jpegHead({.value = 9}), 1},
        {"a value 0", jpegHead({.value = 0}), 1},
        {"no orientation entry", jpegHead({.tag = 275, .value = 6}), 1},
        {"an orientation of another type", jpegHead({.type = 4, .value = 6}), 1},
        {"cut in the middle of the entry", upright.substr(0, upright.size() - 20), 1},
        {"no JPEG", "BM" + upright.substr(2), 1},
        {"the picture data before any EXIF block", "\xFF\xD8\xFF\xDA" + be16(2) + upright.substr(2), 1},
        {"empty", "", 1},
    };
    // Every case that is not a valid orientation from 1 to 8 expects the default 1.
    for (const Case& c : cases)
        EXPECT_EQ(exifOrientation(c.head), c.expected) << c.what;
}

TEST(ExifOrientationTest, TurnsEachOrientationUpright) {
    // The stored picture   a b c   and how each orientation stands upright, row by row.
    //                      d e f
    const Extent stored{3, 2};
    // Labels are indexed [y][x] in stored order, so labels[1][0] is 'd'.
    const char labels[2][4] = {"abc", "def"};
    struct Case {
        int orientation;
        std::vector<std::string> upright;
    };
    const std::vector<Case> cases = {
        {1, {"abc", "def"}},     {2, {"cba", "fed"}},     {3, {"fed", "cba"}},     {4, {"def", "abc"}},
        {5, {"ad", "be", "cf"}}, {6, {"da", "eb", "fc"}}, {7, {"fc", "eb", "da"}}, {8, {"cf", "be", "ad"}},
    };
    for (const Case& c : cases) {
        // For orientations 5 to 8 the expected rows are three rows of two, so the turned extent
        // swaps width and height.
        const Extent upright = turnedExtent(stored, c.orientation);
        // Cells start as '?', so a place that turnedPlace never hits stays visible in the failure
        // message.
        std::vector<std::string> rows(static_cast<std::size_t>(upright.height),
                                      std::string(upright.width, '?'));
        for (int y = 0; y < stored.height; ++y)
            for (int x = 0; x < stored.width; ++x) {
                // In orientation 6, for example, 'a' at stored (0, 0) must land at row 0, column
                // 1, giving the row "da".
                const PixelPlace place = turnedPlace(stored, c.orientation, x, y);
                // at() throws on a place outside the turned extent, so a wrong place fails the
                // test instead of writing out of bounds.
                rows.at(static_cast<std::size_t>(place.y)).at(static_cast<std::size_t>(place.x)) =
                    labels[y][x];
            }
        EXPECT_EQ(rows, c.upright) << "orientation " << c.orientation;
    }
}

} // namespace
} // namespace tolmarin
