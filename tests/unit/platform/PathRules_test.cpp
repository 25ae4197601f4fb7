/*
 * Tests path helpers under code page 932, where the trail bytes of "ソ" and "表" equal a backslash's
 * byte, and the integer grammar of tryStrToInt and strToInt. Each path helper takes the code page
 * so it can step whole characters and see only real separators.
 */
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/PathRules.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

namespace tolmarin {
namespace {

// Folder names whose second byte is 0x5C, the byte of a backslash.
const std::string so = "ソ";
const std::string hyo = "表";

// An empty path gets a lone separator. A path ending in "ソ" gets one appended, because its final
// 0x5C is a trail byte. "表" followed by a real backslash is left alone.
TEST(PathRulesTest, AddPathDelimiter) {
    const CodePage& cp = cp932();
    EXPECT_EQ(AddPathDelimiter("", cp), "\\");
    EXPECT_EQ(AddPathDelimiter("C:\\pics", cp), "C:\\pics\\");
    EXPECT_EQ(AddPathDelimiter("C:\\pics\\", cp), "C:\\pics\\");
    EXPECT_EQ(AddPathDelimiter("C:\\" + so, cp), "C:\\" + so + "\\");
    EXPECT_EQ(AddPathDelimiter("C:\\" + hyo + "\\", cp), "C:\\" + hyo + "\\");
}

TEST(PathRulesTest, SplittingPaths) {
    const CodePage& cp = cp932();
    struct Case {
        // filePath keeps the last separator and fileName is what follows it. fileDir drops that
        // separator, except after a root such as "C:\\" or "\\", or after a doubled one.
        std::string path, filePath, fileName, fileDir;
    } cases[] = {
        {"C:\\pics\\a.bmp", "C:\\pics\\", "a.bmp", "C:\\pics"},
        {"C:\\a.bmp", "C:\\", "a.bmp", "C:\\"},
        {"C:a.bmp", "C:", "a.bmp", "C:"},
        {"a.bmp", "", "a.bmp", ""},
        {"\\a.bmp", "\\", "a.bmp", "\\"},
        {"\\\\server\\share\\", "\\\\server\\share\\", "", "\\\\server\\share"},
        {"C:\\pics\\\\", "C:\\pics\\\\", "", "C:\\pics\\\\"},
        {"C:\\" + so + "\\" + hyo + ".bmp", "C:\\" + so + "\\", hyo + ".bmp", "C:\\" + so},
        {so + hyo + ".bmp", "", so + hyo + ".bmp", ""},
        // The backslash after "ソ" is a separator of its own, not doubled by the 0x5C trail byte.
        {"C:\\" + so + "\\", "C:\\" + so + "\\", "", "C:\\" + so},
        // A slash, which the file system takes between folders, is part of the name here.
        {"C:\\pics/a.bmp", "C:\\", "pics/a.bmp", "C:\\"},
        {"C:/a.bmp", "C:", "/a.bmp", "C:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtractFilePath(c.path, cp), c.filePath);
        EXPECT_EQ(ExtractFileName(c.path, cp), c.fileName);
        EXPECT_EQ(ExtractFileDir(c.path, cp), c.fileDir);
    }
}

TEST(PathRulesTest, ResolveEntryPath) {
    const CodePage& cp = cp932();
    // A name with a drive, even a drive-relative one like "D:a.bmp", comes back unchanged. Any
    // other name is joined to the base with one separator, so an empty base yields "\\a.bmp".
    EXPECT_EQ(ResolveEntryPath("a.bmp", "C:\\pics", cp), "C:\\pics\\a.bmp");
    EXPECT_EQ(ResolveEntryPath("a.bmp", "C:\\pics\\", cp), "C:\\pics\\a.bmp");
    EXPECT_EQ(ResolveEntryPath("a.bmp", "", cp), "\\a.bmp");
    EXPECT_EQ(ResolveEntryPath("D:\\x\\a.bmp", "C:\\pics", cp), "D:\\x\\a.bmp");
    EXPECT_EQ(ResolveEntryPath("D:a.bmp", "C:\\pics", cp), "D:a.bmp");
    EXPECT_EQ(ResolveEntryPath(so + ".bmp", "C:\\" + hyo, cp), "C:\\" + hyo + "\\" + so + ".bmp");
}

// Accepts an optional sign before decimal digits, or hex after "$", "0x" or "x" with no sign. Hex
// spans 32 bits, so "$FFFFFFFF" wraps to -1. Any blank or stray character rejects the text.
TEST(TextTest, IntegerGrammar) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"0", 0},
        {"100", 100},
        {"-7", -7},
        {"+7", 7},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"$20", 32},
        {"0x20", 32},
        {"0X1f", 31},
        {"x20", 32},
        {"X20", 32},
        {"$FFFFFFFF", -1},
        {"$100000000", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"-$10", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"12a", std::nullopt},
        {"abc", std::nullopt},
        {"true", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tryStrToInt(c.text), c.value);
    }
    EXPECT_EQ(strToInt("2"), 2);
    // Where tryStrToInt gives nothing, strToInt throws ConversionError instead.
    EXPECT_THROW(strToInt(""), ConversionError);
}

} // namespace
} // namespace tolmarin
