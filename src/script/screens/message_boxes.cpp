#include "script/screens/message_boxes.h"

#include <array>

#include "dxdraw/surface/screen_surface.h"
#include "dxdraw/text/glyph.h"
#include "dxdraw/view/hover_tracker.h"
#include "lib/utf16.h"
#include "script/base/frame.h"
#include "script/base/game_data.h"
#include "script/base/input_map.h"
#include "script/base/speeds.h"
#include "script/base/waits.h"
#include "script/present/screen_parts.h"
#include "script/text/message_view.h"
#include "script/text/system_picture_layout.h"

namespace {

namespace Layout = TextScript::SystemPicture;

constexpr const char16_t* kBoxFace = u"ＭＳ 明朝";
constexpr int32_t kBoxFontSize = 32;
// Text is measured at this many pixels per half-width cell.
constexpr int32_t kCellWidth = 16;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr int32_t kFrameLevel = 128;

struct BoxGeometry {
  int32_t frame_height;  // cut from the top of the choice frames of "SYSTEM"
  win::POINT frame_at;
  int32_t view_width;
  int32_t view_height;
  win::POINT view_at;
  uint32_t view_flags;  // added to the layer's own
};

constexpr BoxGeometry kYesNoBox{82, {108, 148}, 720, 126, {40, 152},
                                DxTextContext::kAntiAlias | DxTextContext::kProportional};
constexpr BoxGeometry kTimedBox{42, {108, 340}, 720, 42, {40, 344}, DxTextContext::kAntiAlias};

int32_t TextWidth(const char16_t* text) { return GetTextCellWidth(text) * kCellWidth; }

// The frame and the text layer of a box, under the screen surface while the box is up. A font change
// seen while it is up is taken here and handed on when the box goes.
class Box {
 public:
  explicit Box(const BoxGeometry& geometry) : view_width_(geometry.view_width) {
    const DxDraw::SPRITEINFO frame =
        Screens::SourceRect(Layout::kChoiceFrames.x, Layout::kChoiceFrames.y, Layout::kChoiceFrames.width,
                            geometry.frame_height);
    frame_.Add(g_GameData.system_picture, &frame, geometry.frame_at.x, geometry.frame_at.y,
               BLTOP_BLEND | BLT_TRANSPARENT, kFrameLevel);
    view_ = new TextScript::DxMessView2(geometry.view_width, geometry.view_height);
    view_->SetPositionInt(geometry.view_at.x, geometry.view_at.y);
    view_->SetFlags(view_->GetFlags() | geometry.view_flags);
    SetFont();
    if (DxDraw::DxScreenSurface* screen = GetFrameTargets().screen) screen->AddChild(view_);
  }

  ~Box() {
    view_->Destroy();
    frame_.Clear();
    if (font_change_taken_) g_dwConfigChanged |= kConfigFont;
  }

  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  // True when the font had changed: the layer has its font again and is empty, to be redrawn.
  bool TakeFontChange() {
    if (!(g_dwConfigChanged & kConfigFont)) return false;
    SetFont();
    view_->Clear(0);
    g_dwConfigChanged &= ~kConfigFont;
    font_change_taken_ = true;
    return true;
  }

  void Draw(int32_t x, int32_t y, const char16_t* text, uint32_t rgb) {
    view_->SetPen(x, y);
    view_->SetText(0, rgb, 0, text, nullptr, nullptr, 0);
  }
  // The text centred on the first line.
  void DrawCentred(const char16_t* text, uint32_t rgb) { Draw((view_width_ - TextWidth(text)) / 2, 0, text, rgb); }

  void Clear() { view_->Clear(0); }

 private:
  void SetFont() { view_->SetFont(kBoxFontSize, 0, kBoxFace); }

  Screens::ScreenSprites frame_;
  TextScript::DxMessView2* view_ = nullptr;
  int32_t view_width_;
  bool font_change_taken_ = false;
};

// The answers of the yes/no box, where they are drawn on its layer and where they are hit.
struct Answer {
  const char16_t* text;
  win::POINT at;  // on the layer
  int32_t hit_left;
};
constexpr std::array<Answer, 2> kAnswers{{{u"はい", {264, 42}, 304}, {u"いいえ", {360, 42}, 400}}};
constexpr int32_t kAnswerHitTop = 190;
constexpr int32_t kAnswerHitBottom = 230;
constexpr int32_t kYes = 0;

}  // namespace

bool AskYesNo(const char16_t* question) {
  Box box(kYesNoBox);
  std::array<win::RECT, kAnswers.size()> hits;
  for (size_t i = 0; i < kAnswers.size(); ++i) {
    hits[i] = {kAnswers[i].hit_left, kAnswerHitTop, kAnswers[i].hit_left + TextWidth(kAnswers[i].text),
               kAnswerHitBottom};
  }
  int32_t hovered = -1;
  const auto draw_all = [&] {
    box.DrawCentred(question, kWhite);
    for (size_t i = 0; i < kAnswers.size(); ++i) {
      box.Draw(kAnswers[i].at.x, kAnswers[i].at.y, kAnswers[i].text, static_cast<int32_t>(i) == hovered ? kRed : kWhite);
    }
  };
  draw_all();

  HoverTracker tracker;
  for (;;) {
    YieldFrame();
    if (box.TakeFontChange()) draw_all();
    const int32_t hit = tracker.Update(hits.data(), static_cast<int32_t>(hits.size()), g_Input.cursor_x,
                                       g_Input.cursor_y, nullptr);
    if (tracker.changed) {
      hovered = hit;
      box.Clear();
      draw_all();
    }
    if ((g_Input.pressed & GB_MOUSE_L) && hit >= 0) return hit == kYes;
  }
}

void ShowTimedMessage(const char16_t* text, uint32_t ms) {
  Box box(kTimedBox);
  box.DrawCentred(text, kWhite);
  do {
    YieldFrame();
    if (box.TakeFontChange()) box.DrawCentred(text, kWhite);
  } while (g_Input.held != 0);
  WaitInput(ms, kWaitOnAdvance);
}
