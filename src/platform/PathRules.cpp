/*
 * Splits and joins paths at the whole-character backslashes and colons of a given code page, so a
 * trail byte is never a delimiter; the overloads without a code page apply the UTF-8 rules.
 */
#include "platform/PathRules.h"

#include "platform/CodePage.h"

namespace tolmarin {

namespace {

// Offset of the last single-byte backslash or colon, or npos.
std::size_t lastDelimiter(std::string_view path, const CodePage& cp) {
    return cp.findLastOf(path, kPathDelimiters);
}

} // namespace

std::string AddPathDelimiter(std::string_view text, const CodePage& cp) {
    std::string result(text);
    // endsWith looks at the last whole character, so a text ending in a trail byte 0x5C still gets
    // a backslash.
    if (!cp.endsWith(text, '\\')) result += '\\';
    return result;
}

std::string ExtractFilePath(std::string_view path, const CodePage& cp) {
    const std::size_t at = lastDelimiter(path, cp);
    return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

std::string ExtractFileName(std::string_view path, const CodePage& cp) {
    const std::size_t at = lastDelimiter(path, cp);
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string ExtractFileDir(std::string_view path, const CodePage& cp) {
    const std::size_t at = lastDelimiter(path, cp);
    if (at == std::string_view::npos) return {};
    std::size_t length = at + 1;
    // "C:\pics\a.bmp" has its last delimiter at offset 7 after 's', giving "C:\pics"; in
    // "C:\a.bmp" the backslash at 2 follows ':', so "C:\" stays. A colon, or a backslash at offset
    // 0, is always kept.
    if (at > 0 && path[at] == '\\') {
        const std::string_view before = path.substr(0, at);
        if (!cp.endsWith(before, '\\') && !cp.endsWith(before, ':')) length = at;
    }
    return std::string(path.substr(0, length));
}

std::string ResolveEntryPath(std::string_view entry, std::string_view folderText, const CodePage& cp) {
    // Any backslash or colon makes the folder part non-empty, so a relative entry like "sub\a.bmp"
    // is returned as it is.
    if (!ExtractFileDir(entry, cp).empty()) return std::string(entry);
    return AddPathDelimiter(folderText, cp) + std::string(entry);
}

std::string AddPathDelimiter(std::string_view text) { return AddPathDelimiter(text, utf8Text()); }
std::string ExtractFilePath(std::string_view path) { return ExtractFilePath(path, utf8Text()); }
std::string ExtractFileName(std::string_view path) { return ExtractFileName(path, utf8Text()); }
std::string ExtractFileDir(std::string_view path) { return ExtractFileDir(path, utf8Text()); }
std::string ResolveEntryPath(std::string_view entry, std::string_view folderText) {
    return ResolveEntryPath(entry, folderText, utf8Text());
}

} // namespace tolmarin
