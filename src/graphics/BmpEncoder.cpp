#include "graphics/BmpEncoder.h"

#include "platform/Error.h"

#include <cstdint>

namespace tolmarin {

namespace {

void put16(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8 & 0xFF));
}
void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

std::string encodeBmp24(const Bitmap& bitmap) {
    if (bitmap.pixelFormat() != PixelFormat::pf24bit)
        throw ProgrammingError("only 24-bit bitmaps are written");
    const std::uint32_t rowBytes = static_cast<std::uint32_t>(bitmap.width()) * 3;
    const std::uint32_t stride = (rowBytes + 3) / 4 * 4;
    const std::uint32_t imageBytes = stride * static_cast<std::uint32_t>(bitmap.height());
    std::string out;
    out.reserve(54 + imageBytes);
    out += "BM";
    put32(out, 54 + imageBytes);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(bitmap.width()));
    put32(out, static_cast<std::uint32_t>(bitmap.height()));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0); // BI_RGB
    put32(out, imageBytes);
    put32(out, 2835); // 72 DPI
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = bitmap.height() - 1; y >= 0; --y) {
        const char* row = reinterpret_cast<const char*>(bitmap.scanLine(y));
        out.append(row, rowBytes);
        out.append(stride - rowBytes, '\0');
    }
    return out;
}

} // namespace tolmarin
