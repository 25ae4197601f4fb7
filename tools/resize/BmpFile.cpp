#include "BmpFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/Error.h"

namespace tolmarin::resize {

namespace {

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

} // namespace

Bitmap readBmp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw Error("Cannot open " + path);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    const auto bad = [&](const char* why) { return Error(path + ": " + why); };
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') throw bad("not a bitmap file");
    const std::uint32_t offset = u32(bytes, 10);
    const std::uint32_t headerSize = u32(bytes, 14);
    if (headerSize < 40 || 14 + static_cast<std::uint64_t>(headerSize) > bytes.size())
        throw bad("bad header");
    const std::int32_t width = static_cast<std::int32_t>(u32(bytes, 18));
    const std::int32_t rawHeight = static_cast<std::int32_t>(u32(bytes, 22));
    if (u16(bytes, 28) != 24 || u32(bytes, 30) != 0) throw bad("only uncompressed 24-bit bitmaps are read");
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) throw bad("bad extents");
    const bool topDown = rawHeight < 0;
    const std::int64_t height = topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight;
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * 3 + 3) / 4 * 4;
    if (offset > bytes.size() || stride * static_cast<std::uint64_t>(height) > bytes.size() - offset) {
        throw bad("pixel data cut short");
    }
    Bitmap bitmap;
    bitmap.setSize(width, static_cast<int>(height));
    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint64_t fileRow =
            topDown ? static_cast<std::uint64_t>(y) : static_cast<std::uint64_t>(height - 1 - y);
        std::memcpy(bitmap.scanLine(static_cast<int>(y)), bytes.data() + offset + fileRow * stride,
                    3 * static_cast<std::size_t>(width));
    }
    return bitmap;
}

void writeBmp(const std::string& path, const Bitmap& bitmap) {
    const std::uint32_t stride = (static_cast<std::uint32_t>(bitmap.width()) * 3 + 3) / 4 * 4;
    const std::uint32_t imageBytes = stride * static_cast<std::uint32_t>(bitmap.height());
    std::vector<std::uint8_t> out;
    out.reserve(54 + imageBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, 54 + imageBytes);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(bitmap.width()));
    put32(out, static_cast<std::uint32_t>(bitmap.height()));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, imageBytes);
    put32(out, 2835); // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = bitmap.height() - 1; y >= 0; --y) {
        const std::uint8_t* row = bitmap.scanLine(y);
        out.insert(out.end(), row, row + 3 * bitmap.width());
        out.insert(out.end(), stride - 3 * bitmap.width(), 0);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file.flush()) throw Error("Cannot write " + path);
}

} // namespace tolmarin::resize
