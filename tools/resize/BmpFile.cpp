/*
 * Reads and writes bitmap files for the resize tool. After the name is checked to be a bitmap, a
 * private reader over POSIX file descriptors feeds either BmpReader for a whole decode or
 * loadFitted for the preview's shrinking load. readBmpResized falls back to StretchGraphic when
 * loadFitted did not reduce. writeBmp encodes a 24-bit image and writes it through a stream.
 */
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
#include "graphics/BmpEncoder.h"
#include "graphics/Picture.h"
#include "pictures/Preview.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "stretch/StretchFilter.h"

namespace tolmarin::resize {

namespace {

// A file read with the system's own calls, a piece at a time.
class PosixFileReader final : public FileReader {
public:
    // The file is opened in the initializer, so fd_ is set before the body checks it. Anything but
    // a regular file, such as a folder, is refused, and the descriptor is closed before the throw
    // because the destructor never runs for an object that was never fully built.
    explicit PosixFileReader(const std::string& path) : path_(path), fd_(::open(path.c_str(), O_RDONLY)) {
        struct stat info {};
        if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
            if (fd_ >= 0) ::close(fd_);
            throw Error("Cannot open " + path);
        }
        // The size is taken once, when the file is opened.
        size_ = static_cast<std::uint64_t>(info.st_size);
    }
    ~PosixFileReader() override { ::close(fd_); }
    PosixFileReader(const PosixFileReader&) = delete;
    PosixFileReader& operator=(const PosixFileReader&) = delete;

    std::uint64_t size() const override { return size_; }
    // Loops because read may return fewer bytes than asked for; a short count comes back only at
    // end of file, e.g. asking for 4096 bytes with 100 left returns 100.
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

// The kind is judged before any file is opened, so a wrong kind throws without touching the file.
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
    // The callback gets the picture's size and decides: it is a reduction only when both targets
    // are at least 1 and neither exceeds the original, e.g. 640x480 to 320x240 reduces, while
    // 320x600 does not.
    Bitmap bitmap = loadFitted(file, [&](int oldWidth, int oldHeight) {
        reduced = width >= 1 && height >= 1 && width <= oldWidth && height <= oldHeight;
        return PreviewSize{width, height, reduced};
    });
    // Otherwise the bitmap from loadFitted is stretched to the exact size here.
    if (!reduced) StretchGraphic(&bitmap, width, height);
    return bitmap;
}

void writeBmp(const std::string& path, const Bitmap& bitmap) {
    const std::string bytes = encodeBmp24(bitmap);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing makes a failed write show in the stream's state before it is checked.
    if (!file.flush()) throw Error("Cannot write " + path);
}

} // namespace tolmarin::resize
