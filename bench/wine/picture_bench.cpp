// One timed step of the picture benchmark, as a whole process under Wine:
//   picture_bench preview FILE   the program's preview path: the system's imaging component opens the
//                                picture, the decoder scales it where it can, our filter fits it to the
//                                desktop box (208 x 156)
//   picture_bench decode FILE    the system decoder's own full decode of the same file to 24-bit pixels
// Prints the extents produced, so that a run can be checked.
#include "graphics/win32/WicDecoder.h"
#include "pictures/Preview.h"

#include <windows.h>

#include <objbase.h>
#include <wincodec.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int fullDecode(const wchar_t* path) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    UINT width = 0, height = 0;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) ||
        FAILED(factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                  &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetSize(&width, &height)) ||
        FAILED(factory->CreateFormatConverter(&converter)))
        return 1;
    // Pixels a program can draw: 24-bit where the decoder gives them so, else 32-bit with alpha.
    WICPixelFormatGUID own{};
    frame->GetPixelFormat(&own);
    IWICBitmapSource* source = frame;
    UINT stride = (width * 3 + 3) & ~3u;
    if (own != GUID_WICPixelFormat24bppBGR) {
        if (FAILED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                         nullptr, 0.0, WICBitmapPaletteTypeCustom)))
            return 1;
        source = converter;
        stride = width * 4;
    }
    std::vector<BYTE> pixels(std::size_t(stride) * height);
    if (FAILED(source->CopyPixels(nullptr, stride, UINT(pixels.size()), pixels.data()))) return 1;
    std::printf("%ux%u\n", width, height);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string mode = argv[1];
    if (mode == "decode") {
        const int length = MultiByteToWideChar(CP_ACP, 0, argv[2], -1, nullptr, 0);
        std::wstring path(std::size_t(length), L'\0');
        MultiByteToWideChar(CP_ACP, 0, argv[2], -1, path.data(), length);
        return fullDecode(path.c_str());
    }
    if (mode != "preview") return 2;
    tolmarin::win32::WicDecoder decoder;
    const auto source = decoder.open(argv[2], tolmarin::kMaxBitmapPixels);
    const tolmarin::Bitmap preview = tolmarin::loadFitted(
        *source, [](int width, int height) { return tolmarin::fitPreview(width, height, 208, 156); });
    std::printf("%dx%d\n", preview.width(), preview.height());
    return 0;
}
