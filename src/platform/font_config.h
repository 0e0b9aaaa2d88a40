// fontconfig's configuration, loaded once for the font layer and the font list and freed at exit
// unless the desktop toolkit shares it (font.h).
#pragma once

namespace Platform {

bool InitFontConfig();

}  // namespace Platform
