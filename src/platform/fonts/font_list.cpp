/*
 * Lists the installed fixed-pitch Japanese faces through fontconfig, and names the face that a
 * given face name would be drawn with. Both go through FaceName, so a drawn face's name can be
 * looked up in the list as it stands. The list asks fontconfig for scalable faces that cover "ja",
 * keeps those with fixed spacing, and drops duplicate names and names that would not fit a face
 * name field.
 */
#include "platform/fonts/font_list.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "platform/fonts/font_config.h"
#include "platform/system/text_codec.h"

namespace Platform {
namespace {

constexpr size_t kFaceNameUnits = 32;  // with the terminator

// The family name in Japanese when the face has one, else its first family name.
std::string FaceName(FcPattern* font) {
  FcChar8* first = nullptr;
  // A face without a first family name gets no name at all; otherwise `first` is the fallback when
  // no family name is tagged Japanese.
  if (FcPatternGetString(font, FC_FAMILY, 0, &first) != FcResultMatch || !first) return {};
  FcChar8* name = nullptr;
  FcChar8* language = nullptr;
  // FC_FAMILY and FC_FAMILYLANG are parallel lists: the i-th language tags the i-th family name,
  // so the first name tagged "ja" wins.
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (FcPatternGetString(font, FC_FAMILYLANG, i, &language) == FcResultMatch && language &&
        FcStrCmpIgnoreCase(language, reinterpret_cast<const FcChar8*>("ja")) == 0) {
      return reinterpret_cast<const char*>(name);
    }
  }
  return reinterpret_cast<const char*>(first);
}

}  // namespace

std::vector<std::u16string> ListFixedPitchJapaneseFonts() {
  std::vector<std::u16string> names;
  if (!InitFontConfig()) return names;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SPACING, FC_SCALABLE, nullptr);
  if (pattern && objects) {
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (FcFontSet* fonts = FcFontList(nullptr, pattern, objects)) {
      for (int i = 0; i < fonts->nfont; ++i) {
        int spacing = FC_PROPORTIONAL;
        // A face that reports no spacing is skipped. Faces whose spacing is FC_DUAL or above pass,
        // so mono and charcell faces are kept along with dual ones.
        if (FcPatternGetInteger(fonts->fonts[i], FC_SPACING, 0, &spacing) != FcResultMatch || spacing < FC_DUAL) continue;
        const std::u16string name = Utf8ToUtf16(FaceName(fonts->fonts[i]));
        // A name of 31 UTF-16 units fits with its terminator; one of 32 or more does not and is
        // dropped.
        if (name.empty() || name.front() == u'@' || name.size() >= kFaceNameUnits) continue;
        // A linear search keeps fontconfig's order and only the first occurrence when several
        // fonts share one family name, as a regular and a bold file do.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
      }
      FcFontSetDestroy(fonts);
    }
  }
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  return names;
}

std::u16string ListNameOfDrawnFace(const char16_t* face_name) {
  // MatchFace hands over its pattern, which is destroyed once the name has been copied out.
  FcPattern* face = MatchFace(face_name);
  if (!face) return {};
  const std::u16string name = Utf8ToUtf16(FaceName(face));
  FcPatternDestroy(face);
  return name;
}

}  // namespace Platform
