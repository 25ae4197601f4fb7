#pragma once
// Shrinking a picture while its rows arrive, so that it never has to be held whole.
#include <cstdint>
#include <memory>

#include "graphics/Bitmap.h"
#include "stretch/StretchFilter.h"

namespace tolmarin {

// Reduces a width x height picture to newWidth x newHeight (each at least 1 and at most the old extent)
// from its rows, handed over in groups in any order, each row exactly once. The result is byte for byte
// what StretchGraphic gives for the whole picture converted to 24 bits. Each group is narrowed at once;
// the height pass keeps one sum per destination byte, so what is held is about the size of the result.
// Rows that end in one colour, and runs of rows of one colour (a run-length file leaves such rows and
// ends of rows out), cost time in proportion to what is given and to the result, not to the width and
// the number of rows they stand for.
class StreamingReduction {
public:
    // Throws ProgrammingError for extents out of range.
    StreamingReduction(int width, int height, int newWidth, int newHeight,
                       KernelSet kernel = bestKernelSet());
    ~StreamingReduction();
    StreamingReduction(const StreamingReduction&) = delete;
    StreamingReduction& operator=(const StreamingReduction&) = delete;

    // Rows per group that keep the width pass fastest.
    int group() const;
    // Rows y to y + count - 1 of the picture, 3 * width bytes of blue, green, red each. With `ends`, row
    // i gives only its first ends[i] pixels (0 to width): the others all have the colour `rest`, blue,
    // green, red in its low three bytes.
    void addRows(int y, const std::uint8_t* const* rows, int count, const int* ends = nullptr,
                 std::uint32_t rest = 0);
    // Rows y to y + count - 1 of the picture, all of the one colour (as `rest` above).
    void addRowsOfColour(int y, int count, std::uint32_t colour);
    // The reduced 24-bit picture, once every row has been added.
    Bitmap finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace tolmarin
