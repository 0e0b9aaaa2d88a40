// The demo game's data as the game reads it: the three archives and the development folders hold
// the same members; the story compiles with its tables; config.xml reads; every picture decodes to
// the size its screen expects; every sound decodes; and every name that the story, the tables and
// the configuration use resolves to a member.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dxdraw/picture/picture_bmp.h"
#include "dxdraw/picture/picture_jpeg.h"
#include "dxdraw/picture/picture_png.h"
#include "dxdraw/picture/picture_tiff.h"
#include "lib/archive/archive.h"
#include "lib/error.h"
#include "lib/utf8_look_alike.h"
#include "platform/system/text_codec.h"
#include "script/base/game_config.h"
#include "script/text/system_picture_layout.h"
#include "sound/ogg_stream.h"
#include "sound/sound_engine.h"
#include "sound/stream_reader.h"
#include "textscript/script_model.h"
#include "support/test_main.h"

namespace {

const std::string kData = TOVI_DEMO_DATA_DIR;

struct Release {
  void operator()(IUnknown* object) const { object->Release(); }
};
using ArchivePtr = std::unique_ptr<IArchive, Release>;

ArchivePtr OpenSaf(const std::string& name) {
  return ArchivePtr(OpenSafArchive(Platform::Utf8ToUtf16(kData + "/" + name).c_str()));
}

ArchivePtr OpenFolder(const std::string& name) {
  return ArchivePtr(OpenDirArchive(Platform::Utf8ToUtf16(kData + "/" + name).c_str()));
}

std::vector<uint8_t> ReadMember(IArchive* archive, std::u16string_view path) {
  uint64_t size = 0;
  void* data = ReadArchiveMember(archive, std::u16string(path).c_str(), nullptr, &size);
  if (!data) return {};
  std::vector<uint8_t> bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  std::free(data);
  return bytes;
}

// The members of an archive, upper-cased paths to the paths as stored (names match without case).
std::map<std::u16string, std::u16string> Members(IArchive* archive) {
  std::map<std::u16string, std::u16string> members;
  for (const ARCHIVEENTRYINFO& entry : archive->Enumerate()) {
    std::u16string key = entry.path;
    for (char16_t& c : key) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    members[key] = entry.path;
  }
  return members;
}

std::u16string Upper(std::u16string text) {
  for (char16_t& c : text) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  return text;
}

class DemoData : public ::testing::Test {
 protected:
  void SetUp() override {
    system_ = OpenSaf("system.saf");
    script_ = OpenSaf("script.saf");
    sound_ = OpenSaf("sound.saf");
    ASSERT_TRUE(system_ && script_ && sound_) << "the demo data is missing from " << kData;
    script_members_ = Members(script_.get());
    sound_members_ = Members(sound_.get());
  }

  // The picture member that the game's loader would take for a base name (".jpg", ".tif", ".png",
  // ".bmp" in that order), or empty.
  std::u16string FindPicture(std::u16string_view base) const {
    for (const char16_t* ext : {u".JPG", u".TIF", u".PNG", u".BMP"}) {
      auto found = script_members_.find(Upper(std::u16string(base)) + ext);
      if (found != script_members_.end()) return found->second;
    }
    return {};
  }

  bool HasSound(const std::u16string& folder, std::u16string_view name) const {
    return sound_members_.count(Upper(folder + std::u16string(name) + u".ogg")) != 0;
  }

  ArchivePtr system_, script_, sound_;
  std::map<std::u16string, std::u16string> script_members_, sound_members_;
};

// Width and height of a decoded picture member; (0, 0) when it does not decode.
std::pair<int, int> DecodedSize(IArchive* archive, const std::u16string& path) {
  std::vector<uint8_t> bytes = ReadMember(archive, path);
  std::u16string ext = Upper(path.substr(path.size() - 4));
  const win::BITMAPINFOHEADER* header = nullptr;
  win::BITMAPINFOHEADER* owned = nullptr;
  if (ext == u".JPG") header = owned = DxDraw::DecodeJpegToDib(bytes.data(), bytes.size());
  if (ext == u".TIF") header = owned = DxDraw::LoadTiffToDib(bytes.data(), bytes.size());
  if (ext == u".PNG") header = owned = DxDraw::DecodePngToDib(bytes.data(), bytes.size());
  if (ext == u".BMP") header = DxDraw::ParseBmpFile(bytes.data(), bytes.size());
  std::pair<int, int> size{0, 0};
  if (header) {
    win::BITMAPINFOHEADER copy;  // a BMP file's header lies at an odd offset
    std::memcpy(&copy, header, sizeof copy);
    size = {copy.biWidth, std::abs(copy.biHeight)};
  }
  std::free(owned);
  return size;
}

TEST_F(DemoData, ArchivesUseBothVersionsAndEveryMemberKind) {
  struct Case {
    const char* file;
    int version;
    bool scrambled;
  } cases[] = {{"system.saf", 5, false}, {"script.saf", 6, true}, {"sound.saf", 6, false}};
  bool packed = false, stored = false;
  for (const Case& c : cases) {
    ArchivePtr archive = OpenSaf(c.file);
    std::vector<uint8_t> header(2);
    FILE* file = std::fopen((kData + "/" + c.file).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fread(header.data(), 1, 2, file), 2u);
    std::fclose(file);
    EXPECT_EQ(header[1], c.version) << c.file;
    EXPECT_EQ((header[0] & 1) != 0, c.scrambled) << c.file;
    for (const auto& [key, path] : Members(archive.get())) {
      (archive->IsCompressed(path.c_str()) ? packed : stored) = true;
    }
  }
  EXPECT_TRUE(packed);
  EXPECT_TRUE(stored);
}

TEST_F(DemoData, DevelopmentFoldersHoldTheSameMembersAsTheArchives) {
  for (const auto& [saf, folder] : {std::pair{"script.saf", "script/data"}, std::pair{"sound.saf", "script/sound"}}) {
    ArchivePtr packed = OpenSaf(saf);
    ArchivePtr plain = OpenFolder(folder);
    ASSERT_TRUE(plain) << folder;
    std::map<std::u16string, std::u16string> in_packed = Members(packed.get());
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kData + "/" + folder)) {
      files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, in_packed.size()) << folder;
    for (const auto& [key, path] : in_packed) {
      std::vector<uint8_t> bytes = ReadMember(packed.get(), path);
      EXPECT_FALSE(bytes.empty()) << Platform::Utf16ToUtf8(path);
      EXPECT_EQ(bytes, ReadMember(plain.get(), path)) << Platform::Utf16ToUtf8(path);
    }
  }
  // The start-up looks for this file to choose the development layout.
  EXPECT_FALSE(ReadMember(OpenFolder("script/data").get(), u"_start.txt").empty());
}

// The build converts the story, the tables and the configuration to Shift-JIS: none of them looks
// like UTF-8 to the loaders, which would name it in the debug output.
TEST_F(DemoData, TheTextFilesAreShiftJisThatDoesNotLookLikeUtf8) {
  for (const char16_t* name : {u"_start.txt", u"iv.txt", u"config.xml"}) {
    const std::vector<uint8_t> bytes = ReadMember(script_.get(), name);
    ASSERT_FALSE(bytes.empty()) << Platform::Utf16ToUtf8(name);
    EXPECT_FALSE(LooksLikeUtf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()}))
        << Platform::Utf16ToUtf8(name);
  }
}

TEST_F(DemoData, EveryPictureDecodesToTheSizeItsScreenExpects) {
  namespace Layout = TextScript::SystemPicture;
  EXPECT_EQ(DecodedSize(system_.get(), u"SYSTEM.png"), std::make_pair(Layout::kWidth, Layout::kHeight));
  // Expected sizes by name pattern; every picture member must match one.
  struct Rule {
    std::u16string prefix;
    int width, height;
  } rules[] = {
      {u"TITLE/TITLE.", 800, 1176}, {u"TITLE/BACKLOGFACE.", 48, 144}, {u"TITLE/CG_P", 800, 680},
      {u"TITLE/S_P", 800, 680},     {u"TITLE/RM_BASE", 800, 600},     {u"TITLE/RM_PARTS.", 106, 162},
      {u"TITLE/CG_THUMB1.", 284, 432}, {u"TITLE/S_THUMB1.", 284, 323},  {u"THUMB/", 140, 105},
      {u"SELECT/SEL_AB_", 356, 300}, {u"SELECT/SEL_CD_", 356, 300},   {u"SELECT/SEL_", 170, 300},
      {u"SELECT/SELBG.", 800, 600}, {u"TURNBG.", 800, 600},           {u"BRAND.", 800, 600},
      {u"ED0", 800, 600},           {u"H0", 800, 600},                {u"A00", 320, 600},
      {u"B00", 320, 600},           {u"BG", 800, 600},                {u"EV", 800, 600},
  };
  std::set<std::u16string> formats;
  int pictures = 0;
  for (const auto& [key, path] : script_members_) {
    std::u16string ext = key.substr(key.size() - 4);
    if (ext != u".JPG" && ext != u".TIF" && ext != u".PNG" && ext != u".BMP") continue;
    formats.insert(ext);
    ++pictures;
    const Rule* rule = nullptr;
    for (const Rule& r : rules) {
      if (key.rfind(r.prefix, 0) == 0) {
        rule = &r;
        break;
      }
    }
    ASSERT_NE(rule, nullptr) << "no expected size for " << Platform::Utf16ToUtf8(path);
    EXPECT_EQ(DecodedSize(script_.get(), path), std::make_pair(rule->width, rule->height))
        << Platform::Utf16ToUtf8(path);
  }
  EXPECT_GT(pictures, 50);
  EXPECT_EQ(formats, (std::set<std::u16string>{u".JPG", u".TIF", u".PNG", u".BMP"}));
}

// The game shows a JPEG picture on a 16-bit surface, 5 bits a channel. Where a smooth gradient
// falls into bands, a line of the picture holds two long runs of one colour each, next to each other
// (a few pixels of coding noise between them), one 5-bit step apart. The screen widens a 5-bit
// channel c to (c << 3) | (c & 7), so the steps from 7 to 8, 15 to 16 and 23 to 24 show as one unit
// of 255 and are no band.
TEST_F(DemoData, JpegPicturesShowNoBandsAtFiveBitsAChannel) {
  constexpr int kLongRun = 24;
  constexpr int kMostBetween = 4;
  int jpegs = 0;
  for (const auto& [key, path] : script_members_) {
    if (key.substr(key.size() - 4) != u".JPG") continue;
    ++jpegs;
    std::vector<uint8_t> bytes = ReadMember(script_.get(), path);
    win::BITMAPINFOHEADER* dib = DxDraw::DecodeJpegToDib(bytes.data(), bytes.size());
    ASSERT_NE(dib, nullptr) << Platform::Utf16ToUtf8(path);
    const int width = dib->biWidth, height = std::abs(dib->biHeight);
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(dib) + dib->biSize;
    // The 5-bit colour as the surface holds it, by column and row of the DIB.
    const auto at = [&](int x, int y) {
      const uint8_t* p = bits + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
      return std::array<int, 3>{p[0] >> 3, p[1] >> 3, p[2] >> 3};
    };
    int bands = 0;
    std::string first_band;
    // One line of the picture: `count` pixels from `pixel(i)`.
    const auto scan = [&](int count, const auto& pixel, const std::string& line) {
      int long_end = -1;  // where the last long run ended
      std::array<int, 3> long_colour{};
      for (int start = 0; start < count;) {
        int end = start + 1;
        while (end < count && pixel(end) == pixel(start)) ++end;
        if (end - start >= kLongRun) {
          const std::array<int, 3> colour = pixel(start);
          int steps = 0, shown = 0;
          for (int c = 0; c < 3; ++c) {
            steps = std::max(steps, std::abs(colour[c] - long_colour[c]));
            shown = std::max(shown, std::abs(((colour[c] << 3) | (colour[c] & 7)) -
                                             ((long_colour[c] << 3) | (long_colour[c] & 7))));
          }
          if (long_end >= 0 && start - long_end <= kMostBetween && steps == 1 && shown > 1) {
            if (bands++ == 0) first_band = line + " at " + std::to_string(start);
          }
          long_end = end;
          long_colour = colour;
        }
        start = end;
      }
    };
    for (int y = 0; y < height; ++y)
      scan(width, [&](int x) { return at(x, y); }, "row " + std::to_string(height - 1 - y));
    for (int x = 0; x < width; ++x)
      scan(height, [&](int y) { return at(x, height - 1 - y); }, "column " + std::to_string(x));
    std::free(dib);
    EXPECT_EQ(bands, 0) << Platform::Utf16ToUtf8(path) << ": first band edge in " << first_band;
  }
  EXPECT_GT(jpegs, 5);
}

TEST_F(DemoData, EverySoundDecodes) {
  int streams = 0;
  for (const auto& [key, path] : sound_members_) {
    ++streams;
    IStreamControl* control = CreateOggStreamControl(CreateStreamArchiveReader(sound_.get()));
    ASSERT_TRUE(control->Open(path.c_str())) << Platform::Utf16ToUtf8(path);
    SoundChannel channel;
    channel.format = *control->GetFormat();
    control->SetupChannel(&channel);
    const double seconds = static_cast<double>(channel.total) / channel.format.nAvgBytesPerSec;
    EXPECT_GT(seconds, 0.3) << Platform::Utf16ToUtf8(path);
    EXPECT_LT(seconds, 15.0) << Platform::Utf16ToUtf8(path);
    std::vector<uint8_t> buffer(65536);
    while (channel.remaining > 0) {
      ASSERT_GT(control->Read(&channel, buffer.data(), static_cast<uint32_t>(buffer.size())), 0u);
    }
    control->Release();
  }
  EXPECT_GT(streams, 10);
  for (const char16_t* name : {u"SUBMIT.WAV", u"CANCEL.WAV"}) {
    std::vector<uint8_t> wav = ReadMember(system_.get(), name);
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
  }
}

// The story, its tables and the configuration, and every name they use.
class DemoStory : public DemoData {
 protected:
  void SetUp() override {
    DemoData::SetUp();
    if (HasFatalFailure()) return;
    std::vector<uint8_t> iv = ReadMember(script_.get(), u"iv.txt");
    std::vector<uint8_t> story = ReadMember(script_.get(), u"_start.txt");
    ASSERT_FALSE(iv.empty());
    ASSERT_FALSE(story.empty());
    try {
      group_.LoadIVTable(reinterpret_cast<const char*>(iv.data()), iv.size(), u"iv.txt");
      group_.Compile(reinterpret_cast<const char*>(story.data()), story.size(), "_start.txt");
    } catch (const ErrorObject& error) {
      FAIL() << "line " << error.Line << ": " << Platform::Utf16ToUtf8(error.Message);
    }
  }
  // The compile declared the story's variables, as the game's start does: gone as at its shutdown.
  void TearDown() override { TestSupport::ResetProgramState(); }

  // The page break before a label, or a failure naming it.
  void ExpectLabel(std::u16string_view label, const char* used_by) {
    try {
      EXPECT_NE(group_.FindLabel(label), nullptr) << used_by << " names a missing label " << Platform::Utf16ToUtf8(label);
    } catch (const TextScript::ScriptError2& error) {
      ADD_FAILURE() << "label " << Platform::Utf16ToUtf8(label) << ": " << Platform::Utf16ToUtf8(error.message);
    }
  }

  void ExpectPicture(std::u16string_view base, const std::u16string& used_by) {
    EXPECT_FALSE(FindPicture(base).empty()) << Platform::Utf16ToUtf8(used_by) << " needs " << Platform::Utf16ToUtf8(base);
  }

  // The layers that a background or CG code draws.
  void ExpectBackground(const std::u16string& code, const std::u16string& used_by) {
    ASSERT_TRUE(code.size() == 7 || code.size() == 9) << Platform::Utf16ToUtf8(code);
    const std::u16string family = code.substr(0, 3);
    const size_t digits = code.size() - 3;
    ExpectPicture(family + std::u16string(digits, u'0'), used_by);
    for (size_t i = 3; i < code.size(); ++i) {
      if (code[i] == u'0') continue;
      std::u16string layer = family + std::u16string(digits, u'0');
      layer[i] = code[i];
      ExpectPicture(layer, used_by);
    }
  }

  void ExpectFigure(const std::u16string& code) {
    ASSERT_EQ(code.size(), 7u) << Platform::Utf16ToUtf8(code);
    const std::u16string c = code.substr(0, 1), h = code.substr(1, 2), b = code.substr(3, 2), f = code.substr(5, 2);
    if (h != u"00") ExpectPicture(u"H" + h + u"0000", code);
    if (b != u"00") ExpectPicture(c + u"00" + b + u"00", code);
    if (f != u"00") ExpectPicture(c + u"0000" + f, code);
  }

  TextScript::ScriptStateGroup group_;
};

TEST_F(DemoStory, EveryNameTheStoryUsesResolves) {
  std::set<uint8_t> kinds;
  std::set<std::u16string> scenes;
  for (TextScript::ScriptStateNode* node = group_.Head(); node; node = node->Next()) {
    kinds.insert(node->kind);
    const std::u16string first = node->ParamText(0) ? node->ParamText(0) : u"";
    switch (node->kind) {
      case TextScript::KIND_GRP:
        if (Upper(first) != u"BLACK" && Upper(first) != u"WHITE") ExpectBackground(first, first);
        break;
      case TextScript::KIND_CHR:
      case TextScript::KIND_CHL:
        ExpectFigure(first);
        break;
      case TextScript::KIND_WAV:
        if (first != u"00") {
          EXPECT_TRUE(HasSound(u"bgm/", first)) << Platform::Utf16ToUtf8(first);
        }
        break;
      case TextScript::KIND_VOI:
        if (first != u"00") {
          EXPECT_TRUE(HasSound(u"voice/", first)) << Platform::Utf16ToUtf8(first);
        }
        break;
      case TextScript::KIND_S1A:
      case TextScript::KIND_S1B:
      case TextScript::KIND_S2A:
      case TextScript::KIND_S2B:
        EXPECT_TRUE(HasSound(u"se/", first)) << Platform::Utf16ToUtf8(first);
        break;
      case TextScript::KIND_SEL:
      case TextScript::KIND_JMP:
      case TextScript::KIND_RJP:
        ExpectLabel(first, "a jump");
        break;
      case TextScript::KIND_PJP:
        ExpectLabel(node->ParamText(2), "a conditional jump");
        break;
      case TextScript::KIND_SFS:
        scenes.insert(Upper(first));
        break;
      default:
        break;
    }
  }
  // Every node kind that the game runs appears at least once.
  for (uint8_t kind = TextScript::KIND_MESSAGE; kind <= TextScript::KIND_S2M; ++kind) {
    if (kind == TextScript::KIND_MENUEND || kind == TextScript::KIND_MAKEMENU || kind == 32 || kind == 33) continue;
    EXPECT_TRUE(kinds.count(kind)) << "no node of kind " << int(kind);
  }
  EXPECT_EQ(scenes.size(), 2u);
  ExpectLabel(u"PRSK", "the title's prologue skip");
  // The selection screen's pictures, the sound dialog's test sounds.
  for (const char16_t* key : {u"A", u"B", u"C", u"D", u"AB", u"CD"}) {
    for (const char16_t* state : {u"_0", u"_1"}) ExpectPicture(u"select/SEL_" + std::u16string(key) + state, u"SSL");
  }
  ExpectPicture(u"select/selbg", u"SSL");
  ExpectPicture(u"turnbg", u"SSL");
  EXPECT_TRUE(HasSound(u"voice/", u"V_TEST"));
  EXPECT_TRUE(HasSound(u"se/", u"INS02"));
}

// What the compose surface may hold when a node runs, over every way the story can reach it: the
// figures drawn since the last full background ("A whole", "A right", "A left" by letter and place),
// and whether a composed picture still waits for the next text line to show it.
struct ComposeState {
  std::set<std::u16string> figures;
  bool pending = false;

  bool Merge(const ComposeState& other) {
    const size_t before = figures.size();
    figures.insert(other.figures.begin(), other.figures.end());
    const bool changed = figures.size() != before || (other.pending && !pending);
    pending = pending || other.pending;
    return changed;
  }
};

class DemoStoryFlow : public DemoStory {
 protected:
  // The state at each node, flowing along the node list and every jump (the tables' labels from the
  // nodes that use them) until nothing changes.
  std::map<const TextScript::ScriptStateNode*, ComposeState> Flow() {
    std::vector<const TextScript::ScriptStateNode*> table_targets;
    for (auto* row = group_.jump_table.Head(); row; row = row->Next())
      if (!row->label.IsEmpty()) table_targets.push_back(group_.FindLabel(row->label.View()));
    for (auto* record = group_.judge_table.Head(); record; record = record->Next())
      table_targets.push_back(group_.FindLabel(record->label.View()));
    std::map<const TextScript::ScriptStateNode*, ComposeState> in;
    for (bool changed = true; changed;) {
      changed = false;
      for (TextScript::ScriptStateNode* node = group_.Head(); node; node = node->Next()) {
        ComposeState state = in[node];
        const std::u16string first = node->ParamText(0) ? Upper(node->ParamText(0)) : u"";
        std::vector<const TextScript::ScriptStateNode*> jumps;
        bool falls_through = true;
        switch (node->kind) {
          case TextScript::KIND_GRP:
            state.figures.clear();
            state.pending = first != u"BLACK" && first != u"WHITE";
            break;
          case TextScript::KIND_CHR:
          case TextScript::KIND_CHL:
            if (first.substr(1, 2) != u"00") state.figures.insert(first.substr(0, 1) + u" whole");
            if (first.substr(3, 4) != u"0000")
              state.figures.insert(first.substr(0, 1) + (node->kind == TextScript::KIND_CHR ? u" right" : u" left"));
            state.pending = true;
            break;
          case TextScript::KIND_FLS:  // leaves the compose surface white
            state.figures.clear();
            break;
          case TextScript::KIND_MESSAGE:
          case TextScript::KIND_SEL:
            state.pending = false;
            break;
          default:
            break;
        }
        switch (node->kind) {
          case TextScript::KIND_JMP:
            falls_through = false;
            [[fallthrough]];
          case TextScript::KIND_SEL:
          case TextScript::KIND_RJP:
            jumps.push_back(group_.FindLabel(first));
            break;
          case TextScript::KIND_PJP:
            jumps.push_back(group_.FindLabel(node->ParamText(2)));
            break;
          case TextScript::KIND_IVG:
          case TextScript::KIND_SSL:
            jumps = table_targets;
            break;
          case TextScript::KIND_END:
          case TextScript::KIND_END1:
          case TextScript::KIND_END2:
            falls_through = false;
            break;
          default:
            break;
        }
        if (falls_through && node->Next()) changed |= in[node->Next()].Merge(state);
        for (const TextScript::ScriptStateNode* target : jumps) changed |= in[target].Merge(state);
      }
    }
    return in;
  }
};

// Figures build up on the compose surface until the next background: a text line must not show one
// figure drawn at two places (a whole-body picture and the body beside it, or both sides).
TEST_F(DemoStoryFlow, NoPageShowsAFigureTwice) {
  for (const auto& [node, state] : Flow()) {
    if (node->kind != TextScript::KIND_MESSAGE) continue;
    std::map<char16_t, std::vector<std::u16string>> places;
    for (const std::u16string& figure : state.figures) places[figure[0]].push_back(figure);
    for (const auto& [letter, at] : places) {
      std::string list;
      for (const std::u16string& place : at) list += " " + Platform::Utf16ToUtf8(place);
      EXPECT_EQ(at.size(), 1u) << "line " << node->line << " shows figure" << list;
    }
  }
}

// A flash fills the compose surface white: a picture composed before it and not yet shown is lost.
TEST_F(DemoStoryFlow, NoFlashComesBetweenAPictureAndItsText) {
  for (const auto& [node, state] : Flow()) {
    if (node->kind == TextScript::KIND_FLS) {
      EXPECT_FALSE(state.pending) << "the flash at line " << node->line;
    }
  }
}

// The title's prologue skip starts the story at this page: its music must start there.
TEST_F(DemoStory, ThePageAfterThePrologueSkipStartsItsMusic) {
  bool music = false;
  for (TextScript::ScriptStateNode* node = group_.FindLabel(u"PRSK"); node && node->kind != TextScript::KIND_MESSAGE;
       node = node->Next()) {
    music = music || (node->kind == TextScript::KIND_WAV && std::u16string(node->ParamText(0)) != u"00");
  }
  EXPECT_TRUE(music);
}

TEST_F(DemoStory, TheTablesJumpToLabelsOfTheStoryWithEveryOperator) {
  int row = 0;
  for (TextScript::IVJUMPTABLENODE* node = group_.jump_table.Head(); node; node = node->Next(), ++row) {
    if (!node->label.IsEmpty()) ExpectLabel(node->label.View(), "a jump table row");
  }
  EXPECT_EQ(row, 20);
  std::set<uint8_t> operators;
  for (TextScript::IVJUDGETABLENODE* node = group_.judge_table.Head(); node; node = node->Next()) {
    ExpectLabel(node->label.View(), "a judge record");
    for (int i = 0; i < node->condition_count; ++i) operators.insert(node->conditions[i].op);
  }
  EXPECT_EQ(operators, (std::set<uint8_t>{'=', '>', ']', '<', '[', '!'}));
}

TEST_F(DemoStory, TheConfigurationReadsAndNamesWhatExists) {
  std::unique_ptr<XmlNode> root = LoadConfigXml(script_.get());
  CommonRecord common{};
  SystemConfig config;
  ReadSystemSection(*root, common, config);
  EXPECT_GT(config.nEndingCount, 0);
  for (int n = 1; n <= config.nEndingCount; ++n) {
    char16_t name[8] = {u'e', u'd', static_cast<char16_t>(u'0' + n / 10), static_cast<char16_t>(u'0' + n % 10)};
    ExpectPicture(name, u"ending");
  }
  EXPECT_TRUE(HasSound(u"bgm/", config.strTitleBgm.View()));
  EXPECT_TRUE(HasSound(u"bgm/", config.strAlbumBgm.View()));
  // The title's six buttons stand on the screen.
  EXPECT_GE(config.ptTitleMenu.x, 0);
  EXPECT_LE(config.ptTitleMenu.x + 248, 800);
  EXPECT_LE(config.ptTitleMenu.y + 240 + 40, 600);
  EXPECT_FALSE(config.rightFigures.empty());
  EXPECT_FALSE(config.leftFigures.empty());

  int largest_row = 0;
  for (const BacklogFace& face : ReadBacklogFaces(*root)) largest_row = std::max(largest_row, face.row);
  EXPECT_LE(48 * (largest_row + 1), DecodedSize(script_.get(), FindPicture(u"title/backlogface")).second);

  struct Gallery {
    const char16_t* section;
    const char16_t* page;
    const char16_t* thumbs;
  } galleries[] = {{u"cgalbum", u"title/cg_p", u"title/cg_thumb1"}, {u"sceneplay", u"title/s_p", u"title/s_thumb1"}};
  for (const Gallery& g : galleries) {
    GalleryLayout layout = ReadGalleryLayout(*root, g.section);
    ASSERT_FALSE(layout.pages.empty());
    // The thumbnail picture holds a normal and a lit look per entry and the locked look after them.
    auto [tw, th] = DecodedSize(script_.get(), FindPicture(g.thumbs));
    EXPECT_GE(tw, layout.thumbLitX + layout.width);
    EXPECT_GE(th, layout.totalEntries * layout.thumbStep + layout.height);
    for (size_t p = 0; p < layout.pages.size(); ++p) {
      std::u16string page = g.page + Platform::Utf8ToUtf16(std::to_string(p + 1));
      auto [pw, ph] = DecodedSize(script_.get(), FindPicture(page));
      for (const GalleryButton& b : {layout.exit, layout.prev, layout.next}) {
        EXPECT_LE(std::max(b.nx, b.lx) + b.w, pw);
        EXPECT_LE(std::max(b.ny, b.ly) + b.h, ph);
      }
      for (const GalleryEntry& entry : layout.pages[p].entries) {
        if (std::u16string(g.section) == u"sceneplay") {
          ExpectLabel(entry.flag.View(), "a replay entry");
          continue;
        }
        // The album's codes, each composed like a background.
        std::u16string codes(entry.codes.View());
        for (size_t start = 0; start <= codes.size();) {
          size_t comma = codes.find(u',', start);
          if (comma == std::u16string::npos) comma = codes.size();
          ExpectBackground(codes.substr(start, comma - start), page);
          start = comma + 1;
        }
      }
    }
  }
}

// A save's thumbnail is "thumb/" and the first three letters of its background when that picture
// exists, whatever the background's other letters: a thumbnail picture may only stand for a place
// that the story shows in one look (no time of day, no layer of its own), or the save dialog shows
// a look that was not saved. Both formats a thumbnail may have are played.
TEST_F(DemoStory, EveryThumbnailStandsForBackgroundsOfOneLook) {
  std::map<std::u16string, std::set<std::u16string>> looks;  // by the first three letters
  for (TextScript::ScriptStateNode* node = group_.Head(); node; node = node->Next()) {
    if (node->kind != TextScript::KIND_GRP || !node->ParamText(0)) continue;
    const std::u16string code = Upper(node->ParamText(0));
    if (code != u"BLACK" && code != u"WHITE") looks[code.substr(0, 3)].insert(code);
  }
  std::set<std::u16string> formats;
  for (const auto& [key, path] : script_members_) {
    if (!key.starts_with(u"THUMB/")) continue;
    const std::u16string letters = key.substr(6, key.size() - 6 - 4);
    formats.insert(key.substr(key.size() - 4));
    std::string shown;
    for (const std::u16string& code : looks[letters]) shown += " " + Platform::Utf16ToUtf8(code);
    EXPECT_EQ(looks[letters].size(), 1u) << Platform::Utf16ToUtf8(path) << " stands for" << shown;
  }
  EXPECT_EQ(formats, (std::set<std::u16string>{u".TIF", u".PNG"}));
}

// The prologue-skip question's box stands over the title at (108, 148)-(692, 230), the whole width
// of the menu's column; the menu's panel, drawn in the title picture behind the buttons, must start
// below it. Going up the middle of the button column from the first button, the panel's top is the
// first step of colour that the smooth sky above it does not make.
TEST_F(DemoStory, TheTitleMenuPanelStandsClearOfThePrologueQuestion) {
  constexpr int kBoxLeft = 108, kBoxRight = 692, kBoxBottom = 230;
  constexpr int kSkyStep = 8;  // the sky's gradient changes by a level or two a row
  std::unique_ptr<XmlNode> root = LoadConfigXml(script_.get());
  CommonRecord common{};
  SystemConfig config;
  ReadSystemSection(*root, common, config);
  const win::POINT menu = config.ptTitleMenu;
  ASSERT_LT(menu.x, kBoxRight);  // the column and the box share columns: only the rows can keep them apart
  ASSERT_GT(menu.x + 248, kBoxLeft);
  EXPECT_GE(menu.y, kBoxBottom);

  std::vector<uint8_t> bytes = ReadMember(script_.get(), FindPicture(u"title/title"));
  win::BITMAPINFOHEADER* dib = DxDraw::DecodePngToDib(bytes.data(), bytes.size());
  ASSERT_NE(dib, nullptr);
  ASSERT_TRUE(dib->biBitCount == 24 || dib->biBitCount == 32);
  const int width = dib->biWidth, height = std::abs(dib->biHeight), depth = dib->biBitCount / 8;
  const size_t stride = (static_cast<size_t>(width) * static_cast<size_t>(depth) + 3) & ~size_t{3};
  const uint8_t* bits = reinterpret_cast<const uint8_t*>(dib) + dib->biSize;
  const auto pixel = [&](int x, int y) {
    const int row = dib->biHeight > 0 ? height - 1 - y : y;
    const uint8_t* p = bits + static_cast<size_t>(row) * stride + static_cast<size_t>(x) * static_cast<size_t>(depth);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  const int x = menu.x + 124;
  int panel_top = menu.y;
  for (int y = menu.y - 1; y > 0; --y) {
    const std::array<int, 3> here = pixel(x, y), above = pixel(x, y - 1);
    int step = 0;
    for (int c = 0; c < 3; ++c) step = std::max(step, std::abs(here[c] - above[c]));
    if (step > kSkyStep) {
      panel_top = y;
      break;
    }
  }
  std::free(dib);
  EXPECT_GE(panel_top, kBoxBottom) << "the panel's top edge at row " << panel_top;
}

}  // namespace
