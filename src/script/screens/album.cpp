/*
 * Runs the CG album: it reads the `cgalbum` layout, starts the album music and lets a
 * GalleryScreen choose entries, each unlocked by a case-insensitive lookup of its flag in the
 * album list of g_SystemRecords. A chosen entry's codes are split at commas and shown full screen
 * in a loop. The gallery is hidden meanwhile and built again afterwards, which loads its pictures
 * again.
 */
#include "script/screens/album.h"

#include <string>
#include <vector>

#include "script/base/frame.h"
#include "script/base/game_config.h"
#include "script/base/game_data.h"
#include "script/base/input_map.h"
#include "script/base/story_state.h"
#include "script/present/picture_presenters.h"
#include "script/present/screen_parts.h"
#include "script/present/sound_presenters.h"
#include "script/save/save_slots.h"
#include "script/screens/gallery_page.h"
#include "textscript/text_util.h"

namespace {

constexpr GalleryScreen::Pictures kAlbumPictures{u"title/cg_p%d", u"title/cg_thumb1"};

bool IsSeen(const CStringW& flag) { return AlbumListContains(flag.GetString()); }

// The entry's CG codes: its text split at ','; an empty piece is a code too.
std::vector<std::u16string> SplitCodes(const CStringW& text) {
  // Starting with one empty code makes an empty text one empty code, and "a,,b" three codes: "a",
  // "", "b".
  std::vector<std::u16string> codes(1);
  for (const char16_t* unit = text.GetString(); *unit != u'\0'; ++unit) {
    if (*unit == u',') {
      codes.emplace_back();
    } else {
      codes.back().push_back(*unit);
    }
  }
  return codes;
}

// The entry's CGs in turn, from the first again after the last, until one is stopped.
void ShowEntry(const GalleryEntry& entry) {
  const std::vector<std::u16string> codes = SplitCodes(entry.codes);
  // The vector never ends empty, so the modulo has at least 1 to divide by; with "a,b" the CGs run
  // a, b, a, b… until a right press returns 0.
  for (size_t i = 0; ShowCgFull(codes[i].c_str()) != 0; i = (i + 1) % codes.size()) {
  }
}

}  // namespace

bool AlbumListContains(std::u16string_view name) {
  for (const std::u16string& seen : g_SystemRecords.album) {
    if (TextScript::EqualsNoCase(seen, name)) return true;
  }
  return false;
}

int32_t ShowCgFull(const char16_t* code) {
  const Screens::SurfaceRef picture(LoadCgPicture(code));
  Screens::ScreenSprites sprites;
  sprites.Add(picture.get(), nullptr, 0, 0, BLTOP_COPY);
  for (;;) {
    YieldFrame();
    // Left is checked first, so a frame with both buttons pressed goes on.
    if (g_Input.pressed & GB_MOUSE_L) return 1;
    if (g_Input.pressed & GB_MOUSE_R) return 0;
  }
}

void ShowCgAlbum() {
  const GalleryLayout layout = ReadGalleryLayout(*LoadConfigXml(g_GameData.script), u"cgalbum");
  PlayBgmOrVoice(kMusicChannel, g_SystemConfig.strAlbumBgm.GetString(), false);
  GalleryScreen screen(layout, kAlbumPictures, &IsSeen);
  screen.Build();
  // Hide first so the CG stands alone; Build then rebuilds the same page, since the page number
  // survives, and asks every entry's unlock test again.
  while (const GalleryEntry* entry = screen.Choose()) {
    screen.Hide();
    ShowEntry(*entry);
    screen.Build();
  }
}
