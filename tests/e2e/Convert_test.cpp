// The picture-conversion page of the real program: pictures converted into the desktop's folder, checked
// against our own filter run here on the same pictures.
#include "e2e/ConversionPage.h"
#include "e2e/Harness.h"
#include "graphics/BmpDecoder.h"
#include "graphics/BmpEncoder.h"
#include "graphics/win32/WicDecoder.h"
#include "pictures/Conversion.h"
#include "platform/FileSystem.h"
#include "stretch/StretchFilter.h"

#include <gtest/gtest.h>

#include <objidl.h>
#include <wincodec.h>

#include <thread>

namespace tolmarin::e2e {
namespace {

using namespace std::chrono_literals;

// The key that holds the desktop wallpaper values, which each test sets and the guard restores.
const std::string kDesktopKey = "Control Panel\\Desktop";

// Reads a complete BMP from memory with the program's own reader, so results are checked as the
// program itself would read them.
Bitmap decodeBmp(const std::string& bytes) {
    MemoryFileReader file(bytes);
    return BmpReader(file).decodeAll();
}

// The picture as a JPEG file, made by the system's imaging component, with an EXIF block saying
// `orientation` put right after its start.
std::string jpegWithOrientation(const Bitmap& bitmap, int orientation) {
    // COM must be initialised on this thread before the imaging factory can be created.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    EXPECT_EQ(
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)),
        S_OK);
    IStream* stream = nullptr;
    // TRUE lets the stream free its growing memory block when the stream is released.
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    IWICBitmapEncoder* encoder = nullptr;
    factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder);
    encoder->Initialize(stream, WICBitmapEncoderNoCache);
    IWICBitmapFrameEncode* frame = nullptr;
    IPropertyBag2* options = nullptr;
    encoder->CreateNewFrame(&frame, &options);
    frame->Initialize(options);
    frame->SetSize(static_cast<UINT>(bitmap.width()), static_cast<UINT>(bitmap.height()));
    // Bitmap rows are 24-bit blue-green-red, as pattern fills them. All rows are written in one
    // call, using the Bitmap's own stride.
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    frame->SetPixelFormat(&format);
    frame->WritePixels(static_cast<UINT>(bitmap.height()), static_cast<UINT>(bitmap.stride()),
                       static_cast<UINT>(bitmap.stride() * bitmap.height()),
                       const_cast<BYTE*>(bitmap.scanLine(0)));
    EXPECT_EQ(frame->Commit(), S_OK);
    EXPECT_EQ(encoder->Commit(), S_OK);
    ULARGE_INTEGER size{};
    // After the commits, the current position is the end of what was written, so a seek of zero
    // from it gives the JPEG's length.
    stream->Seek({}, STREAM_SEEK_CUR, &size);
    HGLOBAL memory = nullptr;
    GetHGlobalFromStream(stream, &memory);
    // The bytes are copied out before the release below, because the memory belongs to the stream.
    std::string jpeg(static_cast<const char*>(GlobalLock(memory)), static_cast<std::size_t>(size.QuadPart));
    GlobalUnlock(memory);
    // Released last-made first. Null checks skip any object that a failed call left unset.
    for (IUnknown* object : std::initializer_list<IUnknown*>{options, frame, encoder, stream, factory})
        if (object) object->Release();
    // A little-endian EXIF block whose one entry is the orientation (tag 274, a SHORT).
    std::string exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\0\0\0\0\0\0\0\0", 32);
    // The orientation goes into a single byte of the block, which is enough for the values 1 and 6
    // used below.
    exif[24] = static_cast<char>(orientation);
    // The block goes in as an APP1 segment right after the JPEG start marker. Its two-byte
    // big-endian length counts itself: 32 + 2 = 34, which fits in the low byte.
    return jpeg.substr(0, 2) + "\xFF\xE1" + std::string{'\0', static_cast<char>(exif.size() + 2)} + exif +
           jpeg.substr(2);
}

// Each test gets its own scratch folder with a desk folder inside it. The page converts into desk,
// and the guard puts the three wallpaper values back afterwards.
class ConvertTest : public ::testing::Test {
protected:
    RegistryGuard desktop{HKEY_CURRENT_USER, kDesktopKey, {"Wallpaper", "WallpaperStyle", "TileWallpaper"}};
    ScratchFolder folder;
    std::filesystem::path desk = folder.path() / L"desk";

    void SetUp() override {
        // The desktop starts with no picture and style 0, so every test begins from the same
        // wallpaper state.
        writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "WallpaperStyle", "0");
        writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "TileWallpaper", "0");
        writeRegistryText(HKEY_CURRENT_USER, kDesktopKey, "Wallpaper", "");
        // The desk folder must exist before the program reads DesktopFileDir from the settings
        // file written below.
        std::filesystem::create_directory(desk);
        // The window opens on the conversion page.
        writeFile(folder.file("tolmarin.ini"),
                  "[MainWindow]\r\nTab=4\r\n[Path]\r\nDesktopFileDir=" + folder.ansi() + "\\desk\r\n");
    }
};

// 640 x 480 makes the filter enlarge. 2000 x 1500 makes it reduce on any screen smaller than that.
TEST_F(ConvertTest, BitmapsBecomeTheScreensSizeExactlyAsOurFilterMakesThem) {
    Program program(folder, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    // The size is the screen's own.
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // The page fills width and height (edits 1 and 2) from the screen, before the user types
    // anything.
    ASSERT_EQ(Program::text(conversionPage::edit(window, 1)), std::to_wstring(width));
    ASSERT_EQ(Program::text(conversionPage::edit(window, 2)), std::to_wstring(height));
    conversionPage::chooseFit(window, 2); // 引き伸ばす: exactly the screen's size
    for (const Extent extent : {Extent{640, 480}, Extent{2000, 1500}}) {
        // For example "p640". The result is named from it below, such as p640_1920x1080.bmp on a
        // 1920 x 1080 screen.
        const std::string name = "p" + std::to_string(extent.width);
        const Bitmap source = pattern(extent.width, extent.height);
        writeFile(folder.file(name + ".bmp"), encodeBmp24(source));
        conversionPage::setText(conversionPage::edit(window, 0), (folder.path() / (name + ".bmp")).wstring());
        conversionPage::setText(conversionPage::edit(window, 3), L""); // the page names the result
        program.clickButton(window, "変換(&C)");

        const std::wstring made =
            wide(name + "_" + std::to_string(width) + "x" + std::to_string(height) + ".bmp");
        // A finished conversion shows as the desktop list selecting the new file. That change is
        // the signal waited for, for up to 20 seconds.
        ASSERT_TRUE(waitUntil([&] { return conversionPage::selectedDesktopEntry(window) == made; },
                              std::chrono::seconds(20)))
            << name;
        Bitmap expected = source;
        // The test's own filter runs on a copy of the same source. Its encoded bytes must equal
        // the file exactly.
        StretchGraphic(&expected, width, height);
        const Bitmap converted = decodeBmp(readFile(desk / made));
        // Size is checked on its own first, so a wrong size is reported plainly rather than as a
        // byte mismatch.
        ASSERT_EQ(converted.width(), width);
        ASSERT_EQ(converted.height(), height);
        EXPECT_EQ(readFile(desk / made), encodeBmp24(expected)) << name << ": not the filter's pixels";
    }
    program.clickButton(window, "キャンセル");
    EXPECT_EQ(program.waitForExit(), 0u);
}

// The existing file holds plain text, so any replacement by a real picture shows: it changes the
// bytes and becomes decodable.
TEST_F(ConvertTest, AnExistingFileIsReplacedOnlyAfterTheUserSaysYes) {
    writeFile(folder.file("s.bmp"), encodeBmp24(pattern(40, 30)));
    const std::string old = "the user's own picture";
    writeFile(desk / L"mine.bmp", old);
    Program program(folder, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    conversionPage::setText(conversionPage::edit(window, 0), (folder.path() / L"s.bmp").wstring());
    conversionPage::setText(conversionPage::edit(window, 3), L"mine.bmp");
    const std::wstring question =
        (desk / L"mine.bmp").wstring() + wide(" は既にあります。\r\n置き換えますか?");
    // The first answer is No. Nothing then changes on the page, so a short pause stands in for a
    // signal before the file is checked unchanged.
    program.clickButton(window, "変換(&C)");
    EXPECT_EQ(program.answerDialog("警告", "いいえ(&N)"), question);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(readFile(desk / L"mine.bmp"), old);
    program.clickButton(window, "変換(&C)");
    EXPECT_EQ(program.answerDialog("警告", "はい(&Y)"), question);
    // After Yes, the list selecting mine.bmp marks the end of the write.
    ASSERT_TRUE(waitUntil([&] { return conversionPage::selectedDesktopEntry(window) == L"mine.bmp"; },
                          std::chrono::seconds(20)));
    EXPECT_NE(readFile(desk / L"mine.bmp"), old);
    EXPECT_GT(decodeBmp(readFile(desk / L"mine.bmp")).width(), 0);
    program.clickButton(window, "キャンセル");
    EXPECT_EQ(program.waitForExit(), 0u);
}

// Orientation 1 leaves the photo as stored. With orientation 6, the page must turn it so that the
// result is taller than wide.
TEST_F(ConvertTest, AJpegConvertsAndAPortraitPhotoComesOutUpright) {
    Program program(folder, "");
    HWND window = program.waitForWindow("Tolmarin");
    ASSERT_NE(window, nullptr);
    const Extent screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    win32::WicDecoder decoder;
    struct Case {
        int orientation;
        bool portrait;
    };
    // Stored as a camera's sensor stores it, 80 x 60; orientation 6 says it was held upright.
    for (const Case c : {Case{1, false}, Case{6, true}}) {
        const std::string name = "photo" + std::to_string(c.orientation);
        // JPEG loses detail. The expected picture is therefore built below from this same file
        // through the same decoder, not from the pattern.
        writeFile(folder.file(name + ".jpg"), jpegWithOrientation(pattern(80, 60), c.orientation));
        const std::string path = folder.ansi() + "\\" + name + ".jpg";
        conversionPage::setText(conversionPage::edit(window, 0), wide(path));
        conversionPage::setText(conversionPage::edit(window, 3), L"");
        program.clickButton(window, "変換(&C)"); // 収める: the whole photo inside the screen

        // The expected name comes from the library's own plan for the upright size: 60 x 80 for
        // the portrait case, fitted inside the screen.
        const Extent result =
            planConversion(c.portrait ? Extent{60, 80} : Extent{80, 60}, screen, ConversionFit::Contain)
                .result;
        const std::wstring made =
            wide(name + "_" + std::to_string(result.width) + "x" + std::to_string(result.height) + ".bmp");
        ASSERT_TRUE(waitUntil([&] { return conversionPage::selectedDesktopEntry(window) == made; },
                              std::chrono::seconds(20)))
            << name;
        const Bitmap converted = decodeBmp(readFile(desk / made));
        // A portrait result is taller than wide; a landscape one is not.
        EXPECT_EQ(converted.width() < converted.height(), c.portrait) << name;
        // The same decoder and our own pipeline here give the same bytes.
        const Bitmap expected = convertPicture(*decoder.open(path, kMaxBitmapPixels), c.orientation, screen,
                                               ConversionFit::Contain);
        EXPECT_EQ(readFile(desk / made), encodeBmp24(expected)) << name;
    }
    // Cancel closes the program, which must then exit with code 0.
    program.clickButton(window, "キャンセル");
    EXPECT_EQ(program.waitForExit(), 0u);
}

} // namespace
} // namespace tolmarin::e2e
