#include "script/base/game_config.h"

#include <cstdlib>

#include "lib/debug_print.h"
#include "lib/error.h"
#include "lib/utf8_look_alike.h"
#include "lib/wide.h"
#include "platform/display/screen_size.h"
#include "script/base/number_text.h"

SystemConfig g_SystemConfig;

namespace {

constexpr const char16_t* kConfigXml = u"config.xml";

// What each number may be: what its screen can use on the 800 x 600 screen. A value outside its
// range is refused with an error object that names it, so no screen computes with it.
struct NumberRange {
  int32_t min;
  int32_t max;
};
// A place on the screen: on it, or off it by no more than its size, so that a part may stand
// partly or wholly outside.
constexpr NumberRange kScreenX{-Platform::kScreenWidth, Platform::kScreenWidth};
constexpr NumberRange kScreenY{-Platform::kScreenHeight, Platform::kScreenHeight};
// A button or thumbnail: at least a pixel, at most the screen.
constexpr NumberRange kWidth{1, Platform::kScreenWidth};
constexpr NumberRange kHeight{1, Platform::kScreenHeight};
// A place inside a picture (a page picture, the strip of thumbnail rows, the face icons): pictures
// are taken to be at most this many pixels on a side, the largest a sprite can show (its sizes are
// 16-bit).
constexpr int32_t kMaxPictureSide = 32767;
constexpr NumberRange kPictureCoordinate{0, kMaxPictureSide};
// The ending pictures "ed01" up to "ed99".
constexpr NumberRange kEndingCount{0, 99};
// The 48 x 48 face icon of a row lies inside the picture.
constexpr int32_t kFaceSide = 48;
constexpr NumberRange kFaceRow{0, kMaxPictureSide / kFaceSide - 1};

int32_t RequireInRange(int32_t value, NumberRange range, const char16_t* name, const CStringW& path) {
  if (value < range.min || value > range.max) {
    TOVI_RAISE(u"config.xml: %s of %s is %d, outside %d to %d", name, path.GetString(), value, range.min,
               range.max);
  }
  return value;
}

const XmlNode& RequireChild(const XmlNode& parent, const char16_t* name, const CStringW& path) {
  const XmlNode* child = parent.FindChild(name);
  if (child == nullptr) {
    TOVI_RAISE(u"config.xml: no element %s%s%s", path.GetString(), path.IsEmpty() ? u"" : u"/", name);
  }
  return *child;
}

const CStringW& RequireAttribute(const XmlNode& node, const char16_t* name, const CStringW& path) {
  const XmlAttribute* attribute = node.FindAttribute(name);
  if (attribute == nullptr) TOVI_RAISE(u"config.xml: no attribute %s of %s", name, path.GetString());
  return attribute->value;
}

// Reads `count` numbers of the value into `values`. Those that do not scan keep what the targets
// held, their defaults, and the game raises no error: the debug output names the value.
void ScanNumbers(const CStringW& text, int32_t* values, int count, const char16_t* name, const CStringW& path) {
  const int scanned = ScanIntegers(text.View(), values, count);
  if (scanned < count) {
    DebugPrint(u"config.xml: %s of %s is '%s': %d of %d numbers read; what was not read keeps its default\n", name,
               path.GetString(), text.GetString(), scanned, count);
  }
}

// "%d" or "%d,%d": the values that scan are stored, the others stay; what is stored must lie in
// its range.
void ScanInto(const CStringW& text, int32_t& value, NumberRange range, const char16_t* name, const CStringW& path) {
  ScanNumbers(text, &value, 1, name, path);
  RequireInRange(value, range, name, path);
}

void ScanInto(const CStringW& text, win::POINT& point, NumberRange x_range, NumberRange y_range,
              const char16_t* name, const CStringW& path) {
  int32_t values[2] = {point.x, point.y};
  ScanNumbers(text, values, 2, name, path);
  point = {RequireInRange(values[0], x_range, name, path), RequireInRange(values[1], y_range, name, path)};
}

// A position on the screen.
void ScanInto(const CStringW& text, win::POINT& point, const char16_t* name, const CStringW& path) {
  ScanInto(text, point, kScreenX, kScreenY, name, path);
}

char16_t ToUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c; }

char16_t FirstCharacter(const CStringW& text) { return text.IsEmpty() ? u'\0' : text[0]; }

void ReadFigureTable(const XmlNode& system, const char16_t* side, std::vector<FigurePosition>& table) {
  CStringW path = CStringW(u"system/") + side;
  table.clear();
  for (const XmlNode* pos : RequireChild(system, side, u"system").FindChildren(u"pos")) {
    char16_t key = FirstCharacter(RequireAttribute(*pos, u"name", path + u"/pos"));
    int32_t x = 0;
    ScanInto(RequireAttribute(*pos, u"x", path + u"/pos"), x, kScreenX, u"x", path + u"/pos");
    table.push_back({key == u'*' ? key : ToUpper(key), x});
  }
}

GalleryButton ReadButton(const XmlNode& section, const char16_t* name, const CStringW& path) {
  // Where it stands on the screen, its size, and where its two looks lie in the page picture.
  constexpr NumberRange kRanges[8] = {kScreenX, kScreenY, kWidth, kHeight, kPictureCoordinate,
                                      kPictureCoordinate, kPictureCoordinate, kPictureCoordinate};
  int32_t v[8] = {};
  if (ScanIntegers(RequireAttribute(section, name, path).View(), v, 8) != 8) {
    TOVI_RAISE(u"config.xml: attribute %s of %s needs eight numbers", name, path.GetString());
  }
  for (int i = 0; i < 8; ++i) RequireInRange(v[i], kRanges[i], name, path);
  return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
}

}  // namespace

std::unique_ptr<XmlNode> LoadConfigXml(IArchive* archive, std::u16string_view archive_name) {
  uint64_t size = 0;
  void* bytes = archive ? ReadArchiveText(archive, kConfigXml, nullptr, &size) : nullptr;
  if (bytes == nullptr) {
    if (archive_name.empty()) TOVI_RAISE(u"config.xml: not found");
    TOVI_RAISE(u"config.xml: not found in %s", std::u16string(archive_name).c_str());
  }
  std::unique_ptr<void, decltype(&std::free)> owned(bytes, &std::free);
  ReportUtf8LookAlike(kConfigXml, {static_cast<const char*>(bytes), static_cast<size_t>(size)});
  XmlPosition error_at;
  std::unique_ptr<XmlNode> root = ParseXmlDocument(bytes, static_cast<size_t>(size), kXmlTrimText, &error_at);
  if (root == nullptr) {
    TOVI_RAISE(u"config.xml(%d:%d): not a well-formed document", error_at.line, error_at.column);
  }
  return root;
}

void ReadConfigXml(IArchive* script_archive, CommonRecord& common, std::u16string_view archive_name) {
  std::unique_ptr<XmlNode> root = LoadConfigXml(script_archive, archive_name);
  ReadSystemSection(*root, common, g_SystemConfig);
}

void ReadSystemSection(const XmlNode& root, CommonRecord& common, SystemConfig& config) {
  config.rightFigures.clear();
  config.leftFigures.clear();
  const XmlNode& system = RequireChild(root, u"system", u"");
  const XmlNode& name = RequireChild(system, u"name", u"system");
  CopyToField(common.first_name, RequireAttribute(name, u"first", u"system/name").View());
  CopyToField(common.second_name, RequireAttribute(name, u"last", u"system/name").View());
  ScanInto(RequireAttribute(RequireChild(system, u"title", u"system"), u"menu", u"system/title"), config.ptTitleMenu,
           u"menu", u"system/title");
  ScanInto(RequireAttribute(RequireChild(system, u"ending", u"system"), u"credit", u"system/ending"),
           config.nEndingCount, kEndingCount, u"credit", u"system/ending");
  for (const XmlNode* bgm : system.FindChildren(u"bgm")) {
    const CStringW& mode = RequireAttribute(*bgm, u"mode", u"system/bgm");
    if (mode == u"title") {
      config.strTitleBgm = RequireAttribute(*bgm, u"name", u"system/bgm");
    } else if (mode == u"cgmode") {
      config.strAlbumBgm = RequireAttribute(*bgm, u"name", u"system/bgm");
    }
  }
  ReadFigureTable(system, u"chr", config.rightFigures);
  ReadFigureTable(system, u"chl", config.leftFigures);
}

int32_t FindFigureX(const std::vector<FigurePosition>& table, char16_t code_first) {
  char16_t key = ToUpper(code_first);
  for (const FigurePosition& row : table) {
    if (row.key == key || row.key == u'*') return row.x;
  }
  return 0;
}

std::vector<BacklogFace> ReadBacklogFaces(const XmlNode& root) {
  const XmlNode& backlog = RequireChild(RequireChild(root, u"system", u""), u"backlog", u"system");
  std::vector<BacklogFace> faces;
  for (const XmlNode* face : backlog.FindChildren(u"face")) {
    BacklogFace row{ToUpper(FirstCharacter(RequireAttribute(*face, u"chr", u"system/backlog/face"))), 0};
    ScanInto(RequireAttribute(*face, u"number", u"system/backlog/face"), row.row, kFaceRow, u"number",
             u"system/backlog/face");
    faces.push_back(row);
  }
  return faces;
}

GalleryLayout ReadGalleryLayout(const XmlNode& root, const char16_t* section_name) {
  const XmlNode& section = RequireChild(root, section_name, u"");
  CStringW path(section_name);
  GalleryLayout layout;
  if (const XmlAttribute* width = section.FindAttribute(u"width")) {
    ScanInto(width->value, layout.width, kWidth, u"width", path);
  }
  if (const XmlAttribute* height = section.FindAttribute(u"height")) {
    ScanInto(height->value, layout.height, kHeight, u"height", path);
  }
  if (const XmlAttribute* thumbsize = section.FindAttribute(u"thumbsize")) {
    win::POINT lit_and_step{layout.thumbLitX, layout.thumbStep};
    ScanInto(thumbsize->value, lit_and_step, kPictureCoordinate, kPictureCoordinate, u"thumbsize", path);
    layout.thumbLitX = lit_and_step.x;
    layout.thumbStep = lit_and_step.y;
  }
  layout.exit = ReadButton(section, u"exit", path);
  layout.prev = ReadButton(section, u"prev", path);
  layout.next = ReadButton(section, u"next", path);
  CStringW cg_path = path + u"/page/cg";
  int32_t first = 0;
  for (const XmlNode* page : section.FindChildren(u"page")) {
    GalleryPage& built = layout.pages.emplace_back();
    int32_t number = first;
    for (const XmlNode* cg : page->FindChildren(u"cg")) {
      GalleryEntry entry{number++, {}, {}, cg->GetText()};
      ScanInto(RequireAttribute(*cg, u"pos", cg_path), entry.pos, u"pos", cg_path);
      entry.flag = RequireAttribute(*cg, u"flag", cg_path);
      built.entries.push_back(std::move(entry));
    }
    // Every child of a page counts, so a page is expected to hold nothing but cg elements.
    first += static_cast<int32_t>(page->children.size());
  }
  layout.totalEntries = first;
  // The row of the locked look, after every entry's, must lie inside the thumbnail picture too.
  const int64_t locked_bottom = int64_t{first} * layout.thumbStep + layout.height;
  if (locked_bottom > kMaxPictureSide) {
    TOVI_RAISE(u"config.xml: thumbsize of %s: the locked look after %d entries %d apart ends at row %lld, past %d",
               path.GetString(), first, layout.thumbStep, locked_bottom, kMaxPictureSide);
  }
  return layout;
}
