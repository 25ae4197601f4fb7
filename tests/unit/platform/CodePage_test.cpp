#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace tolmarin {

TEST(CodePageTest, ProgramTextsBecomeCodePage932) {
    // "ソ" ends in 0x5C, the byte of a backslash; "表" too.
    EXPECT_EQ(ansi("ソ表"), std::string("\x83\x5C\x95\x5C"));
    EXPECT_EQ(utf8("\x83\x5C\x95\x5C"), "ソ表");
    EXPECT_EQ(ansi("abc"), "abc");
}

TEST(CodePageTest, WholeCharacterSteps) {
    const std::string text = ansi("aソ\\");
    EXPECT_EQ(cp932().next(text, 0), 1u);
    EXPECT_EQ(cp932().next(text, 1), 3u);
    EXPECT_EQ(cp932().lastCharStart(text), 3u);
    EXPECT_EQ(cp932().lastCharStart(ansi("aソ")), 1u);
    EXPECT_EQ(cp932().lastCharStart(""), std::string::npos);
}

TEST(CodePageTest, SingleByteScansNeverMatchATrailByte) {
    const CodePage& cp = cp932();
    const std::string text = ansi("ソ\\表=x=ソ"); // the trail bytes of ソ and 表 are 0x5C, a backslash's byte
    EXPECT_EQ(cp.findFirstOf(text, "\\"), 2u);
    EXPECT_EQ(cp.findLastOf(text, "\\:"), 2u);
    EXPECT_EQ(cp.findFirstOf(text, "="), 5u);
    EXPECT_EQ(cp.findFirstOf(text, "=", 6), 7u);
    EXPECT_EQ(cp.findLastOf(ansi("ソ表"), "\\"), std::string::npos);
    EXPECT_TRUE(cp.endsWith(ansi("C:\\"), '\\'));
    EXPECT_FALSE(cp.endsWith(ansi("C:\\ソ"), '\\'));
    EXPECT_FALSE(cp.endsWith("", '\\'));
}

TEST(CodePageTest, UpperCasingLeavesTrailBytesAlone) {
    // 0x83 0x61 is "ア"; its trail byte is the ASCII 'a' and must stay.
    EXPECT_EQ(cp932().upper("path\x83\x61x"), "PATH\x83\x61X");
    EXPECT_EQ(cp932().upper(ansi("ａｂ")), ansi("ＡＢ"));
    EXPECT_TRUE(cp932().sameText("desktopfiledir", "DesktopFileDir"));
    EXPECT_FALSE(cp932().sameText("\x83\x61", "\x83\x41"));
}

} // namespace tolmarin
