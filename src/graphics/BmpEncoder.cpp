/*
 * Writes a pf24bit bitmap as an uncompressed BMP file with a 40-byte info header. writeBmp24
 * builds the 54-byte header, hands it to the sink, then hands over each row from the bottom one
 * up, padded to a multiple of four bytes. encodeBmp24 collects those pieces into one string
 * reserved to the file's size.
 */
#include "graphics/BmpEncoder.h"

#include "platform/Error.h"

#include <algorithm>
#include <cstdint>

namespace tolmarin {

namespace {

// Little-endian, as every BMP field is stored: the low byte goes first.
void put16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8 & 0xFF));
}
void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

void writeBmp24(const Bitmap& bitmap, const std::function<void(std::string_view piece)>& put) {
    if (bitmap.pixelFormat() != PixelFormat::pf24bit)
        throw ProgrammingError("only 24-bit bitmaps are written");
    const std::uint32_t rowBytes = static_cast<std::uint32_t>(bitmap.width()) * 3;
    // Rounds up to a multiple of four: a width of 5 gives 15 row bytes and a stride of 16.
    const std::uint32_t stride = (rowBytes + 3) / 4 * 4;
    const std::uint32_t imageBytes = stride * static_cast<std::uint32_t>(bitmap.height());
    std::string header;
    header += "BM";
    put32(header, 54 + imageBytes);
    put32(header, 0);
    put32(header, 54);
    put32(header, 40);
    put32(header, static_cast<std::uint32_t>(bitmap.width()));
    put32(header, static_cast<std::uint32_t>(bitmap.height()));
    put16(header, 1);
    put16(header, 24);
    put32(header, 0); // BI_RGB
    put32(header, imageBytes);
    put32(header, 2835); // 72 DPI
    put32(header, 2835);
    put32(header, 0);
    put32(header, 0);
    put(header);
    // A bitmap's rows are padded as a file's are; the padding is written as zeros all the same.
    std::string row(stride, '\0');
    // The header's height is positive, which marks bottom-up rows, so the bitmap's last row is
    // written first.
    for (int y = bitmap.height() - 1; y >= 0; --y) {
        row.replace(0, rowBytes, reinterpret_cast<const char*>(bitmap.scanLine(y)), rowBytes);
        put(row);
    }
}

std::string encodeBmp24(const Bitmap& bitmap) {
    std::string out;
    out.reserve(54 + (static_cast<std::size_t>(bitmap.width()) * 3 + 3) / 4 * 4 *
                         static_cast<std::size_t>(std::max(bitmap.height(), 0)));
    writeBmp24(bitmap, [&out](std::string_view piece) { out += piece; });
    return out;
}

} // namespace tolmarin
