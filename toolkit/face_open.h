// Opening one face of a font file through FreeType: a collection (.ttc,
// .otc) holds several, and an index past its last is refused by name.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <span>
#include <string>

#include "make_status.h"

namespace font_maker {

// Face faceIndex of the file into *face (the caller closes it). The bytes
// must outlive the face.
inline MakeStatus OpenFace(FT_Library library, std::span<const std::uint8_t> file, std::int32_t faceIndex,
                           FT_Face* face) {
    *face = nullptr;
    if (FT_New_Memory_Face(library, file.data(), static_cast<FT_Long>(file.size()), 0, face) != 0) {
        *face = nullptr;
        return Fail(MakeError::FaceUnusable, "neither a BMFont file nor a face FreeType can open");
    }
    const FT_Long faces = (*face)->num_faces;
    if (faceIndex == 0) return {};
    FT_Done_Face(*face);
    *face = nullptr;
    if (faceIndex < 0 || faceIndex >= faces)
        return Fail(MakeError::FaceUnusable,
                    "face index " + std::to_string(faceIndex) + " is out of range: the file has " +
                        std::to_string(faces) + (faces == 1 ? " face (index 0)" : " faces (indices 0 to " +
                                                                                     std::to_string(faces - 1) + ")"));
    if (FT_New_Memory_Face(library, file.data(), static_cast<FT_Long>(file.size()), faceIndex, face) != 0) {
        *face = nullptr;
        return Fail(MakeError::FaceUnusable, "face " + std::to_string(faceIndex) + " of the file cannot be opened");
    }
    return {};
}

}  // namespace font_maker
