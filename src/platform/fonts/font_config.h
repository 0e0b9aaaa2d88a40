// fontconfig's configuration, loaded once for the font layer and the font list and freed at exit
// unless the desktop toolkit shares it (font.h).
#pragma once

#include <fontconfig/fontconfig.h>

namespace Platform {

[[nodiscard]] bool InitFontConfig();

// The installed face that the font layer draws a face name (LOGFONTW's, at most 32 units) with,
// prepared for rendering: fontconfig's match with Japanese coverage, or a fixed-pitch Japanese face
// for the system's fixed-pitch names (font.h). Null when there is none; the caller destroys it.
FcPattern* MatchFace(const char16_t* face_name);

}  // namespace Platform
