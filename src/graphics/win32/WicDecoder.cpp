#include "graphics/win32/WicDecoder.h"

#include "graphics/PictureHeader.h"
#include "graphics/RowConverter.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/win32/SystemError.h"
#include "platform/win32/SystemLibraries.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace tolmarin::win32 {

namespace {

// The decoder's own scaling (IWICBitmapSourceTransform), which mingw-w64's wincodec.h does not declare.
// The methods in the order of the interface's table.
struct BitmapSourceTransform : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT width, UINT height,
                                                 WICPixelFormatGUID* format,
                                                 WICBitmapTransformOptions transform, UINT stride,
                                                 UINT bufferSize, BYTE* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClosestSize(UINT* width, UINT* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(WICPixelFormatGUID* format) = 0;
    virtual HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions transform,
                                                           BOOL* supported) = 0;
};
constexpr GUID kIidBitmapSourceTransform = {
    0x3B16811B, 0x6A43, 0x4EC9, {0xB7, 0x13, 0x3D, 0x5A, 0x0C, 0x13, 0xB9, 0x40}};

// A band of rows is copied at most this large, however wide the picture.
constexpr std::size_t kBandBytes = 4u << 20;

std::string cannotDecode(const std::string& path) {
    return formatMessage(
        "画像ファイル %s を表示できません。ファイルが壊れているか、このシステムでは読めない形式です", path);
}

// A failed step of the component says why, in the system's words. One that ran out of memory is no
// fault of the file: the picture is too large for what this system has left.
void check(HRESULT result, const std::string& path) {
    if (SUCCEEDED(result)) return;
    if (result == E_OUTOFMEMORY || result == HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY))
        throw Error(kPictureTooLargeForSystem);
    win32::throwResult(cannotDecode(path), result);
}

std::size_t strideOf(int width) { return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t(3); }

class WicSource final : public PictureSource {
public:
    WicSource(ComObject<IWICImagingFactory> factory, ComObject<IWICBitmapFrameDecode> frame, Extent extent,
              std::string path)
        : factory_(std::move(factory)), frame_(std::move(frame)), own_(extent), extent_(extent),
          path_(std::move(path)) {}

    int width() const override { return extent_.width; }
    int height() const override { return extent_.height; }

    std::vector<Extent> reducedExtents() override {
        std::vector<Extent> extents;
        transform_ = frame_.query<BitmapSourceTransform>(kIidBitmapSourceTransform);
        if (!transform_) return extents;
        // Only a decoder that gives our rows' layout itself is asked to scale.
        WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
        if (FAILED(transform_->GetClosestPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR)
            return extents;
        for (const int divisor : {2, 4, 8}) {
            UINT width = static_cast<UINT>((own_.width + divisor - 1) / divisor);
            UINT height = static_cast<UINT>((own_.height + divisor - 1) / divisor);
            if (FAILED(transform_->GetClosestSize(&width, &height))) continue;
            const Extent extent{static_cast<int>(width), static_cast<int>(height)};
            if (extent.width < 1 || extent.height < 1 || extent.width >= own_.width ||
                extent.height >= own_.height)
                continue;
            if (std::find(extents.begin(), extents.end(), extent) == extents.end()) extents.push_back(extent);
        }
        return extents;
    }

    void decodeAt(Extent extent) override {
        if (transform_) extent_ = extent;
    }

    void readRows(int group, const RowSink& sink) override {
        if (extent_ == own_)
            readBands(group, sink);
        else
            readScaled(group, sink);
    }

private:
    // The picture at its own size, a band of rows at a time. Rows of 24-bit blue, green, red are read as
    // they are; every other layout (palettes, grey, alpha, 16 bits a channel) is converted by the component
    // to 32-bit blue, green, red, alpha, the one target every decoder's converter offers (Wine's too),
    // and then by our row converter to blue, green, red, as every other row the program reads.
    void readBands(int group, const RowSink& sink) {
        WICPixelFormatGUID own{};
        check(frame_->GetPixelFormat(&own), path_);
        const bool packed = own == GUID_WICPixelFormat24bppBGR;
        ComObject<IWICFormatConverter> converter;
        ComObject<IWICBitmapSource> source = frame_.query<IWICBitmapSource>(IID_IWICBitmapSource);
        if (!source) throw Error(cannotDecode(path_));
        if (!packed) {
            check(factory_->CreateFormatConverter(converter.put()), path_);
            check(converter->Initialize(frame_.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                        nullptr, 0.0, WICBitmapPaletteTypeCustom),
                  path_);
            source = converter.query<IWICBitmapSource>(IID_IWICBitmapSource);
            if (!source) throw Error(cannotDecode(path_));
        }
        const std::size_t stride =
            packed ? strideOf(extent_.width) : static_cast<std::size_t>(extent_.width) * 4;
        const int band = static_cast<int>(
            std::clamp<std::size_t>(kBandBytes / stride, 1, static_cast<std::size_t>(std::max(group, 1))));
        std::vector<std::uint8_t> buffer(stride * static_cast<std::size_t>(band));
        // Rows of 32 bits become rows of 24 in a buffer of their own.
        const graphics::RowConverter toRgb({.bits = 32, .masks = kBgrx32Masks, .palette = {}}, extent_.width);
        const std::size_t rgbStride = strideOf(extent_.width);
        std::vector<std::uint8_t> rgb(packed ? 0 : rgbStride * static_cast<std::size_t>(band));
        std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(band));
        for (int y = 0; y < extent_.height; y += band) {
            const int count = std::min(band, extent_.height - y);
            const WICRect rect{0, y, extent_.width, count};
            check(source->CopyPixels(&rect, static_cast<UINT>(stride),
                                     static_cast<UINT>(stride * static_cast<std::size_t>(count)),
                                     buffer.data()),
                  path_);
            for (int i = 0; i < count; ++i) {
                const std::uint8_t* row = buffer.data() + stride * static_cast<std::size_t>(i);
                if (!packed) {
                    std::uint8_t* target = rgb.data() + rgbStride * static_cast<std::size_t>(i);
                    toRgb(row, target);
                    row = target;
                }
                rows[static_cast<std::size_t>(i)] = row;
            }
            sink({.y = y, .count = count, .rows = rows.data()});
        }
    }

    // The picture scaled by its decoder: small enough to be copied whole, then handed on in groups.
    void readScaled(int group, const RowSink& sink) {
        const std::size_t stride = strideOf(extent_.width);
        std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(extent_.height));
        WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
        check(transform_->CopyPixels(nullptr, static_cast<UINT>(extent_.width),
                                     static_cast<UINT>(extent_.height), &format, WICBitmapTransformRotate0,
                                     static_cast<UINT>(stride), static_cast<UINT>(pixels.size()),
                                     pixels.data()),
              path_);
        if (format != GUID_WICPixelFormat24bppBGR) throw Error(cannotDecode(path_));
        const int band = std::max(group, 1);
        std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(band));
        for (int y = 0; y < extent_.height; y += band) {
            const int count = std::min(band, extent_.height - y);
            for (int i = 0; i < count; ++i)
                rows[static_cast<std::size_t>(i)] = pixels.data() + stride * static_cast<std::size_t>(y + i);
            sink({.y = y, .count = count, .rows = rows.data()});
        }
    }

    ComObject<IWICImagingFactory> factory_;
    ComObject<IWICBitmapFrameDecode> frame_;
    ComObject<BitmapSourceTransform> transform_;
    Extent own_, extent_;
    std::string path_;
};

} // namespace

struct WicDecoder::Factory {
    ComObject<IWICImagingFactory> factory;
};

WicDecoder::WicDecoder() = default;
WicDecoder::~WicDecoder() = default;

bool WicDecoder::present() {
    if (factory_) return true;
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    const std::wstring library = std::wstring(folder, length) + L"\\windowscodecs.dll";
    const DWORD attributes = GetFileAttributesW(library.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void WicDecoder::makeFactory() {
    // Each thread that uses the component is in an apartment of its own.
    enterComApartment();
    if (!factory_) {
        // COM's library is loaded here, at the first picture, like the component it creates.
        static const auto coCreateInstance =
            systemFunction<decltype(CoCreateInstance)>(L"ole32.dll", "CoCreateInstance");
        ComObject<IWICImagingFactory> factory;
        if (FAILED(coCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory, factory.putVoid())) ||
            !factory)
            throw Error(kNoImagingComponent);
        factory_ = std::make_unique<Factory>();
        factory_->factory = std::move(factory);
    }
}

const std::vector<std::string>& WicDecoder::decoderExtensions() {
    if (extensions_) return *extensions_;
    extensions_.emplace();
    if (!present()) return *extensions_;
    try {
        makeFactory();
    } catch (const Error&) {
        return *extensions_;
    }
    ComObject<IEnumUnknown> decoders;
    if (FAILED(factory_->factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault,
                                                            decoders.put())) ||
        !decoders)
        return *extensions_;
    for (;;) {
        ComObject<IUnknown> decoder;
        ULONG got = 0;
        if (decoders->Next(1, decoder.put(), &got) != S_OK || got != 1) break;
        const ComObject<IWICBitmapCodecInfo> info =
            decoder.query<IWICBitmapCodecInfo>(IID_IWICBitmapCodecInfo);
        UINT length = 0;
        if (!info || FAILED(info->GetFileExtensions(0, nullptr, &length)) || length == 0) continue;
        std::wstring listed(length, L'\0');
        if (FAILED(info->GetFileExtensions(length, listed.data(), &length))) continue;
        listed.resize(std::wcslen(listed.c_str()));
        // ".jpeg,.jpe,.jpg" (Wine's ";" between them): each by its name alone, in lower case.
        for (std::size_t from = 0; from <= listed.size();) {
            std::size_t comma = listed.find_first_of(L",;", from);
            if (comma == std::wstring::npos) comma = listed.size();
            std::wstring one = listed.substr(from, comma - from);
            std::erase(one, L' ');
            if (one.starts_with(L'.')) one.erase(0, 1);
            std::ranges::transform(one, one.begin(),
                                   [](wchar_t c) { return c >= L'A' && c <= L'Z' ? wchar_t(c + 32) : c; });
            const std::string name = narrow(one);
            if (!name.empty() && std::ranges::find(*extensions_, name) == extensions_->end())
                extensions_->push_back(name);
            from = comma + 1;
        }
    }
    return *extensions_;
}

std::unique_ptr<PictureSource> WicDecoder::open(const std::string& path, std::uint64_t maxPixels) {
    makeFactory();
    const ComObject<IWICImagingFactory>& factory = factory_->factory;

    // The file is opened by the path rule of every file the program reads.
    ComObject<IWICBitmapDecoder> decoder;
    check(factory->CreateDecoderFromFilename(systemPath(path).c_str(), nullptr, GENERIC_READ,
                                             WICDecodeMetadataCacheOnDemand, decoder.put()),
          path);
    ComObject<IWICBitmapFrameDecode> frame;
    check(decoder->GetFrame(0, frame.put()), path);
    UINT width = 0, height = 0;
    check(frame->GetSize(&width, &height), path);
    if (width == 0 || height == 0) throw Error(cannotDecode(path));
    // The header was checked before; a frame of other extents than it declared is checked as well.
    if (!withinPictureLimits(width, height, maxPixels)) throw Error(kPictureTooLarge);
    return std::make_unique<WicSource>(factory, std::move(frame),
                                       Extent{static_cast<int>(width), static_cast<int>(height)}, path);
}

} // namespace tolmarin::win32
