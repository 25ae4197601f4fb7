#pragma once
// Picture files by kind: the kind comes from the file name's extension, the content must be a valid
// picture of that kind. Bitmaps are decoded here; JPEG, PNG, GIF and TIFF pictures by the system's
// imaging component (PictureSource.h); icons and metafiles are checked and carried as their kind alone
// (the program shows them as an empty bitmap). Where a bitmap or an encoded picture is read, what the
// file is, its content tells (PictureHeader.h): the extension only says that it is a picture.
#include "graphics/Bitmap.h"
#include "graphics/PictureHeader.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolmarin {

// Encoded: JPEG, PNG, GIF or TIFF, which the system's imaging component decodes.
enum class PictureKind { None, Bitmap, Icon, Metafile, Encoded };

struct Picture {
    PictureKind kind = PictureKind::None;
    Bitmap bitmap; // the decoded pixels of a Bitmap picture; empty for the other kinds
};

// The kind named by the path's extension, in any letter case: "bmp" and "dib" Bitmap, "ico" Icon, "emf"
// and "wmf" Metafile, "jpg", "jpeg", "jpe", "jfif", "png", "gif", "tif" and "tiff" Encoded. Any other
// extension, or none, throws Error naming it.
PictureKind pictureKindOf(const std::string& path);

// The kinds a desktop of Windows Vista or later takes as its wallpaper, by extension (lower case, without
// the dot): bitmaps first, then those of the system's installed decoders (decoderExtensions, as
// PictureDecoder gives them); where the system lists none, the imaging component's usual ones (JPEG,
// PNG, GIF, TIFF).
std::vector<std::string> desktopPictureExtensions(const std::vector<std::string>& decoderExtensions);

// True for a file name whose extension, in any letter case, is one of these.
bool isDesktopPictureName(const std::string& name, const std::vector<std::string>& extensions);

// The format a file name's extension names, in any letter case: "bmp" and "dib" Bmp, "jpg", "jpeg",
// "jpe" and "jfif" Jpeg, "png" Png, "gif" Gif, "tif" and "tiff" Tiff; nothing for any other extension
// (icons and metafiles included) or none. What the file holds, only its content tells (PictureHeader.h).
std::optional<PictureFormat> pictureFormatOfName(const std::string& name);

// Loads a picture from the file content, by the kind its path names. Throws Error for an unknown
// extension and for content that is not a valid picture of that kind. An encoded picture is not looked
// at here: it comes back as its kind alone.
Picture loadPictureFromBytes(const std::string& path, std::string_view bytes);

} // namespace tolmarin
