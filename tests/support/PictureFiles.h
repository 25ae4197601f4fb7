#pragma once
// The smallest files of each encoded format whose headers hold together: what a header check reads,
// with a few bytes standing for the compressed pixels, which no test here decodes.
#include <cstdint>
#include <string>

namespace tolmarin::testing {

inline std::string bigEndian16(std::uint32_t value) {
    return {static_cast<char>(value >> 8), static_cast<char>(value)};
}
inline std::string bigEndian32(std::uint32_t value) { return bigEndian16(value >> 16) + bigEndian16(value); }
inline std::string littleEndian16(std::uint32_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8)};
}
inline std::string littleEndian32(std::uint32_t value) {
    return littleEndian16(value) + littleEndian16(value >> 16);
}

// A baseline JPEG: JFIF segment, `metadata` bytes of APP1 segments (as a camera's Exif block), the
// frame header, a scan of `scan` bytes and, when whole, the end of image.
inline std::string jpegFile(std::uint32_t width, std::uint32_t height, std::size_t metadata = 0,
                            bool whole = true, std::size_t scan = 300) {
    std::string file =
        std::string("\xFF\xD8\xFF\xE0") + bigEndian16(16) + std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14);
    while (metadata > 0) {
        const std::size_t part = metadata < 60000 ? metadata : 60000;
        file += std::string("\xFF\xE1") + bigEndian16(static_cast<std::uint32_t>(part + 2)) +
                std::string(part, 'x');
        metadata -= part;
    }
    file += std::string("\xFF\xC0") + bigEndian16(17) + "\x08" + bigEndian16(height) + bigEndian16(width) +
            std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    file += std::string("\xFF\xDA") + bigEndian16(12) +
            std::string("\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 10);
    file += std::string(scan, '\x55');
    if (whole) file += "\xFF\xD9";
    return file;
}

// A PNG: IHDR, one IDAT chunk of `data` bytes and, when whole, IEND.
inline std::string pngFile(std::uint32_t width, std::uint32_t height, std::size_t data = 40,
                           bool whole = true) {
    std::string file = std::string("\x89PNG\r\n\x1A\n") + bigEndian32(13) + "IHDR" + bigEndian32(width) +
                       bigEndian32(height) + std::string("\x08\x02\x00\x00\x00", 5) + "crc!";
    file += bigEndian32(static_cast<std::uint32_t>(data)) + "IDAT" + std::string(data, '\x55') + "crc!";
    if (whole) file += bigEndian32(0) + "IEND" + "\xAE\x42\x60\x82";
    return file;
}

// A GIF89a: logical screen with a two-colour table, a comment, one image and, when whole, the trailer.
inline std::string gifFile(std::uint32_t screenWidth, std::uint32_t screenHeight, std::uint32_t imageWidth,
                           std::uint32_t imageHeight, bool whole = true) {
    std::string file = std::string("GIF89a") + littleEndian16(screenWidth) + littleEndian16(screenHeight) +
                       std::string("\x80\x00\x00", 3) + std::string("\0\0\0\xFF\xFF\xFF", 6);
    file += std::string("\x21\xFE\x05hello\x00", 9);
    file += std::string("\x2C") + littleEndian32(0) + littleEndian16(imageWidth) +
            littleEndian16(imageHeight) + '\0';
    file += std::string("\x02\x02\x4C\x01\x00", 5);
    if (whole) file += ';';
    return file;
}
inline std::string gifFile(std::uint32_t width, std::uint32_t height) {
    return gifFile(width, height, width, height);
}

// A TIFF whose first directory follows `gap` bytes of strip data after the header.
inline std::string tiffFile(std::uint32_t width, std::uint32_t height, bool bigEndian = false,
                            std::size_t gap = 16) {
    const auto u16 = [&](std::uint32_t v) { return bigEndian ? bigEndian16(v) : littleEndian16(v); };
    const auto u32 = [&](std::uint32_t v) { return bigEndian ? bigEndian32(v) : littleEndian32(v); };
    std::string file = bigEndian ? std::string("MM\0*", 4) : std::string("II*\0", 4);
    file += u32(static_cast<std::uint32_t>(8 + gap)) + std::string(gap, '\x55');
    file += u16(3);
    // ImageWidth, SHORT where it fits, else LONG
    file += width <= 0xFFFF ? u16(256) + u16(3) + u32(1) + u16(width) + u16(0)
                            : u16(256) + u16(4) + u32(1) + u32(width);
    file += u16(257) + u16(4) + u32(1) + u32(height);     // ImageLength, LONG
    file += u16(259) + u16(3) + u32(1) + u16(1) + u16(0); // Compression: none
    file += u32(0);
    return file;
}

} // namespace tolmarin::testing
