#pragma once
// The settings file held in memory: an ordered list of sections, each an ordered list of lines. It is
// read from text, changed by name and written back as a whole. Texts are in the file's code page (the
// system's ANSI one); names compare ignoring letter case by the code page's upper-casing of whole
// characters.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmarin {

class CodePage;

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

    const std::vector<Section>& sections() const { return sections_; }

private:
    const Section* findSection(std::string_view name) const;
    Section* findSection(std::string_view name);
    const Line* findKey(const Section& section, std::string_view key) const;
    Line* findKey(Section& section, std::string_view key);
    void parse(std::string_view text);

    const CodePage* cp_;
    std::vector<Section> sections_;
};

} // namespace tolmarin
