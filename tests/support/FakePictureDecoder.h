#pragma once
// The system's imaging component held in memory: pictures by path, each with the reduced extents its
// decoder would offer (a JPEG's 1/2, 1/4, 1/8), and a record of the extents read.
#include "graphics/PictureSource.h"
#include "platform/Error.h"
#include "stretch/StretchFilter.h"

#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace tolmarin::testing {

class FakePictureDecoder : public PictureDecoder {
public:
    struct Entry {
        Bitmap picture; // 24-bit
        std::vector<Extent> reduced;
    };
    std::map<std::string, Entry> pictures;
    bool isPresent = true;
    std::vector<Extent> readAt; // the extents of each read of rows
    std::vector<std::string> opened;
    bool outOfMemory = false; // each open runs out of memory, as a 32-bit program's decoder may

    std::vector<std::string> extensions; // what the system's decoders list
    const std::vector<std::string>& decoderExtensions() override { return extensions; }

    bool present() override { return isPresent; }
    std::unique_ptr<PictureSource> open(const std::string& path, std::uint64_t) override {
        opened.push_back(path);
        if (outOfMemory) throw std::bad_alloc();
        const auto it = pictures.find(path);
        if (!isPresent || it == pictures.end()) throw Error("cannot decode " + path);
        return std::make_unique<Source>(*this, it->second);
    }

    // A decoder's scaled pixels: the picture reduced to that extent by our filter.
    static Bitmap reduced(Bitmap picture, Extent extent) {
        StretchGraphic(&picture, extent.width, extent.height);
        return picture;
    }

private:
    class Source : public PictureSource {
    public:
        Source(FakePictureDecoder& decoder, const Entry& entry)
            : decoder_(decoder), entry_(entry), pixels_(entry.picture) {}
        int width() const override { return pixels_.width(); }
        int height() const override { return pixels_.height(); }
        std::vector<Extent> reducedExtents() override { return entry_.reduced; }
        void decodeAt(Extent extent) override { pixels_ = reduced(entry_.picture, extent); }
        void readRows(int group, const RowSink& sink) override {
            decoder_.readAt.push_back({width(), height()});
            for (int y = 0; y < height(); y += group) {
                const int count = std::min(group, height() - y);
                std::vector<const std::uint8_t*> rows;
                for (int i = 0; i < count; ++i)
                    rows.push_back(pixels_.scanLine(y + i));
                sink({.y = y, .count = count, .rows = rows.data()});
            }
        }

    private:
        FakePictureDecoder& decoder_;
        const Entry& entry_;
        Bitmap pixels_;
    };
};

} // namespace tolmarin::testing
