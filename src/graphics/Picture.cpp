/*
 * Classifies a picture file by its name's extension and checks its bytes against that kind.
 * Bitmaps are fully decoded through decodeBmp, icons and metafiles only have their headers checked
 * for consistency, and encoded formats pass through unchecked. The one table kKinds drives
 * pictureKindOf, pictureFormatOfName and the default desktop extension list, so an extension added
 * there reaches all three. Extensions are compared through utf8Text().sameText.
 */
#include "graphics/Picture.h"

#include "graphics/BmpDecoder.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/PathRules.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace tolmarin {

namespace {

// The extension of the path's file name, without its dot; nullopt when the name has no dot. The name
// starts where the file system takes the folder to end, at a slash too. Whole characters: a trail byte
// that looks like '.' or '\' is neither.
std::optional<std::string_view> extensionOf(std::string_view path) {
    const CodePage& cp = utf8Text();
    const std::size_t folderEnd = cp.findLastOf(path, kFolderEnds<char>);
    const std::string_view name = path.substr(folderEnd == std::string::npos ? 0 : folderEnd + 1);
    // The last dot counts: "a.tar.gz" gives "gz". A name ending in a dot gives an empty extension,
    // which pictureKindOf refuses.
    const std::size_t dot = cp.findLastOf(name, ".");
    if (dot == std::string::npos) return std::nullopt;
    return name.substr(dot + 1);
}

// Little-endian reads with no bounds check of their own: the caller must already know that offset
// + 2 (or + 4) bytes lie within `bytes`.
std::uint32_t u16(std::string_view bytes, std::size_t offset) {
    return static_cast<unsigned char>(bytes[offset]) | (static_cast<unsigned char>(bytes[offset + 1]) << 8);
}
std::uint32_t u32(std::string_view bytes, std::size_t offset) {
    return u16(bytes, offset) | (u16(bytes, offset + 2) << 16);
}

bool isIcon(std::string_view bytes) {
    // An icon directory: a zero word, type 1, then a count of 16-byte entries.
    if (bytes.size() < 6 || u16(bytes, 0) != 0 || u16(bytes, 2) != 1) return false;
    const std::uint64_t count = u16(bytes, 4);
    // Counted in 64 bits so that offset + size below cannot wrap. With a count of 2 the directory
    // ends at byte 38, and every image must start at or after it.
    const std::uint64_t directoryEnd = 6 + 16 * count;
    if (count == 0 || directoryEnd > bytes.size()) return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::size_t entry = static_cast<std::size_t>(6 + 16 * i);
        const std::uint64_t size = u32(bytes, entry + 8), offset = u32(bytes, entry + 12);
        // Each entry holds its image size at byte 8 and its data offset at byte 12. An empty
        // image, or one reaching past the end of the bytes, refuses the whole file.
        if (size == 0 || offset < directoryEnd || offset + size > bytes.size()) return false;
    }
    return true;
}

// An enhanced metafile: its first record is the header (type 1) with the signature " EMF", and the
// sizes it gives for itself and the whole metafile lie within the file.
bool isEnhancedMetafile(std::string_view bytes) {
    constexpr std::size_t kMinHeader = 88;
    if (bytes.size() < kMinHeader || u32(bytes, 0) != 1 || u32(bytes, 40) != 0x464D4520) return false;
    const std::uint32_t headerSize = u32(bytes, 4), totalSize = u32(bytes, 48);
    // The header must fit in the declared metafile, and the declared metafile must fit in the
    // bytes given.
    return headerSize >= kMinHeader && headerSize <= totalSize && totalSize <= bytes.size();
}

// A Windows metafile, with or without the placeable header before its own header.
bool isWindowsMetafile(std::string_view bytes) {
    std::size_t start = 0;
    // The placeable header is 22 bytes, so the metafile's own header starts after it.
    if (bytes.size() >= 4 && u32(bytes, 0) == 0x9AC6CDD7) start = 22;
    if (bytes.size() < start + 18) return false;
    const std::uint32_t type = u16(bytes, start), headerWords = u16(bytes, start + 2);
    const std::uint32_t version = u16(bytes, start + 4);
    const std::uint64_t words = u32(bytes, start + 6);
    // The size is counted in 16-bit words, hence 2 * words. The subtraction cannot wrap because
    // the check above ensured start + 18 bytes exist.
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300) &&
           words >= 9 && 2 * words <= bytes.size() - start;
}

struct KindByExtension {
    const char* extension;
    PictureKind kind;
    std::optional<PictureFormat> format; // none for icons and metafiles
};

// kindOfExtension returns the first entry that matches, so each extension is listed once.
constexpr KindByExtension kKinds[] = {
    {"bmp", PictureKind::Bitmap, PictureFormat::Bmp},
    {"dib", PictureKind::Bitmap, PictureFormat::Bmp},
    {"ico", PictureKind::Icon, std::nullopt},
    {"emf", PictureKind::Metafile, std::nullopt},
    {"wmf", PictureKind::Metafile, std::nullopt},
    {"jpg", PictureKind::Encoded, PictureFormat::Jpeg},
    {"jpeg", PictureKind::Encoded, PictureFormat::Jpeg},
    {"jpe", PictureKind::Encoded, PictureFormat::Jpeg},
    {"jfif", PictureKind::Encoded, PictureFormat::Jpeg},
    {"png", PictureKind::Encoded, PictureFormat::Png},
    {"gif", PictureKind::Encoded, PictureFormat::Gif},
    {"tif", PictureKind::Encoded, PictureFormat::Tiff},
    {"tiff", PictureKind::Encoded, PictureFormat::Tiff},
};

const KindByExtension* kindOfExtension(const std::optional<std::string_view>& extension) {
    if (!extension) return nullptr;
    for (const KindByExtension& known : kKinds)
        if (utf8Text().sameText(*extension, known.extension)) return &known;
    return nullptr;
}

} // namespace

PictureKind pictureKindOf(const std::string& path) {
    const std::optional<std::string_view> extension = extensionOf(path);
    if (!extension || extension->empty()) throw Error("画像ファイルに拡張子がありません");
    if (const KindByExtension* known = kindOfExtension(extension)) return known->kind;
    throw Error(formatMessage("この種類の画像ファイルは表示できません (.%s)", std::string(*extension)));
}

std::vector<std::string> desktopPictureExtensions(const std::vector<std::string>& decoderExtensions) {
    // bmp and dib always come first. With no decoder list, the Encoded entries of kKinds follow
    // them.
    std::vector<std::string> extensions{"bmp", "dib"};
    if (decoderExtensions.empty()) {
        for (const KindByExtension& known : kKinds)
            if (known.kind == PictureKind::Encoded) extensions.emplace_back(known.extension);
        return extensions;
    }
    // The duplicate check uses exact comparison, not sameText, so a listed "BMP" would still be
    // added beside "bmp".
    for (const std::string& listed : decoderExtensions)
        if (std::ranges::find(extensions, listed) == extensions.end()) extensions.push_back(listed);
    return extensions;
}

bool isDesktopPictureName(const std::string& name, const std::vector<std::string>& extensions) {
    // A name without a dot matches nothing. An empty extension matches only an empty string in the
    // list.
    const std::optional<std::string_view> extension = extensionOf(name);
    return extension && std::ranges::any_of(extensions, [&](const std::string& known) {
               return utf8Text().sameText(*extension, known);
           });
}

std::optional<PictureFormat> pictureFormatOfName(const std::string& name) {
    // nullopt both for an unknown extension and for icons and metafiles, which carry no format in
    // kKinds.
    const KindByExtension* known = kindOfExtension(extensionOf(name));
    return known ? known->format : std::nullopt;
}

Picture loadPictureFromBytes(const std::string& path, std::string_view bytes) {
    Picture picture;
    // Throws before the bytes are looked at when the extension is missing or unknown.
    picture.kind = pictureKindOf(path);
    switch (picture.kind) {
    case PictureKind::Bitmap: picture.bitmap = decodeBmp(bytes); break;
    case PictureKind::Icon:
        if (!isIcon(bytes)) throw Error("アイコン画像が正しくありません");
        break;
    case PictureKind::Metafile:
        // Either extension takes either kind of metafile: both load as the same picture.
        if (!isEnhancedMetafile(bytes) && !isWindowsMetafile(bytes))
            throw Error("メタファイル画像が正しくありません");
        break;
    // Encoded pictures come back with only their kind set. None cannot arrive here, since
    // pictureKindOf throws rather than return a kind kKinds lacks.
    case PictureKind::Encoded:
    case PictureKind::None: break;
    }
    return picture;
}

} // namespace tolmarin
