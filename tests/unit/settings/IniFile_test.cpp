#include "settings/IniFile.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace tolmarin {
namespace {

using namespace std::string_literals;

// Code page 932 bytes of a text, as the settings file holds it.
std::string ansi(std::string_view text) { return cp932().fromUtf8(text).value(); }

// The image as written back: shows every section, line and spelling the parser kept.
std::string reparsed(const std::string& text) { return IniFile(text, cp932()).text(); }

TEST(IniFileTest, Parsing) {
    struct Case {
        const char* what;
        std::string text, image;
    } cases[] = {
        {"nothing", "", ""},
        {"line ends", "[s]\r\na=1\rb=2\nc=3\r\n\n\rd=4", "[s]\r\na=1\r\nb=2\r\nc=3\r\nd=4\r\n\r\n"},
        {"LF CR is two ends", "[s]\n\ra=1", "[s]\r\na=1\r\n\r\n"},
        {"NUL ends the text", "[s]\r\na=1\0b=2\r\nc=3"s, "[s]\r\na=1\r\n\r\n"},
        {"codes 0..32 stripped", " \t[ s \x01]\x1f\r\n\x7f\t k \t=\x02 v  w \x0b",
         "[s]\r\n\x7f\t k=v  w\r\n\r\n"},
        {"blanks inside the brackets", "[\t Path  ]\r\nk=v", "[Path]\r\nk=v\r\n\r\n"},
        {"comments and empty lines", "[s]\r\n;a=1\r\n  ; b=2\r\n\r\n \t \r\nc;=3", "[s]\r\nc;=3\r\n\r\n"},
        {"before the first section", "a=1\r\nbare\r\n[s]\r\nb=2", "[s]\r\nb=2\r\n\r\n"},
        {"first = splits", "[s]\r\na = b = c\r\n=v\r\nk=\r\n=", "[s]\r\na=b = c\r\n=v\r\nk=\r\n=\r\n\r\n"},
        {"bare text kept", "[s]\r\n  just  text \r\n[x\r\ny]", "[s]\r\njust  text\r\n[x\r\ny]\r\n\r\n"},
        {"duplicates kept apart", "[a]\r\nk=1\r\n[A]\r\nk=2\r\n[a]",
         "[a]\r\nk=1\r\n\r\n[A]\r\nk=2\r\n\r\n[a]\r\n\r\n"},
        {"empty section name", "[]\r\nk=v\r\n[ ]", "[]\r\nk=v\r\n\r\n[]\r\n\r\n"},
        {"section line with =", "[a=b]\r\nk=v", "[a=b]\r\nk=v\r\n\r\n"},
        // "[" followed by ゾ (0x83 0x5D): the line ends in a double-byte character, not in "]".
        {"trail byte ]", "[s]\r\n["s + ansi("ゾ"), "[s]\r\n["s + ansi("ゾ") + "\r\n\r\n"},
        {"double-byte names", "["s + ansi("表ソ") + "]\r\n" + ansi("ソ") + "=" + ansi("表"),
         "["s + ansi("表ソ") + "]\r\n" + ansi("ソ") + "=" + ansi("表") + "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reparsed(c.text), c.image);
    }
}

// A file's encoding is told from its bytes; the first section after a byte order mark is a section.
TEST(IniFileTest, EncodingOfAFile) {
    const struct {
        const char* what;
        std::string bytes;
        FileEncoding encoding;
        std::string path; // the value of Path/Dir
    } cases[] = {
        {"nothing", "", FileEncoding::CodePage, ""},
        {"ASCII", "[Path]\r\nDir=C:\\x", FileEncoding::CodePage, "C:\\x"},
        {"code page 932", "[Path]\r\nDir=C:\\"s + ansi("ソ"), FileEncoding::CodePage, "C:\\"s + ansi("ソ")},
        {"code page 1252", "[Path]\r\nDir=caf\xE9", FileEncoding::CodePage, "caf\xE9"},
        {"UTF-8", "[Path]\r\nDir=画像", FileEncoding::Utf8, "画像"},
        {"UTF-8 up to a NUL", "[Path]\r\nDir=画像\0\xE9"s, FileEncoding::Utf8, "画像"},
        {"UTF-8, one broken byte", "[Path]\r\nDir=画像\xE9", FileEncoding::CodePage, ""},
        {"UTF-8 mark", "\xEF\xBB\xBF[Path]\r\nDir=x", FileEncoding::Utf8WithBom, "x"},
        {"UTF-16 LE mark", "\xFF\xFE[\0P\0a\0t\0h\0]\0\n\0D\0i\0r\0=\0\x3B\x75\xCF\x50\x15"s,
         FileEncoding::Utf16Le, "画像"}, // the last odd byte is half a character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const IniFile ini = IniFile::fromFile(c.bytes, cp932());
        EXPECT_EQ(ini.encoding(), c.encoding);
        if (!c.path.empty()) {
            EXPECT_EQ(ini.ReadString("path", "dir", "def"), c.path);
        }
    }
    // Written back in the same encoding, its mark first.
    EXPECT_EQ(IniFile::fromFile("\xEF\xBB\xBF[s]\nk=v", cp932()).fileBytes(),
              "\xEF\xBB\xBF[s]\r\nk=v\r\n\r\n");
    EXPECT_EQ(IniFile::fromFile("\xFF\xFE[\0s\0]\0"s, cp932()).fileBytes(),
              "\xFF\xFE[\0s\0]\0\r\0\n\0\r\0\n\0"s);
    EXPECT_EQ(IniFile::fromFile("[s]\nk=画像", cp932()).fileBytes(), "[s]\r\nk=画像\r\n\r\n");
}

TEST(IniFileTest, LinesKeepTheirKind) {
    const IniFile ini("[s]\r\nk = v\r\nbare\r\n", cp932());
    ASSERT_EQ(ini.sections().size(), 1u);
    const auto& lines = ini.sections()[0].lines;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].isKey);
    EXPECT_EQ(lines[0].key, "k");
    EXPECT_EQ(lines[0].value, "v");
    EXPECT_FALSE(lines[1].isKey);
    EXPECT_EQ(lines[1].value, "bare");
}

TEST(IniFileTest, FindingNames) {
    const IniFile ini("[Path]\r\nDir=first\r\n[other]\r\nDir=other\r\n[PATH]\r\ndir=second\r\nDIR=third\r\n"
                      "Bare\r\n[Empty]\r\nKey=\r\n",
                      cp932());
    // The last section of a name and its last key win, whatever their letter case.
    EXPECT_EQ(ini.ReadString("path", "Dir", "def"), "third");
    EXPECT_EQ(ini.ReadString("Other", "dir", "def"), "other");
    // A line without "=" names no key.
    EXPECT_EQ(ini.ReadString("Path", "Bare", "def"), "def");
    EXPECT_EQ(ini.ReadString("Path", "Missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("Missing", "Dir", "def"), "def");
    // Present with nothing after "=": the empty text, not the default.
    EXPECT_EQ(ini.ReadString("Empty", "Key", "def"), "");
}

TEST(IniFileTest, DoubleByteNamesCompareAsWholeCharacters) {
    // ア is 0x83 0x41 and ヂ 0x83 0x61; ィ 0x83 0x42 and ッ 0x83 0x62: they differ only in the letter
    // case of an ASCII trail byte, which upper-casing must not touch. Both the fixed code page 932 rules
    // and those of the running system (the real ones under Windows) must keep them apart.
    const std::string a = ansi("ア"), di = ansi("ヂ"), i = ansi("ィ"), tsu = ansi("ッ");
    for (const CodePage* cp : {&cp932(), &ansiCodePage()}) {
        IniFile ini("["s + a + "]\r\n" + i + "=1\r\n", *cp);
        EXPECT_EQ(ini.ReadString(a, i, "def"), "1");
        EXPECT_EQ(ini.ReadString(di, i, "def"), "def");
        EXPECT_EQ(ini.ReadString(a, tsu, "def"), "def");
        // Full-width letters are letters: ａ (0x82 0x81) is found as Ａ (0x82 0x60).
        IniFile wide("["s + ansi("ａ") + "]\r\nk=1\r\n", *cp);
        EXPECT_EQ(wide.ReadString(ansi("Ａ"), "K", "def"), "1");

        ini.WriteString(di, tsu, "2");
        ini.WriteString(a, tsu, "3");
        EXPECT_EQ(ini.text(), "["s + a + "]\r\n" + i + "=1\r\n" + tsu + "=3\r\n\r\n["s + di + "]\r\n" + tsu +
                                  "=2\r\n\r\n");
    }
}

TEST(IniFileTest, ReadInteger) {
    struct Case {
        std::string value;
        int expected;
    } cases[] = {
        {"100", 100},
        {" \t100  ", 100},
        {"-7", -7},
        {"+7", 7},
        {"0x20", 32},
        {"$20", 32},
        {"X1f", 31},
        {"0XfF", 255},
        {"xFFFFFFFF", -1},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", 99},
        {"abc", 99},
        {"1 2", 99},
        {"12abc", 99},
        {"", 99},
        {"$", 99},
        {"0x123456789", 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const IniFile ini("[s]\r\nk=" + c.value, cp932());
        EXPECT_EQ(ini.ReadInteger("s", "k", 99), c.expected);
    }
    EXPECT_EQ(IniFile("[s]\r\n", cp932()).ReadInteger("s", "k", -5), -5);
}

TEST(IniFileTest, ReadBool) {
    struct Case {
        std::string value;
        bool withTrue, withFalse; // the result for default true / default false
    } cases[] = {
        {"1", true, true},     {"0", false, false}, {"2", true, true},    {"-1", true, true},
        {"0x0", false, false}, {"", true, false},   {"yes", true, false}, {"true", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const IniFile ini("[s]\r\nk=" + c.value, cp932());
        EXPECT_EQ(ini.ReadBool("s", "k", true), c.withTrue);
        EXPECT_EQ(ini.ReadBool("s", "k", false), c.withFalse);
    }
}

TEST(IniFileTest, Writing) {
    IniFile ini("[a]\r\nkey=1\r\n[A]\r\nx=0\r\nKEY=2\r\nkey=3\r\nbare\r\nend=4\r\n", cp932());
    // The last key of the last section of the name is replaced in place, spelled as the program spells it.
    ini.WriteString("a", "Key", "new");
    // Missing keys go to the end of their section, missing sections to the end of the image.
    ini.WriteInteger("A", "Bare", -12);
    ini.WriteBool("b", "On", true);
    ini.WriteBool("b", "Off", false);
    ini.WriteInteger("b", "Off", 0x7fffffff);
    EXPECT_EQ(ini.text(), "[a]\r\nkey=1\r\n\r\n"
                          "[A]\r\nx=0\r\nKEY=2\r\nKey=new\r\nbare\r\nend=4\r\nBare=-12\r\n\r\n"
                          "[b]\r\nOn=1\r\nOff=2147483647\r\n\r\n");
    EXPECT_EQ(IniFile(cp932()).text(), "");
}

TEST(IniFileTest, WrittenImageReadsBackTheSame) {
    IniFile ini(cp932());
    ini.WriteString("s", "k", "a=b;c");
    ini.WriteString("s", "empty", "");
    ini.WriteString(ansi("表"), ansi("ソ"), ansi("C:\\ソ\\"));
    const std::string written = ini.text();
    const IniFile again(written, cp932());
    EXPECT_EQ(again.text(), written);
    EXPECT_EQ(again.ReadString("S", "K", "def"), "a=b;c");
    EXPECT_EQ(again.ReadString("s", "empty", "def"), "");
    EXPECT_EQ(again.ReadString(ansi("表"), ansi("ソ"), "def"), ansi("C:\\ソ\\"));
}

TEST(IniFileTest, BrokenDoubleByteTextStaysStable) {
    // Lead bytes before a blank, a "]" or an "=", and one at the very end of a line: whatever the parser
    // makes of them, writing and reading again must give the same image.
    const std::string inputs[] = {
        "[\x83 ]\r\nk\x81 =v\x83\r\nw=\x81",
        "[s\x83]\r\n[t]\r\nk\x81=v\r\nk\x81==v",
        "[s]\r\n\x83\r\n\x83\x20\r\n[\x83\x5d\x5d\r\n",
    };
    for (const std::string& input : inputs) {
        const std::string once = reparsed(input);
        EXPECT_EQ(reparsed(once), once);
    }
}

} // namespace
} // namespace tolmarin
