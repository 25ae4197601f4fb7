#include "settings/IniFile.h"

#include "platform/CodePage.h"
#include "platform/Text.h"
#include "platform/Unicode.h"

#include <string>
#include <utility>

namespace tolmarin {

namespace {

// Removes blanks, tabs and control characters (codes 0 to 32) at both ends. Only characters of their own
// count: no code page has such a byte as the second byte of a character, and when broken text puts one
// after a lead byte it stays with that byte, so a stripped text never ends in a lone lead byte that
// would swallow a following "]" or "=" when the image is written and read again.
std::string_view strip(std::string_view text, const CodePage& cp) {
    std::size_t begin = 0;
    while (begin < text.size() && static_cast<unsigned char>(text[begin]) <= 32)
        ++begin;
    text.remove_prefix(begin);
    std::size_t end = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t after = cp.next(text, pos);
        if (after != pos + 1 || static_cast<unsigned char>(text[pos]) > 32) end = after;
        pos = after;
    }
    return text.substr(0, end);
}

// Offset of the first "=" standing as a character of its own, or npos.
std::size_t findEquals(std::string_view text, const CodePage& cp) { return cp.findFirstOf(text, "="); }

bool isSectionLine(std::string_view line, const CodePage& cp) {
    return line.size() >= 2 && line.front() == '[' && cp.endsWith(line, ']');
}

} // namespace

IniFile::IniFile() : IniFile(ansiCodePage()) {}
IniFile::IniFile(const CodePage& cp) : cp_(&cp) {}
IniFile::IniFile(std::string_view text) : IniFile(text, ansiCodePage()) {}
IniFile::IniFile(std::string_view text, const CodePage& cp) : cp_(&cp) { parse(text); }

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

} // namespace

IniFile IniFile::fromFile(std::string_view bytes, const CodePage& systemCodePage) {
    if (bytes.starts_with(kUtf8Bom)) {
        IniFile ini(bytes.substr(kUtf8Bom.size()), utf8Text());
        ini.encoding_ = FileEncoding::Utf8WithBom;
        return ini;
    }
    if (bytes.starts_with(kUtf16LeBom)) {
        // A last odd byte is half a character: nothing to read.
        bytes.remove_prefix(kUtf16LeBom.size());
        std::u16string units(bytes.size() / 2, u'\0');
        for (std::size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                             static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
        IniFile ini(fromUtf16(units), utf8Text());
        ini.encoding_ = FileEncoding::Utf16Le;
        return ini;
    }
    // The text ends at a NUL byte; what follows is never read, so it decides nothing.
    const std::string_view read = bytes.substr(0, bytes.find('\0'));
    if (!isAscii(read) && isUtf8(read)) {
        IniFile ini(bytes, utf8Text());
        ini.encoding_ = FileEncoding::Utf8;
        return ini;
    }
    return IniFile(bytes, systemCodePage);
}

std::string IniFile::fileBytes() const {
    switch (encoding_) {
    case FileEncoding::CodePage:
    case FileEncoding::Utf8: return text();
    case FileEncoding::Utf8WithBom: return std::string(kUtf8Bom) + text();
    case FileEncoding::Utf16Le: {
        std::string bytes(kUtf16LeBom);
        for (const char16_t unit : toUtf16(text())) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        return bytes;
    }
    }
    return text();
}

void IniFile::parse(std::string_view text) {
    // A NUL byte ends the whole text.
    text = text.substr(0, text.find('\0'));
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A line ends at CR LF, a lone CR or a lone LF.
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = strip(text.substr(pos, end - pos), *cp_);
        pos = end;
        if (pos < text.size()) pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;

        if (line.empty() || line.front() == ';') continue;
        if (isSectionLine(line, *cp_)) {
            sections_.push_back(Section{std::string(strip(line.substr(1, line.size() - 2), *cp_)), {}});
            continue;
        }
        if (sections_.empty()) continue;
        const std::size_t equals = findEquals(line, *cp_);
        if (equals == std::string_view::npos) {
            sections_.back().lines.push_back(Line{false, {}, std::string(line)});
        } else {
            sections_.back().lines.push_back(Line{true, std::string(strip(line.substr(0, equals), *cp_)),
                                                  std::string(strip(line.substr(equals + 1), *cp_))});
        }
    }
}

const IniFile::Section* IniFile::findSection(std::string_view name) const {
    for (auto it = sections_.rbegin(); it != sections_.rend(); ++it)
        if (cp_->sameText(it->name, name)) return &*it;
    return nullptr;
}

IniFile::Section* IniFile::findSection(std::string_view name) {
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

const IniFile::Line* IniFile::findKey(const Section& section, std::string_view key) const {
    for (auto it = section.lines.rbegin(); it != section.lines.rend(); ++it)
        if (it->isKey && cp_->sameText(it->key, key)) return &*it;
    return nullptr;
}

IniFile::Line* IniFile::findKey(Section& section, std::string_view key) {
    return const_cast<Line*>(std::as_const(*this).findKey(section, key));
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
    if (const Section* s = findSection(section))
        if (const Line* line = findKey(*s, key)) return line->value;
    return std::nullopt;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    return value(section, key).value_or(std::string(def));
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    return tryStrToInt(ReadString(section, key, "")).value_or(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Section* s = findSection(section);
    if (!s) s = &sections_.emplace_back(Section{std::string(section), {}});
    if (Line* line = findKey(*s, key)) {
        line->key = key;
        line->value = value;
    } else {
        s->lines.push_back(Line{true, std::string(key), std::string(value)});
    }
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

std::string IniFile::text() const {
    std::string out;
    for (const Section& section : sections_) {
        out += '[';
        out += section.name;
        out += "]\r\n";
        for (const Line& line : section.lines) {
            if (line.isKey) {
                out += line.key;
                out += '=';
            }
            out += line.value;
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

} // namespace tolmarin
