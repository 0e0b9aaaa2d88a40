#include "script/screens/backlog.h"

#include <algorithm>
#include <memory>
#include <string>

#include "dxdraw/surface/screen_surface.h"
#include "dxdraw/surface/sprite.h"
#include "lib/error.h"
#include "lib/misc_util.h"
#include "lib/utf16.h"
#include "platform/display/screen_size.h"
#include "script/base/assert_box.h"
#include "script/base/frame.h"
#include "script/base/game_config.h"
#include "script/base/game_data.h"
#include "script/base/input_map.h"
#include "script/base/speeds.h"
#include "script/present/screen_parts.h"
#include "script/present/sound_presenters.h"
#include "script/story/backlog.h"
#include "script/story/game_run.h"
#include "script/story/story_hooks.h"
#include "script/text/message_view.h"
#include "script/text/system_picture_sprite.h"
#include "textscript/script_exception.h"

namespace {

using Platform::kScreenHeight;
using Platform::kScreenWidth;
namespace Layout = TextScript::SystemPicture;

// The face layer lies over the whole screen and shows its icons at three quarters.
constexpr int16_t kFaceLevel = 192;
constexpr int32_t kFaceSize = 48;
constexpr int32_t kFaceLeft = 24;
// Faces whose top lies this far below the page's top are shown.
constexpr int32_t kFacePageHeight = 576;

// The text: white Mincho of 24 pixels in a 576-pixel column, anti-aliased and proportional.
constexpr int32_t kTextX = 124;
constexpr int32_t kTextWidth = 576;
constexpr int32_t kFontSize = 24;
constexpr const char16_t* kFontFace = u"ＭＳ 明朝";
constexpr uint32_t kTextFlags = DxTextContext::kAntiAlias | DxTextContext::kProportional;
constexpr uint32_t kTextRgb = 0xFFFFFF;

// The scroll bar and its hit rectangles.
constexpr win::POINT kFramePosition{688, 16};
constexpr int32_t kThumbX = 692;
constexpr win::RECT kScrollUpButton{688, 16, 720, 36};
constexpr win::RECT kScrollDownButton{688, 564, 720, 584};

constexpr uint32_t kLeaveButtons = GB_MOUSE_R | GB_CANCEL;

constexpr const char* kFaceCheck = "BackLog";
constexpr const char16_t* kFaceCheckText = u"ボイス番号が規定外です";

// The layers that carry their own surfaces go with their last reference.
using FaceLayerRef = counted_ptr<DxDraw::DxSurfaceSprite32>;
using TextViewRef = counted_ptr<TextScript::DxMessView2>;

class BacklogScreen {
 public:
  BacklogScreen();
  ~BacklogScreen();
  BacklogScreen(const BacklogScreen&) = delete;
  BacklogScreen& operator=(const BacklogScreen&) = delete;

  void Run();

 private:
  int32_t LineCount() const { return static_cast<int32_t>(layout_.lines.size()); }
  void ReadFaces();
  void SetFont();
  // Sets the font again for a change of the message font and clears the font-changed bit, which
  // is set again when the screen goes.
  void TakeFontChange();
  void Redraw();
  void DrawPage();
  void DrawFace(size_t spot);
  // Whether a voice spot's face lies on the page, and its rectangle on the screen.
  bool IsShown(const BacklogVoiceSpot& spot) const;
  win::RECT ScreenRect(const BacklogVoiceSpot& spot) const;
  void MoveThumb(int32_t top);
  bool StartsDrag() const;
  // True when the first line changed.
  bool Drag();
  // True when the frame's input ends the screen.
  bool HandleInput();
  void ReplayVoice();
  bool Scroll();

  // The face table, and the source rectangle of each row from 0 to the largest it names.
  std::vector<BacklogFace> faces_;
  std::vector<win::RECT> face_rows_;
  Screens::SurfaceRef face_picture_;

  BacklogLayout layout_;
  std::vector<bool> reported_;  // per voice spot: its missing face has been reported

  FaceLayerRef face_layer_;
  TextViewRef text_;
  Screens::ScreenSprites bar_;  // the scroll frame and the thumb
  DxDraw::DxSprite* thumb_ = nullptr;

  int32_t first_ = 0;
  int32_t thumb_top_ = kBacklogThumbTopMin;
  bool dragging_ = false;
  int32_t drag_offset_ = 0;
  bool font_consumed_ = false;
};

BacklogScreen::BacklogScreen() {
  ReadFaces();
  layout_ = LayOutBacklog(g_Backlog.Entries());
  reported_.assign(layout_.spots.size(), false);

  DxDraw::DxScreenSurface* screen = GetFrameTargets().screen;
  face_layer_.reset(new DxDraw::DxSurfaceSprite32(kScreenWidth, kScreenHeight));
  face_layer_->BltParam().dwFlags = BLTOP_BLEND;
  face_layer_->BltParam().nLevel = kFaceLevel;
  if (screen) screen->AddChild(face_layer_.get());

  text_.reset(new TextScript::DxMessView2(kTextWidth, kScreenHeight));
  text_->SetPositionInt(kTextX, 0);
  SetFont();
  text_->SetFlags(text_->GetFlags() | kTextFlags);
  if (screen) screen->AddChild(text_.get());

  const DxDraw::SPRITEINFO frame_info = TextScript::SystemPictureSprite(Layout::kBacklogScrollFrame);
  bar_.Add(g_GameData.system_picture, &frame_info, kFramePosition.x, kFramePosition.y, BLT_TRANSPARENT);

  first_ = std::max(0, LineCount() - kBacklogPageLines);
  if (LineCount() > kBacklogPageLines) {
    const DxDraw::SPRITEINFO thumb_info = TextScript::SystemPictureSprite(Layout::kBacklogScrollThumb);
    thumb_top_ = BacklogThumbTop(first_, LineCount());
    thumb_ = bar_.Add(g_GameData.system_picture, &thumb_info, kThumbX, thumb_top_, BLT_TRANSPARENT);
  }
}

BacklogScreen::~BacklogScreen() {
  text_.reset();
  face_layer_.reset();
  bar_.Clear();
  StopSoundChannel(kVoiceChannel);
  // The story's own text views must still see the change they did not get to rebuild for.
  if (font_consumed_) g_dwConfigChanged |= kConfigFont;
}

void BacklogScreen::ReadFaces() {
  std::unique_ptr<XmlNode> root = LoadConfigXml(g_GameData.script);
  faces_ = ReadBacklogFaces(*root);
  int32_t last_row = -1;
  for (const BacklogFace& face : faces_) last_row = std::max(last_row, face.row);
  for (int32_t row = 0; row <= last_row; ++row) {
    face_rows_.push_back({0, kFaceSize * row, kFaceSize, kFaceSize * (row + 1)});
  }
  face_picture_ = Screens::LoadScreenPicture(u"title/backlogface");
}

void BacklogScreen::SetFont() { text_->SetFont(kFontSize, 0, kFontFace); }

void BacklogScreen::TakeFontChange() {
  SetFont();
  g_dwConfigChanged &= ~kConfigFont;
  font_consumed_ = true;
}

void BacklogScreen::Run() {
  bool redraw = true;
  for (;;) {
    YieldFrame();
    if (g_dwConfigChanged & kConfigFont) {
      TakeFontChange();
      redraw = true;
    }
    if (redraw) Redraw();
    redraw = false;
    if (!dragging_ && StartsDrag()) {
      dragging_ = true;
      drag_offset_ = g_Input.cursor_y - thumb_top_;
    }
    if (dragging_) {
      redraw = Drag();
      continue;
    }
    if (HandleInput()) return;
    redraw = Scroll();
  }
}

// The text is drawn without a character delay, so the font callback does not run; should a font
// change reach the drawing all the same, the page is drawn again with the new font.
void BacklogScreen::Redraw() {
  for (;;) {
    try {
      DrawPage();
      return;
    } catch (const ScriptException& request) {
      if (request.code != kScriptExceptionRedisplay) throw;
      TakeFontChange();
    }
  }
}

void BacklogScreen::DrawPage() {
  text_->Clear(0);
  text_->SetPen(0, 0);
  face_layer_->FillRect(nullptr, 0, 0);
  const int32_t end = std::min(LineCount(), first_ + kBacklogPageLines);
  for (int32_t i = first_; i < end; ++i) {
    std::u16string line(layout_.lines[static_cast<size_t>(i)]);
    line += u'\n';
    // The history holds the text as it was shown: names are expanded already.
    text_->SetText(0, kTextRgb, 0, line.c_str(), nullptr, &ThrowIfFontChanged, 0);
  }
  for (size_t i = 0; i < layout_.spots.size(); ++i) {
    if (IsShown(layout_.spots[i])) DrawFace(i);
  }
}

// The face of the first row whose letter is the voice's first character, case and all (the rows'
// letters are upper case). A voice without a row is reported once per opening of the screen, not
// at every scroll that brings it back.
void BacklogScreen::DrawFace(size_t index) {
  const BacklogVoiceSpot& spot = layout_.spots[index];
  const char16_t letter = spot.voice.empty() ? u'\0' : spot.voice.front();
  const auto face = std::find_if(faces_.begin(), faces_.end(), [&](const BacklogFace& f) { return f.letter == letter; });
  if (face == faces_.end()) {
    if (!reported_[index]) {
      reported_[index] = true;
      static const std::string text = WideToAnsiString(kFaceCheckText);
      AssertFailed(kFaceCheck, SourceFileName(__FILE__), __LINE__, text.c_str());
    }
    return;
  }
  if (face->row < 0 || !face_picture_) return;
  const win::RECT shown = ScreenRect(spot);
  face_layer_->Blt(shown.left, shown.top, face_picture_.get(), &face_rows_[static_cast<size_t>(face->row)], nullptr,
                   nullptr);
}

bool BacklogScreen::IsShown(const BacklogVoiceSpot& spot) const {
  const int32_t page_top = kBacklogLineHeight * first_;
  return spot.rect.top >= page_top && spot.rect.top < page_top + kFacePageHeight;
}

win::RECT BacklogScreen::ScreenRect(const BacklogVoiceSpot& spot) const {
  const int32_t page_top = kBacklogLineHeight * first_;
  return {spot.rect.left, spot.rect.top - page_top, spot.rect.right, spot.rect.bottom - page_top};
}

void BacklogScreen::MoveThumb(int32_t top) {
  thumb_top_ = top;
  if (thumb_) thumb_->SetPositionInt(kThumbX, top);
}

bool BacklogScreen::StartsDrag() const {
  const win::RECT thumb{kThumbX, thumb_top_, kThumbX + Layout::kBacklogScrollThumb.width,
                        thumb_top_ + Layout::kBacklogScrollThumb.height};
  return thumb_ && (g_Input.repeat & GB_MOUSE_L) && RectHoldsPoint(thumb, g_Input.cursor_x, g_Input.cursor_y);
}

// The thumb follows the cursor inside the bar and the page follows the thumb. A thumb that has not
// moved leaves the page as it is, so that taking hold of it does not scroll.
bool BacklogScreen::Drag() {
  if (!(g_Input.held & GB_MOUSE_L)) {
    dragging_ = false;
    return false;
  }
  const int32_t top = std::clamp(g_Input.cursor_y - drag_offset_, kBacklogThumbTopMin,
                                 kBacklogThumbTopMin + kBacklogThumbTravel);
  if (top == thumb_top_) return false;
  MoveThumb(top);
  const int32_t before = first_;
  first_ = BacklogFirstLine(top, LineCount());
  return first_ != before;
}

bool BacklogScreen::HandleInput() {
  if (g_Input.pressed & GB_MOUSE_L) ReplayVoice();
  return (g_Input.pressed & kLeaveButtons) != 0;
}

// A press on a face plays its voice again on the voice channel by the story's own rules for a voice:
// the channel is stopped, and the voice starts only with voices switched on, skip mode off and no
// skip key held. A press anywhere else stops the voice.
void BacklogScreen::ReplayVoice() {
  for (const BacklogVoiceSpot& spot : layout_.spots) {
    if (IsShown(spot) && RectHoldsPoint(ScreenRect(spot), g_Input.cursor_x, g_Input.cursor_y)) {
      const std::u16string name(spot.voice);
      PlayBgmOrVoice(kVoiceChannel, name.c_str(), false);
      return;
    }
  }
  StopSoundChannel(kVoiceChannel);
}

bool BacklogScreen::Scroll() {
  const bool left_repeat = (g_Input.repeat & GB_MOUSE_L) != 0;
  const int32_t x = g_Input.cursor_x;
  const int32_t y = g_Input.cursor_y;
  bool scrolled = false;
  if (first_ > 0 && ((g_Input.repeat & GB_UP) || (left_repeat && RectHoldsPoint(kScrollUpButton, x, y)) || g_Input.wheel > 0)) {
    --first_;
    scrolled = true;
  }
  if (first_ + kBacklogPageLines < LineCount() &&
      ((g_Input.repeat & GB_DOWN) || (left_repeat && RectHoldsPoint(kScrollDownButton, x, y)) || g_Input.wheel < 0)) {
    ++first_;
    scrolled = true;
  }
  if (scrolled && thumb_) MoveThumb(BacklogThumbTop(first_, LineCount()));
  return scrolled;
}

}  // namespace

BacklogLayout LayOutBacklog(const std::deque<BacklogEntry>& entries) {
  BacklogLayout layout;
  for (size_t index = 0; index < entries.size(); ++index) {
    const BacklogEntry& entry = entries[index];
    const std::u16string_view text = entry.text;
    if (entry.voice) {
      const int32_t top = kBacklogLineHeight * static_cast<int32_t>(layout.lines.size());
      layout.spots.push_back({{kFaceLeft, top, kFaceLeft + kFaceSize, top + kFaceSize}, *entry.voice, index});
    }
    size_t pos = 0;
    while (pos < text.size()) {
      const size_t start = pos;
      size_t end = pos;
      // A full line ends before anything else is looked at: a line feed right after it makes an empty line.
      for (int cells = 0; pos < text.size() && cells < kBacklogLineCells;) {
        if (text[pos] == u'\n') {
          ++pos;  // the line feed ends the line and is not shown
          break;
        }
        uint32_t code_point = 0;
        const char16_t* next = DecodeUtf16(text.data() + pos, static_cast<int>(text.size() - pos), &code_point);
        cells += CodePointCells(code_point);
        if (cells > kBacklogLineCells) break;  // the character begins the next line
        pos = static_cast<size_t>(next - text.data());
        end = pos;
      }
      layout.lines.push_back(text.substr(start, end - start));
    }
    layout.lines.emplace_back();  // the empty line after every entry
  }
  return layout;
}

int32_t BacklogThumbTop(int32_t first, int32_t lines) {
  if (lines <= kBacklogPageLines) return kBacklogThumbTopMin;
  const float travel = static_cast<float>(first) * kBacklogThumbTravel / static_cast<float>(lines - kBacklogPageLines);
  return kBacklogThumbTopMin + static_cast<int32_t>(travel);
}

int32_t BacklogFirstLine(int32_t thumb_top, int32_t lines) {
  if (lines <= kBacklogPageLines) return 0;
  const float share = static_cast<float>(thumb_top - kBacklogThumbTopMin) / kBacklogThumbTravel;
  return static_cast<int32_t>(share * static_cast<float>(lines - kBacklogPageLines));
}

void ShowBacklog() {
  BacklogScreen screen;
  screen.Run();
}

void InstallBacklogScreen() { g_StoryHooks.ShowBacklog = &ShowBacklog; }
