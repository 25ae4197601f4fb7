#include "graphics/ExifOrientation.h"

#include <optional>

namespace tolmarin {

namespace {

// A TIFF structure (the body of an EXIF block) read in its own byte order, every read checked.
class TiffView {
public:
    explicit TiffView(std::string_view bytes) : bytes_(bytes) {}
    bool readOrder() {
        if (bytes_.size() < 8) return false;
        if (bytes_.substr(0, 4) == std::string_view("II*\0", 4))
            little_ = true;
        else if (bytes_.substr(0, 4) == std::string_view("MM\0*", 4))
            little_ = false;
        else
            return false;
        return true;
    }
    std::optional<std::uint32_t> u16(std::size_t at) const {
        if (at > bytes_.size() || bytes_.size() - at < 2) return std::nullopt;
        const auto b0 = byte(at), b1 = byte(at + 1);
        return little_ ? b0 | b1 << 8 : b0 << 8 | b1;
    }
    std::optional<std::uint32_t> u32(std::size_t at) const {
        const auto low = u16(little_ ? at : at + 2), high = u16(little_ ? at + 2 : at);
        if (!low || !high) return std::nullopt;
        return *low | *high << 16;
    }

private:
    std::uint32_t byte(std::size_t at) const { return static_cast<unsigned char>(bytes_[at]); }
    std::string_view bytes_;
    bool little_ = true;
};

// The orientation tag (274) of the first image directory of an EXIF block's TIFF body.
int orientationInTiff(std::string_view tiff) {
    TiffView view(tiff);
    if (!view.readOrder()) return 1;
    const auto directory = view.u32(4);
    if (!directory) return 1;
    const auto entries = view.u16(*directory);
    if (!entries) return 1;
    for (std::uint32_t i = 0; i < *entries; ++i) {
        const std::size_t entry = *directory + 2 + std::size_t{12} * i;
        const auto tag = view.u16(entry), type = view.u16(entry + 2), count = view.u32(entry + 4);
        if (!tag || !type || !count) return 1;
        if (*tag != 274) continue;
        // A SHORT held in the entry itself; anything else is no orientation we trust.
        if (*type != 3 || *count != 1) return 1;
        const auto value = view.u16(entry + 8);
        return value && *value >= 1 && *value <= 8 ? static_cast<int>(*value) : 1;
    }
    return 1;
}

} // namespace

int exifOrientation(std::string_view head) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(head[at]); };
    if (head.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return 1; // no JPEG
    std::size_t at = 2;
    // The blocks before the picture data, each a marker and a big-endian length that counts itself.
    while (at + 4 <= head.size()) {
        if (byte(at) != 0xFF) return 1;
        const unsigned marker = byte(at + 1);
        if (marker == 0xFF) { // padding before a marker
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return 1; // the picture data begins: no EXIF block came
        const std::size_t length = std::size_t{byte(at + 2)} << 8 | byte(at + 3);
        if (length < 2) return 1;
        const std::size_t body = at + 4, bodyLength = length - 2;
        if (marker == 0xE1 && bodyLength >= 6 && body + 6 <= head.size() &&
            head.substr(body, 6) == std::string_view("Exif\0\0", 6)) {
            const std::size_t available = std::min(bodyLength, head.size() - body);
            return orientationInTiff(head.substr(body + 6, available - 6));
        }
        at = body + bodyLength;
    }
    return 1;
}

Extent turnedExtent(Extent stored, int orientation) {
    return orientation >= 5 && orientation <= 8 ? Extent{stored.height, stored.width} : stored;
}

PixelPlace turnedPlace(Extent stored, int orientation, int x, int y) {
    const int w = stored.width, h = stored.height;
    switch (orientation) {
    case 2: return {w - 1 - x, y};         // mirrored left to right
    case 3: return {w - 1 - x, h - 1 - y}; // upside down
    case 4: return {x, h - 1 - y};         // mirrored top to bottom
    case 5: return {y, x};                 // mirrored along the falling diagonal
    case 6: return {h - 1 - y, x};         // stored a quarter turn anticlockwise: turned clockwise
    case 7: return {h - 1 - y, w - 1 - x}; // mirrored along the rising diagonal
    case 8: return {y, w - 1 - x};         // stored a quarter turn clockwise: turned anticlockwise
    default: return {x, y};
    }
}

} // namespace tolmarin
