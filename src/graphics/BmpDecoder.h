#pragma once
// Decoding of Windows bitmap (.bmp) files.
#include "graphics/Bitmap.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace tolmarin {

class FileReader;

// A bitmap file is read through one buffer of this size: each read of the file asks for this much.
constexpr std::size_t kBmpReadSize = 256 * 1024;

// Decodes the whole content of a bitmap file: a file header followed by an OS/2 core header (12 bytes),
// an info header (40 bytes, or 52/56 with the masks inside) or a V4/V5 header (108/124); 1, 4 and 8
// bits per pixel with a palette, 16, 24 and 32 bits; uncompressed, RLE8, RLE4 or bit fields; rows
// bottom-up or top-down. A pixel offset of 0 in the file header means the pixels follow the header
// and colour table at once.
//
// The bitmap keeps the file's pixel format and palette where it can hold them: 1, 4 and 8 bits with
// the palette (RLE files too), 16 bits with 5-6-5 (pf16bit) or 5-5-5 (pf15bit) masks, 24 bits, and 32
// bits with blue, green, red in the low three bytes. Other bit-field masks decode to pf24bit.
//
// An RLE stream that ends early (no end-of-bitmap mark, or cut inside a run) is kept as far as it goes;
// the pixels it never reached stay palette index 0. Uncompressed pixel data must be complete.
// Anything else malformed, unsupported, with more than maxPixels pixels or wider than kMaxBitmapWidth
// throws Error.
Bitmap decodeBmp(std::string_view fileBytes, std::uint64_t maxPixels = kMaxBitmapPixels);

// The extents of a bitmap file of `fileSize` bytes whose first bytes are `head` (its header and colour
// table at least, or the whole file), checked as BmpReader checks them when it opens the file: throws
// Error for what it refuses, a file too short for its uncompressed pixels included.
Extent checkBmpHeader(std::string_view head, std::uint64_t fileSize,
                      std::uint64_t maxPixels = kMaxBitmapPixels);

// A bitmap file read front to back through one buffer of kBmpReadSize bytes: the header, the colour
// table and the pixels all take their bytes from it, and each read of the file fills it (pieces larger
// than the buffer are read straight where they go). The header and colour table are checked when it is
// opened, so a malformed, unsupported or too large picture is refused before any pixel is decoded or
// any memory reserved for them; then the pixels are read once, either whole (decodeAll) or as 24-bit
// rows (readRows).
class BmpReader {
public:
    // Throws Error as decodeBmp does.
    explicit BmpReader(FileReader& file, std::uint64_t maxPixels = kMaxBitmapPixels);
    // The file already in memory, which must outlive the reader: read in place.
    explicit BmpReader(std::string_view fileBytes, std::uint64_t maxPixels = kMaxBitmapPixels);
    ~BmpReader();
    BmpReader(const BmpReader&) = delete;
    BmpReader& operator=(const BmpReader&) = delete;

    int width() const;
    int height() const;

    // The picture as decodeBmp gives it.
    Bitmap decodeAll();

    // `count` consecutive rows of the picture, the first being row `y` (0 is the top), top row first,
    // in the colours decodeBmp's bitmap has once converted to 24 bits.
    struct RowGroup {
        int y = 0;
        int count = 0;
        // Each row as 3 * width bytes of blue, green, red, valid during the call only. Null: every row
        // of the group has the one colour `rest`.
        const std::uint8_t* const* rows = nullptr;
        // Null: the rows are whole. Else row i gives only its first ends[i] pixels (0 to width), and
        // the others all have the colour `rest`.
        const int* ends = nullptr;
        std::uint32_t rest = 0; // blue, green, red in the low three bytes
    };
    using RowSink = std::function<void(const RowGroup& rows)>;
    // Reads the pixels and hands them over in groups of at most `group` rows (fewer for pictures so
    // wide that a group would exceed a few MiB), in the order the file stores them. Uncompressed 24-bit
    // rows are handed over where they were read. RLE rows are drawn straight in 24 bits; what the codes
    // leave out is index 0's colour: a row they leave out (a move up, the end of the picture) is not
    // drawn, and a run of such rows comes as one group of rows of that colour, however long; a row
    // they draw less than a quarter of its width comes only as far as it is drawn. So an RLE file
    // costs time in proportion to its codes, not to the extents it declares.
    void readRows(int group, const RowSink& sink);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tolmarin
