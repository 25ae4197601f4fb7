#include "platform/CodePage.h"
#include "platform/Unicode.h"

#include <gtest/gtest.h>

namespace tolmarin {

namespace {

// Code page 932 bytes of a text (the tests' system code page off Windows and in the test prefix).
std::string ansi(std::string_view text) { return cp932().fromUtf8(text).value(); }

} // namespace

TEST(CodePageTest, SettingsTextsConvertExactlyOrNotAtAll) {
    const CodePage& cp = ansiCodePage();
    // "ソ" ends in 0x5C, the byte of a backslash; "表" too.
    EXPECT_EQ(cp.fromUtf8("ソ表"), std::string("\x83\x5C\x95\x5C"));
    EXPECT_EQ(cp.toUtf8("\x83\x5C\x95\x5C"), "ソ表");
    EXPECT_EQ(cp.fromUtf8("abc"), "abc");
    EXPECT_EQ(cp.fromUtf8(""), "");
    // Never a "?" nor a look-alike ("cafe") for a character the code page lacks.
    for (const char* unspellable : {"café", "cafe-☕", "𠮷"})
        EXPECT_EQ(cp.fromUtf8(unspellable), std::nullopt) << unspellable;
}

// What systems of other code pages wrote, read on each: a text decodes exactly when the way back gives
// the same bytes; bytes that start no character show as U+FFFD, the byte after them read afresh.
TEST(CodePageTest, OtherSystemsTextsDecodeExactlyOrShowWhatTheyCan) {
    const struct {
        unsigned system;
        std::string bytes;
        std::string shown;
        bool exact;
    } cases[] = {
        {932, "caf\xE9", "caf\uFFFD", false},             // code page 1252's "café": E9 is a lead byte
        {932, "Zo\xEB Photos", "Zo\uFFFD Photos", false}, // a lead byte before a blank keeps the blank
        {932, "\x89\xE6\x91\x9C", "画像", true},
        {932, "\xE7\x94\xBB\xE5\x83\x8F", "逕ｻ蜒\uFFFD", false}, // UTF-8 "画像"
        {936, "\xBB\xAD\xCF\xF1", "画像", true},
        {936, "caf\xE9", "caf\uFFFD", false},
        {1251, "\xD4\xEE\xF2\xEE", "Фото", true},
        {1251, "caf\xE9", "cafй", true},
        {1252, "caf\xE9", "café", true},
        {1252, "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.system) + " " + c.shown);
        const CodePage* cp = windowsCodePage(c.system);
        ASSERT_NE(cp, nullptr);
        EXPECT_EQ(cp->toUtf8(c.bytes), c.shown);
        EXPECT_EQ(cp->exactText(c.bytes), c.exact ? std::optional<std::string>(c.shown) : std::nullopt);
        if (c.exact) {
            EXPECT_EQ(cp->fromUtf8(c.shown), c.bytes);
        }
    }
    // Code page 932 has two spellings of some characters (NEC's and IBM's rows): the second reads as the
    // same character but is not what the way back writes, so it is not exact either.
    EXPECT_EQ(windowsCodePage(932)->exactText("\xED\x40"), std::nullopt);
    // UTF-8: broken bytes are no text of it; lone surrogates, as names may hold, come back as they were.
    EXPECT_EQ(utf8Text().exactText("caf\xE9"), std::nullopt);
    EXPECT_EQ(utf8Text().toUtf8("caf\xE9"), "caf\uFFFD");
    EXPECT_EQ(utf8Text().exactText("a\xED\xA0\x80"), "a\xED\xA0\x80");
    EXPECT_EQ(windowsCodePage(12345), nullptr);
}

TEST(CodePageTest, UnicodeConversionKeepsEveryName) {
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"C:\\café\\サンプル-☕.bmp", u"C:\\café\\サンプル-☕.bmp"},
        {"𠮷", u"\xD842\xDFB7"},                         // outside the basic plane: a surrogate pair
        {"a\xED\xA0\x80z", std::u16string(u"a\xD800z")}, // a lone surrogate, as a file name may hold
        {"\xED\xBF\xBF", std::u16string(1, u'\xDFFF')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(fromUtf16(c.utf16), c.utf8) << c.utf8;
    }
    // Broken bytes, and an overlong second spelling of "\\" that a path rule would miss, are no characters.
    EXPECT_EQ(toUtf16("a\xC0\xAF"
                      "b\xFF"),
              u"a\uFFFD\uFFFDb\uFFFD");
    EXPECT_EQ(toUtf16("\xE3\x82"), u"\uFFFD\uFFFD");
}

TEST(CodePageTest, Utf8RulesStepWholeCharactersAndUpperCaseUnicode) {
    const CodePage& cp = utf8Text();
    const std::string text = "aé☕𠮷\\";
    EXPECT_EQ(cp.next(text, 0), 1u);
    EXPECT_EQ(cp.next(text, 1), 3u);
    EXPECT_EQ(cp.next(text, 3), 6u);
    EXPECT_EQ(cp.next(text, 6), 10u);
    EXPECT_EQ(cp.lastCharStart(text), 10u);
    EXPECT_EQ(cp.lastCharStart("a☕"), 1u);
    EXPECT_EQ(cp.findLastOf("C:\\ソ表\\x", "\\"), 9u);
    EXPECT_TRUE(cp.sameText("C:\\Café\\ａ.BMP", "c:\\CAFÉ\\Ａ.bmp"));
    EXPECT_FALSE(cp.sameText("café", "cafe"));
    // A letter and its capital of different lengths: "ⱥ" is three bytes, "Ⱥ" two.
    EXPECT_TRUE(cp.sameText("ⱥ.bmp", "Ⱥ.BMP"));
    EXPECT_FALSE(cp.sameText("ⱥ.bmp", "Ȼ.BMP"));
}

// Texts wholly in ASCII are compared without upper-casing them: only a to z may meet their capitals, and
// every other pair of bytes one case bit apart stays apart, in both rules.
TEST(CodePageTest, AsciiTextsCompareAsTheirUpperCaseDoes) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Picture 00001.BMP", "picture 00001.bmp", true},
        {"azAZ", "AZaz", true},
        {"[\\]^_", "{|}~\x7F", false}, // 0x5B..0x5F against 0x7B..0x7F
        {"@", "`", false},
        {"", "", true},
        {"a.bmp", "a.bm", false},
        {"sky.bmp", "sky.bmq", false},
    };
    for (const CodePage* cp : {&utf8Text(), &cp932()})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.a) + " / " + c.b);
            EXPECT_EQ(cp->sameText(c.a, c.b), c.same);
            EXPECT_EQ(cp->sameText(c.a, c.b), cp->upper(c.a) == cp->upper(c.b));
        }
    EXPECT_TRUE(isAscii("C:\\x.bmp"));
    EXPECT_FALSE(isAscii("caf\xC3\xA9"));
}

TEST(CodePageTest, Utf8Throughout) {
    for (const char* text : {"", "abc", "画像-☕𠮷", "\xEF\xBF\xBD"})
        EXPECT_TRUE(isUtf8(text)) << text;
    // Broken, cut short, overlong, a surrogate, past U+10FFFF.
    for (const char* text : {"caf\xE9", "\xE7\x94", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
        EXPECT_FALSE(isUtf8(text)) << text;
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
