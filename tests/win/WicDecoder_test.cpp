// The system's imaging component behind our rules: rows of any layout by our row converter, paths past
// MAX_PATH by our path rule, failures with the system's reason, and extents checked from the header
// before the component is asked.
#include "WinTestSupport.h"

#include "graphics/Picture.h"
#include "graphics/PictureHeader.h"
#include "graphics/win32/WicDecoder.h"
#include "pictures/Preview.h"
#include "platform/Error.h"
#include "platform/win32/SystemLibraries.h"
#include "platform/win32/Win32FileSystem.h"

#include <windows.h>

#include <psapi.h>
#include <wincodec.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace tolmarin::testing {
namespace {

std::string bigEndian32(std::uint32_t value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

std::string chunk(const std::string& type, const std::string& data) {
    return bigEndian32(std::uint32_t(data.size())) + type + data + bigEndian32(crc32(type + data));
}

// A PNG of 8-bit red, green, blue, alpha pixels (0xRRGGBBAA), its rows stored without compression.
std::string rgbaPng(int width, int height, const std::vector<std::uint32_t>& pixels) {
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0'; // no filter
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[std::size_t(y * width + x)];
            raw += {char(p >> 24), char(p >> 16), char(p >> 8), char(p)};
        }
    }
    // A zlib stream of one stored block.
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw)
        a = (a + byte) % 65521, b = (b + a) % 65521;
    const auto n = std::uint16_t(raw.size());
    std::string zlib = {'\x78', '\x01', '\x01', char(n), char(n >> 8), char(~n), char(~n >> 8)};
    zlib += raw + bigEndian32(b << 16 | a);
    return "\x89PNG\r\n\x1A\n" +
           chunk("IHDR", bigEndian32(std::uint32_t(width)) + bigEndian32(std::uint32_t(height)) +
                             std::string("\x08\x06\x00\x00\x00", 5)) +
           chunk("IDAT", zlib) + chunk("IEND", "");
}

const std::vector<std::uint32_t> kPixels = {0xFF000080, 0x00FF00FF, 0x0000FF00,
                                            0x12345678, 0xFFFFFF10, 0x80402001};

Bitmap load(const std::string& path) {
    win32::Win32FileSystem files;
    win32::WicDecoder decoder;
    std::optional<Bitmap> bitmap = loadFittedPicture(path, files, &decoder, [](int width, int height) {
        return PreviewSize{width, height, false};
    });
    if (!bitmap) throw Error("not there");
    return std::move(*bitmap);
}

// Rows in a layout other than 24-bit blue, green, red come through our converter: the colour as it is,
// whatever the alpha, which is dropped.
// The system's decoders list their extensions: the usual kinds are there, each once, in lower case and
// without the dot; the desktop's kinds put bitmaps first.
TEST(WicDecoderTest, TheSystemsDecodersListTheirExtensions) {
    win32::WicDecoder decoder;
    const std::vector<std::string>& listed = decoder.decoderExtensions();
    for (const char* usual : {"bmp", "jpg", "jpeg", "png", "gif", "tif", "tiff"})
        EXPECT_EQ(std::ranges::count(listed, usual), 1) << usual;
    for (const std::string& each : listed)
        EXPECT_TRUE(!each.empty() && each.find_first_of(".,ABCDEFGHIJKLMNOPQRSTUVWXYZ ") == std::string::npos)
            << each;
    EXPECT_EQ(&decoder.decoderExtensions(), &listed); // asked once
    const std::vector<std::string> desktop = desktopPictureExtensions(listed);
    ASSERT_GE(desktop.size(), 2u);
    EXPECT_EQ(desktop[0], "bmp");
    EXPECT_EQ(desktop[1], "dib");
}

TEST(WicDecoderTest, RowsOfAnyLayoutBecomeBlueGreenRed) {
    ScratchFolder folder;
    const Bitmap bitmap = load(folder.file("rgba.png", rgbaPng(3, 2, kPixels)));
    ASSERT_EQ(bitmap.width(), 3);
    ASSERT_EQ(bitmap.height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const std::uint32_t p = kPixels[std::size_t(y * 3 + x)];
            const std::uint8_t* got = bitmap.scanLine(y) + 3 * x;
            EXPECT_EQ((std::vector<int>{got[0], got[1], got[2]}),
                      (std::vector<int>{int(p >> 8 & 0xFF), int(p >> 16 & 0xFF), int(p >> 24)}))
                << x << "," << y;
        }
}

// A picture whose path is longer than MAX_PATH is read as a bitmap of such a path is.
TEST(WicDecoderTest, APathPastMaxPathIsShown) {
    ScratchFolder folder;
    std::wstring path = std::wstring(folder.path().begin(), folder.path().end());
    std::vector<std::wstring> folders;
    while (path.size() < 300) {
        path += L"\\" + std::wstring(60, L'd');
        folders.push_back(L"\\\\?\\" + path);
        ASSERT_TRUE(makeFolder(L"\\\\?\\" + path));
    }
    const std::wstring picture = path + L"\\long.png";
    RemoveWide remove{{L"\\\\?\\" + picture}, {folders.rbegin(), folders.rend()}};
    writeWide(L"\\\\?\\" + picture, rgbaPng(3, 2, kPixels));
    const Bitmap bitmap = load(std::string(picture.begin(), picture.end()));
    EXPECT_EQ(bitmap.width(), 3);
}

// A file the component cannot decode says which, and why in the system's words.
TEST(WicDecoderTest, AFailureCarriesTheSystemsReason) {
    ScratchFolder folder;
    std::string png = rgbaPng(3, 2, kPixels);
    png.replace(png.find("IDAT") + 4, 6, "broken"); // the zlib stream's header and block
    const std::string path = folder.file("broken.png", png);
    try {
        load(path);
        ADD_FAILURE() << "decoded";
    } catch (const Error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_TRUE(std::regex_search(message, std::regex(R"(\(0x[0-9A-F]{8}\)$)"))) << message;
    }
}

// A few hundred bytes that declare 30000 x 30000 pixels are refused from the header: the component,
// which would decode the whole picture as it opens it, never holds the gigabytes. The picture is the
// frame of a real JPEG with a scan cut to a few bytes.
TEST(WicDecoderTest, ATinyFileDeclaringAHugePictureIsRefusedBeforeTheComponentIsAsked) {
    ScratchFolder folder;
    // A 64 x 64 JPEG of the component's own making, then its frame header changed.
    const std::string made = folder.file("made.jpg");
    {
        win32::WicDecoder decoder; // enters the apartment
        const std::string png = folder.file("made.png", rgbaPng(3, 2, kPixels));
        ASSERT_EQ(load(png).width(), 3);
    }
    static const auto coCreateInstance =
        win32::systemFunction<decltype(CoCreateInstance)>(L"ole32.dll", "CoCreateInstance");
    IWICImagingFactory* factory = nullptr;
    ASSERT_EQ(coCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    IWICStream* stream = nullptr;
    ASSERT_EQ(factory->CreateStream(&stream), S_OK);
    const std::wstring madeWide(made.begin(), made.end());
    ASSERT_EQ(stream->InitializeFromFilename(madeWide.c_str(), GENERIC_WRITE), S_OK);
    IWICBitmapEncoder* encoder = nullptr;
    ASSERT_EQ(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder), S_OK);
    ASSERT_EQ(encoder->Initialize(stream, WICBitmapEncoderNoCache), S_OK);
    IWICBitmapFrameEncode* frame = nullptr;
    ASSERT_EQ(encoder->CreateNewFrame(&frame, nullptr), S_OK);
    ASSERT_EQ(frame->Initialize(nullptr), S_OK);
    ASSERT_EQ(frame->SetSize(64, 64), S_OK);
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    ASSERT_EQ(frame->SetPixelFormat(&format), S_OK);
    std::vector<BYTE> pixels(64 * 64 * 3, 0x80);
    ASSERT_EQ(frame->WritePixels(64, 64 * 3, UINT(pixels.size()), pixels.data()), S_OK);
    ASSERT_EQ(frame->Commit(), S_OK);
    ASSERT_EQ(encoder->Commit(), S_OK);
    frame->Release();
    encoder->Release();
    stream->Release();
    factory->Release();

    std::string jpeg;
    {
        win32::Win32FileSystem files;
        jpeg = files.readFile(made).value_or("");
    }
    const std::size_t frameAt = jpeg.find("\xFF\xC0");
    const std::size_t scanAt = jpeg.find("\xFF\xDA");
    ASSERT_NE(frameAt, std::string::npos);
    ASSERT_NE(scanAt, std::string::npos);
    const std::size_t scanLength =
        std::size_t(std::uint8_t(jpeg[scanAt + 2])) << 8 | std::uint8_t(jpeg[scanAt + 3]);
    std::string tiny = jpeg.substr(0, scanAt + 2 + scanLength) + std::string(16, '\0') + "\xFF\xD9";
    for (int at : {5, 7}) // height, then width: 30000
        tiny[frameAt + std::size_t(at)] = char(30000 >> 8),
                       tiny[frameAt + std::size_t(at) + 1] = char(30000 & 0xFF);
    ASSERT_LT(tiny.size(), 1000u);

    const std::string path = folder.file("huge.jpg", tiny);
    PROCESS_MEMORY_COUNTERS before{};
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before));
    try {
        load(path);
        ADD_FAILURE() << "decoded";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), kPictureTooLarge);
    }
    PROCESS_MEMORY_COUNTERS after{};
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after));
    EXPECT_LT(after.PeakWorkingSetSize - before.PeakWorkingSetSize, SIZE_T(64) << 20);
}

// The component can be used from a thread of its own: each thread enters its own apartment.
TEST(WicDecoderTest, AnotherThreadDecodesToo) {
    ScratchFolder folder;
    const std::string path = folder.file("rgba.png", rgbaPng(3, 2, kPixels));
    load(path);
    std::string outcome;
    std::thread([&] {
        try {
            outcome = std::to_string(load(path).width());
        } catch (const std::exception& error) {
            outcome = error.what();
        }
    }).join();
    EXPECT_EQ(outcome, "3");
}

} // namespace
} // namespace tolmarin::testing
