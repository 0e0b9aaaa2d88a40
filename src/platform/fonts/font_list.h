// The installed fonts that the settings dialog offers: Japanese faces of fixed pitch, as
// fontconfig reports them (language "ja", spacing "mono" or "dual"), scalable.
#pragma once

#include <string>
#include <vector>

namespace Platform {

// One name per face, in fontconfig's order without duplicates: the face's Japanese family name
// when it has one, else its first family name; each resolves through CreateFontIndirect (font.h)
// to that face. Names that do not fit a face name field (32 units with the terminator) or that
// begin with '@' are left out.
std::vector<std::u16string> ListFixedPitchJapaneseFonts();

// The name that the list above gives the face a font of this face name (at most 32 units) is drawn
// with by CreateFontIndirect, e.g. "IPA明朝" for "ＭＳ 明朝" where that is not installed; empty when
// no face is found. The list offers the face only when it holds this name.
std::u16string ListNameOfDrawnFace(const char16_t* face_name);

}  // namespace Platform
