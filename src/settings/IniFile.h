#pragma once
// The settings file held in memory: an ordered list of sections, each an ordered list of lines. It is
// read from text, changed by name and written back as a whole. Texts are in the image's code page: the
// system's ANSI one, or UTF-8 for a file a Unicode editor saved; names compare ignoring letter case by
// that code page's upper-casing of whole characters.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmarin {

class CodePage;

// How a settings file's bytes hold its text. A file the program writes from nothing is in the system's
// code page, which every earlier version reads.
enum class FileEncoding {
    CodePage,    // the system's ANSI code page
    Utf8,        // UTF-8 without a byte order mark
    Utf8WithBom, // UTF-8 after the bytes EF BB BF
    Utf16Le,     // UTF-16, little-endian, after the bytes FF FE
};

class IniFile {
public:
    // A key line ("key=value") or, when the line held no "=", a bare text that names no key.
    struct Line {
        bool isKey = false;
        std::string key;   // isKey only
        std::string value; // the value of a key line, the whole text of a bare line
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };

    // An empty image.
    IniFile();
    explicit IniFile(const CodePage& cp);
    // Parses the text of a file. Any bytes are accepted.
    explicit IniFile(std::string_view text);
    IniFile(std::string_view text, const CodePage& cp);
    // Parses a file's bytes, telling their encoding from them: after a UTF-8 or a UTF-16 LE byte order
    // mark, that encoding; without one, UTF-8 when the text is UTF-8 throughout and holds at least one
    // character beyond ASCII (text in a legacy code page almost never is); else the system's code page.
    static IniFile fromFile(std::string_view bytes, const CodePage& systemCodePage);

    FileEncoding encoding() const { return encoding_; }
    // The rules of the image's texts, and their conversion to and from the program's UTF-8.
    const CodePage& codePage() const { return *cp_; }

    // The value of the key in the last section of that name (its last line of that key); nothing when
    // either is missing. A key present with nothing after its "=" reads as "".
    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // The value, or the default when there is none.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // The number the value spells, or the default when it spells none (the empty text included).
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    // ReadInteger with 1 or 0 as default; any number but 0 is true.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // Replaces the key's line in the last section of that name, with the key spelled as given; a missing
    // key is added at the end of the section, a missing section at the end of the image.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // The file's new text: each section as "[name]", its lines and one empty line, all ending in CR LF.
    std::string text() const;
    // The text in the encoding the file was read in, byte order mark included.
    std::string fileBytes() const;

    const std::vector<Section>& sections() const { return sections_; }

private:
    const Section* findSection(std::string_view name) const;
    Section* findSection(std::string_view name);
    const Line* findKey(const Section& section, std::string_view key) const;
    Line* findKey(Section& section, std::string_view key);
    void parse(std::string_view text);

    const CodePage* cp_;
    FileEncoding encoding_ = FileEncoding::CodePage;
    std::vector<Section> sections_;
};

} // namespace tolmarin
