// The game configuration file "config.xml", a member of the script archive: the protagonist's
// default names, where the title buttons stand, the number of ending pictures, the title and album
// music, where figures stand, the backlog's face icons, and the pages, thumbnails and buttons of
// the CG album and the scene replay.
//
// The file is read and parsed afresh by each reader and the tree freed again: once per program
// start for the `system` section (ReadConfigXml), and by the album, the replay and the backlog each
// time they open, for their own sections. Element and attribute names are compared exactly. A
// missing file, a file that does not parse, or a missing section, element or required attribute
// raises an error object that names what is missing (for a file that does not parse, the line and
// column, in characters from 1, where it stops being well formed: "config.xml(12:5): not a
// well-formed document"); a value whose numbers do not all scan leaves the targets of those that do
// not as they were, and the debug output names the element, the attribute and the value. Every
// number must lie in the range its screen can use (places on or near the 800 x 600 screen, sizes
// up to the screen's, places inside pictures up to 32767 pixels, a count of ending pictures up to
// 99); one outside it raises an error object that names it and its range.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "lib/archive/archive.h"
#include "lib/cstringw.h"
#include "lib/xml/xml_document.h"
#include "platform/system/win_types.h"
#include "script/save/save_records.h"

// One row of a figure position table: a figure whose code begins with `key` (upper case; '*'
// matches every figure) stands at `x`.
struct FigurePosition {
  char16_t key;
  int32_t x;
  friend bool operator==(const FigurePosition&, const FigurePosition&) = default;
};

// What the `system` section sets for the whole run (the default names go to the COMMON record).
struct SystemConfig {
  win::POINT ptTitleMenu;     // title / menu: top-left corner of the title screen's buttons
  int32_t nEndingCount = 0;   // ending / credit: ending pictures "ed01" up to this number
  CStringW strTitleBgm;       // bgm of mode "title"
  CStringW strAlbumBgm;       // bgm of mode "cgmode"
  std::vector<FigurePosition> rightFigures;  // chr: figures of the script command CHR
  std::vector<FigurePosition> leftFigures;   // chl: figures of the script command CHL
  friend bool operator==(const SystemConfig&, const SystemConfig&) = default;
};

extern SystemConfig g_SystemConfig;

// Reads the member "config.xml" of the archive whole and parses it; a file that looks like UTF-8 is
// named in the debug output (lib/utf8_look_alike.h). A missing member is "config.xml: not found",
// followed by " in <archive_name>" when the name is given.
std::unique_ptr<XmlNode> LoadConfigXml(IArchive* archive, std::u16string_view archive_name = {});

// Once per program start: the `system` section of the archive's "config.xml" into g_SystemConfig,
// and `name` / `first` and `last` into the two names of `common` (cut to 63 units). `archive_name`
// as for LoadConfigXml.
void ReadConfigXml(IArchive* script_archive, CommonRecord& common, std::u16string_view archive_name = {});
void ReadSystemSection(const XmlNode& root, CommonRecord& common, SystemConfig& config);

// The x of a figure: the first row whose key is the upper-cased first character of the code, or
// '*'; 0 when no row matches.
int32_t FindFigureX(const std::vector<FigurePosition>& table, char16_t code_first);

// One face icon of the backlog: voices whose name begins with `letter` show the 48 x 48 icon at
// (0, 48 x row) of "title/backlogface".
struct BacklogFace {
  char16_t letter;  // upper case
  int32_t row;
};

// `system` / `backlog` / `face`, in document order.
std::vector<BacklogFace> ReadBacklogFaces(const XmlNode& root);

// A button: it stands at (x, y) on the screen, w x h; its normal look is the w x h rectangle at
// (nx, ny) of the page picture, its lit look the one at (lx, ly).
struct GalleryButton {
  int32_t x, y, w, h, nx, ny, lx, ly;
};

struct GalleryEntry {
  int32_t number;   // across pages; the entry's row in the thumbnail picture
  win::POINT pos;   // top-left corner of the thumbnail on the screen
  CStringW flag;    // the recorded name that unlocks it (the replay: also its label)
  CStringW codes;   // the element text: the album's comma-separated CG codes
};

struct GalleryPage {
  std::vector<GalleryEntry> entries;  // the page's `cg` children
};

// The `cgalbum` or `sceneplay` section.
struct GalleryLayout {
  int32_t width = 140;     // one thumbnail, on screen and in the thumbnail picture
  int32_t height = 105;
  int32_t thumbLitX = 0;   // thumbsize: x of the lit looks in the thumbnail picture
  int32_t thumbStep = 0;   // thumbsize: vertical step from one entry's row to the next
  GalleryButton exit{}, prev{}, next{};
  std::vector<GalleryPage> pages;
  // The sum of the numbers of children of every page: the row of the locked look.
  int32_t totalEntries = 0;
};

GalleryLayout ReadGalleryLayout(const XmlNode& root, const char16_t* section);
