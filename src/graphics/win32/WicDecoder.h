#pragma once
// JPEG, PNG, GIF and TIFF pictures decoded by the Windows Imaging Component.
#include "graphics/PictureSource.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolmarin::win32 {

// The component is loaded at the first picture it decodes, not with the program: Windows XP runs the
// program without it, and a start that shows only bitmaps never needs it.
class WicDecoder final : public PictureDecoder {
public:
    WicDecoder();
    ~WicDecoder() override;
    WicDecoder(const WicDecoder&) = delete;
    WicDecoder& operator=(const WicDecoder&) = delete;

    // The component's library is in the system folder (Vista and later always; XP with it installed).
    bool present() override;
    // The first frame, read as 24-bit rows; a JPEG offers the reduced extents its decoder can decode at.
    std::unique_ptr<PictureSource> open(const std::string& path, std::uint64_t maxPixels) override;
    // Each decoder's extensions (IWICBitmapCodecInfo::GetFileExtensions), the component made for it.
    const std::vector<std::string>& decoderExtensions() override;

private:
    struct Factory;
    void makeFactory();
    std::unique_ptr<Factory> factory_;
    std::optional<std::vector<std::string>> extensions_;
};

} // namespace tolmarin::win32
