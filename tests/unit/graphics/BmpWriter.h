#pragma once
// Builds small bitmap files in memory for the decoder tests: headers from a few fields, pixel rows
// packed at any depth.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace tolmarin::testing {

struct BmpFile {
    std::uint32_t headerSize = 40; // 12 writes the OS/2 core header
    std::int32_t width = 0;
    std::int32_t height = 0; // negative: top-down rows
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    std::vector<std::uint32_t> masks;         // red, green, blue: after a 40-byte header, else in the header
    std::vector<std::uint32_t> palette;       // 0xRRGGBB, written as 4 bytes (3 in a core file)
    std::string pixels;                       // as stored in the file
    std::optional<std::uint32_t> pixelOffset; // default: right after the palette
};

inline void put16(std::string& out, std::uint32_t value) {
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}
inline void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

inline std::string writeBmp(const BmpFile& file) {
    std::string info;
    put32(info, file.headerSize);
    if (file.headerSize == 12) {
        put16(info, static_cast<std::uint32_t>(file.width));
        put16(info, static_cast<std::uint32_t>(file.height));
        put16(info, 1);
        put16(info, file.bits);
    } else {
        put32(info, static_cast<std::uint32_t>(file.width));
        put32(info, static_cast<std::uint32_t>(file.height));
        put16(info, 1);
        put16(info, file.bits);
        put32(info, file.compression);
        put32(info, static_cast<std::uint32_t>(file.pixels.size()));
        put32(info, 2835);
        put32(info, 2835);
        put32(info, file.colorsUsed);
        put32(info, 0);
        for (std::uint32_t mask : file.masks)
            put32(info, mask);
        if (file.headerSize > 40) info.resize(file.headerSize, '\0');
    }
    for (std::uint32_t colour : file.palette) {
        info += char(colour & 0xFF);
        info += char((colour >> 8) & 0xFF);
        info += char((colour >> 16) & 0xFF);
        if (file.headerSize != 12) info += '\0';
    }
    const std::uint32_t offset = file.pixelOffset.value_or(static_cast<std::uint32_t>(14 + info.size()));
    std::string out = "BM";
    put32(out, static_cast<std::uint32_t>(14 + info.size() + file.pixels.size()));
    put32(out, 0);
    put32(out, offset);
    out += info;
    if (offset > out.size()) out.resize(offset, '\0');
    return out + file.pixels;
}

// Pixel rows given top row first, packed at `bits` per pixel (1, 4 and 8 most significant bits
// first; 16 and 32 little-endian; 24 as blue, green, red of 0xRRGGBB), each row padded to four
// bytes, stored bottom-up unless topDown.
inline std::string packRows(std::initializer_list<std::vector<std::uint32_t>> rows, int bits,
                            bool topDown = false) {
    std::vector<std::string> packed;
    for (const auto& row : rows) {
        std::string bytes;
        if (bits < 8) {
            bytes.assign((row.size() * bits + 7) / 8, '\0');
            for (std::size_t x = 0; x < row.size(); ++x) {
                const std::size_t bit = x * bits;
                bytes[bit / 8] = char(bytes[bit / 8] | (row[x] << (8 - bits - bit % 8)));
            }
        } else {
            for (std::uint32_t value : row)
                for (int byte = 0; byte < bits / 8; ++byte)
                    bytes += char((value >> (8 * byte)) & 0xFF);
        }
        bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
        packed.push_back(bytes);
    }
    std::string out;
    if (topDown)
        for (const auto& row : packed)
            out += row;
    else
        for (auto it = packed.rbegin(); it != packed.rend(); ++it)
            out += *it;
    return out;
}

} // namespace tolmarin::testing
