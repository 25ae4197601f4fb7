#pragma once
// Picture files by kind: the kind comes from the file name's extension, the content must be a valid
// picture of that kind. Only bitmaps are decoded to pixels; icons and metafiles are checked and
// carried as their kind alone (the program shows them as an empty bitmap).
#include "graphics/Bitmap.h"

#include <string>
#include <string_view>

namespace tolmarin {

enum class PictureKind { None, Bitmap, Icon, Metafile };

struct Picture {
    PictureKind kind = PictureKind::None;
    Bitmap bitmap; // the decoded pixels of a Bitmap picture; empty for the other kinds
};

// The kind named by the path's extension, in any letter case: "bmp" Bitmap, "ico" Icon, "emf" and
// "wmf" Metafile. Any other extension, or none, throws Error naming it.
PictureKind pictureKindOf(const std::string& path);

// Loads a picture from the file content, by the kind its path names. Throws Error for an unknown
// extension and for content that is not a valid picture of that kind.
Picture loadPictureFromBytes(const std::string& path, std::string_view bytes);

} // namespace tolmarin
