#include "BmpFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "graphics/BmpDecoder.h"
#include "graphics/Picture.h"
#include "pictures/Preview.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "stretch/StretchFilter.h"

namespace tolmarin::resize {

namespace {

void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A file read with the system's own calls, a piece at a time.
class PosixFileReader final : public FileReader {
public:
    explicit PosixFileReader(const std::string& path) : path_(path), fd_(::open(path.c_str(), O_RDONLY)) {
        struct stat info {};
        if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
            if (fd_ >= 0) ::close(fd_);
            throw Error("Cannot open " + path);
        }
        size_ = static_cast<std::uint64_t>(info.st_size);
    }
    ~PosixFileReader() override { ::close(fd_); }
    PosixFileReader(const PosixFileReader&) = delete;
    PosixFileReader& operator=(const PosixFileReader&) = delete;

    std::uint64_t size() const override { return size_; }
    std::size_t read(void* buffer, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, count - done);
            if (n < 0) throw Error("Cannot read " + path_);
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

private:
    std::string path_;
    int fd_;
    std::uint64_t size_ = 0;
};

void checkBitmapName(const std::string& path) {
    if (pictureKindOf(path) != PictureKind::Bitmap) throw Error(path + ": not a bitmap file");
}

} // namespace

Bitmap readBmp(const std::string& path) {
    checkBitmapName(path);
    PosixFileReader file(path);
    return BmpReader(file).decodeAll();
}

Bitmap readBmpResized(const std::string& path, int width, int height) {
    checkBitmapName(path);
    PosixFileReader file(path);
    bool reduced = false;
    Bitmap bitmap = loadFitted(file, [&](int oldWidth, int oldHeight) {
        reduced = width >= 1 && height >= 1 && width <= oldWidth && height <= oldHeight;
        return PreviewSize{width, height, reduced};
    });
    if (!reduced) StretchGraphic(&bitmap, width, height);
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
