#include "graphics/PictureHeader.h"

#include "graphics/BmpDecoder.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace tolmarin {

namespace {

[[noreturn]] void damaged() { throw Error(kDamagedPicture); }

// Reads past the first read of the file in pieces of this size.
constexpr std::size_t kLaterReadBytes = 4096;

// The file seen through one buffer that only moves forward: the first read fills it from the file's
// start, and a range past it is reached by skipping to it and reading from there.
class ForwardBytes {
public:
    explicit ForwardBytes(FileReader& file) : file_(file), size_(file.size()) {
        bytes_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size_, kPictureHeadBytes)));
        bytes_.resize(bytes_.empty() ? 0 : file_.read(bytes_.data(), bytes_.size()));
        position_ = bytes_.size();
    }

    std::uint64_t size() const { return size_; }
    const std::string& head() const { return bytes_; }
    // Where the bytes held begin: no range before it is in reach any more.
    std::uint64_t start() const { return start_; }

    // `count` bytes from `offset`; nothing when the file ends first. A range before the buffer is
    // out of reach, and counts as a file that does not hold together.
    std::optional<std::string_view> at(std::uint64_t offset, std::size_t count) {
        if (offset > size_ || count > size_ - offset) return std::nullopt;
        if (offset < start_) damaged();
        const std::uint64_t end = start_ + bytes_.size();
        if (offset + count <= end) return view(offset, count);
        if (offset < end) {
            // Keep what is held from the offset on, and read the rest of the range after it.
            bytes_.erase(0, static_cast<std::size_t>(offset - start_));
            start_ = offset;
        } else {
            file_.skip(offset - position_);
            bytes_.clear();
            start_ = position_ = offset;
        }
        const std::size_t held = bytes_.size();
        const std::size_t wanted = std::max(count - held, kLaterReadBytes);
        const std::size_t more = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, size_ - position_));
        bytes_.resize(held + more);
        const std::size_t read = file_.read(bytes_.data() + held, more);
        bytes_.resize(held + read);
        position_ += read;
        if (bytes_.size() < count) return std::nullopt; // the file shrank since it was opened
        return view(offset, count);
    }

    std::uint32_t u8(std::uint64_t offset) { return byteAt(need(offset, 1), 0); }
    std::uint32_t le16(std::uint64_t offset) {
        const std::string_view b = need(offset, 2);
        return byteAt(b, 0) | byteAt(b, 1) << 8;
    }
    std::uint32_t be16(std::uint64_t offset) {
        const std::string_view b = need(offset, 2);
        return byteAt(b, 0) << 8 | byteAt(b, 1);
    }
    std::uint32_t le32(std::uint64_t offset) { return le16(offset) | le16(offset + 2) << 16; }
    std::uint32_t be32(std::uint64_t offset) { return be16(offset) << 16 | be16(offset + 2); }

    // A header cut short is damaged.
    std::string_view need(std::uint64_t offset, std::size_t count) {
        const std::optional<std::string_view> bytes = at(offset, count);
        if (!bytes) damaged();
        return *bytes;
    }

private:
    static std::uint32_t byteAt(std::string_view bytes, std::size_t i) {
        return static_cast<unsigned char>(bytes[i]);
    }
    std::string_view view(std::uint64_t offset, std::size_t count) const {
        return std::string_view(bytes_).substr(static_cast<std::size_t>(offset - start_), count);
    }

    FileReader& file_;
    std::uint64_t size_;
    std::string bytes_;       // the file's bytes from start_ on
    std::uint64_t start_ = 0; // where bytes_ begins in the file
    std::uint64_t position_;  // where the file's next read begins
};

bool startsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

Extent checked(std::uint64_t width, std::uint64_t height, std::uint64_t maxPixels) {
    if (width == 0 || height == 0) damaged();
    if (!withinPictureLimits(width, height, maxPixels)) throw Error(kPictureTooLarge);
    return {static_cast<int>(width), static_cast<int>(height)};
}

// The frame header is a marker segment before the first scan; every segment before it is stepped
// over by its length.
Extent jpegExtent(ForwardBytes& in, std::uint64_t maxPixels) {
    std::uint64_t at = 2;
    for (;;) {
        if (in.u8(at) != 0xFF) damaged();
        std::uint32_t marker = in.u8(at + 1);
        while (marker == 0xFF) // fill bytes before a marker
            marker = in.u8(++at + 1);
        at += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue; // markers without a segment
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) damaged();  // no frame before the scan
        const std::uint32_t length = in.be16(at);
        if (length < 2) damaged();
        // SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (length < 8) damaged();
            // A height of 0 is given later by a DNL segment, which no decoder we use reads.
            return checked(in.be16(at + 5), in.be16(at + 3), maxPixels);
        }
        at += length;
    }
}

Extent pngExtent(ForwardBytes& in, std::uint64_t maxPixels) {
    // The first chunk is IHDR, 13 bytes long.
    if (in.be32(8) != 13 || in.need(12, 4) != "IHDR") damaged();
    const std::uint32_t width = in.be32(16), height = in.be32(20);
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) damaged();
    return checked(width, height, maxPixels);
}

// The logical screen, and the first image, which may be larger than the screen; both are checked.
Extent gifExtent(ForwardBytes& in, std::uint64_t maxPixels) {
    const std::uint32_t screenWidth = in.le16(6), screenHeight = in.le16(8), flags = in.u8(10);
    std::uint64_t at = 13;
    if (flags & 0x80) at += 3u << ((flags & 7) + 1); // global colour table
    for (;;) {
        const std::uint32_t block = in.u8(at);
        if (block == 0x2C) break;     // image descriptor
        if (block != 0x21) damaged(); // the trailer, or anything else, before any image
        at += 2;                      // extension introducer and label, then sub-blocks up to an empty one
        for (std::uint32_t size = in.u8(at); size != 0; size = in.u8(at))
            at += 1 + size;
        ++at;
    }
    const std::uint32_t width = in.le16(at + 5), height = in.le16(at + 7);
    const Extent image = checked(width, height, maxPixels);
    if (screenWidth == 0 || screenHeight == 0) return image;
    return checked(screenWidth, screenHeight, maxPixels);
}

Extent tiffExtent(ForwardBytes& in, std::uint64_t maxPixels, bool bigEndian) {
    const auto u16 = [&](std::uint64_t offset) { return bigEndian ? in.be16(offset) : in.le16(offset); };
    const auto u32 = [&](std::uint64_t offset) { return bigEndian ? in.be32(offset) : in.le32(offset); };
    const std::uint64_t directory = u32(4);
    if (directory < 8) damaged();
    const std::uint32_t entries = u16(directory);
    std::uint64_t width = 0, height = 0;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = directory + 2 + 12 * std::uint64_t{i};
        const std::uint32_t tag = u16(entry), type = u16(entry + 2);
        if (tag != 256 && tag != 257) continue; // ImageWidth, ImageLength
        if (u32(entry + 4) != 1) damaged();
        const std::uint64_t value = type == 3 ? u16(entry + 8) : type == 4 ? u32(entry + 8) : 0;
        if (value == 0) damaged();
        (tag == 256 ? width : height) = value;
    }
    return checked(width, height, maxPixels);
}

std::optional<PictureHeader> readHeader(ForwardBytes& in, std::uint64_t maxPixels) {
    const std::string_view head = in.head();
    if (startsWith(head, "BM"))
        return PictureHeader{PictureFormat::Bmp, checkBmpHeader(head, in.size(), maxPixels)};
    if (startsWith(head, "\xFF\xD8\xFF"))
        return PictureHeader{PictureFormat::Jpeg, jpegExtent(in, maxPixels)};
    if (startsWith(head, "\x89PNG\r\n\x1A\n"))
        return PictureHeader{PictureFormat::Png, pngExtent(in, maxPixels)};
    if (startsWith(head, "GIF87a") || startsWith(head, "GIF89a"))
        return PictureHeader{PictureFormat::Gif, gifExtent(in, maxPixels)};
    if (startsWith(head, std::string_view("II*\0", 4)) || startsWith(head, std::string_view("MM\0*", 4)))
        return PictureHeader{PictureFormat::Tiff, tiffExtent(in, maxPixels, head[0] == 'M')};
    return std::nullopt;
}

// Some writers leave a little padding after a JPEG's or a PNG's last marker; a file cut short has
// compressed data there, in which neither end mark occurs.
constexpr std::size_t kEndSearchBytes = 256;

// The file's last bytes, up to `count`, from no earlier than the header's last part: what lies before
// it cannot end the picture.
std::optional<std::string_view> tailOf(ForwardBytes& in, std::size_t count) {
    const std::uint64_t from = std::max(in.size() - std::min<std::uint64_t>(in.size(), count), in.start());
    return in.at(from, static_cast<std::size_t>(in.size() - from));
}

bool endsWithin(ForwardBytes& in, std::string_view mark) {
    const std::optional<std::string_view> tail = tailOf(in, kEndSearchBytes);
    return tail && tail->find(mark) != std::string_view::npos;
}

} // namespace

std::optional<PictureHeader> readPictureHeader(FileReader& file, std::uint64_t maxPixels) {
    ForwardBytes in(file);
    return readHeader(in, maxPixels);
}

PictureHeader checkWholePicture(FileReader& file, std::uint64_t maxPixels) {
    ForwardBytes in(file);
    const std::optional<PictureHeader> header = readHeader(in, maxPixels);
    if (!header) damaged();
    bool whole = true;
    switch (header->format) {
    case PictureFormat::Bmp:
    case PictureFormat::Tiff: break; // the header's own checks reach the pixels or the directory
    case PictureFormat::Jpeg: {
        // A phone's "motion photo" carries its video after the picture's end: its metadata at the head
        // says so (and its maker's trailer may end the file), and the picture is whole before the video.
        const std::string_view head = in.head();
        const bool carriesVideo = head.find("MotionPhoto") != std::string_view::npos ||
                                  head.find("MicroVideo") != std::string_view::npos;
        const std::optional<std::string_view> tail = tailOf(in, kEndSearchBytes);
        whole = carriesVideo ||
                (tail && (tail->ends_with("SEFT") || tail->find("\xFF\xD9") != std::string_view::npos));
        break;
    }
    case PictureFormat::Png:
        whole = endsWithin(in, std::string_view("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
        break;
    case PictureFormat::Gif: {
        const std::optional<std::string_view> last = tailOf(in, 1);
        whole = last && !last->empty() && last->back() == ';';
        break;
    }
    }
    if (!whole) damaged();
    return *header;
}

} // namespace tolmarin
