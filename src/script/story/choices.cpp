#include "script/story/choices.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dxdraw/raster/blt.h"
#include "dxdraw/surface/screen_surface.h"
#include "dxdraw/text/glyph.h"
#include "dxdraw/view/hover_tracker.h"
#include "lib/debug_print.h"
#include "lib/utf16.h"
#include "platform/window/menu_state.h"
#include "script/base/frame.h"
#include "script/base/game_data.h"
#include "script/base/input_map.h"
#include "script/base/options.h"
#include "script/base/speeds.h"
#include "script/base/story_state.h"
#include "script/base/switches.h"
#include "script/present/scene.h"
#include "script/present/screen_effects.h"
#include "script/story/game_run.h"
#include "script/story/page_controls.h"
#include "script/text/message_view.h"
#include "script/text/message_window.h"
#include "script/text/system_picture_layout.h"
#include "script/text/system_picture_sprite.h"
#include "textscript/script_error.h"
#include "textscript/script_model.h"

namespace {

using TextScript::ScriptStateNode;
namespace Layout = TextScript::SystemPicture;

// The frame, cut from the top of the choice frames of "SYSTEM" with one row per line.
constexpr int32_t kFrameX = 108;
constexpr int32_t kFrameY = 148;
constexpr int32_t kFrameLevel = 0x80;
// The text layer holds three lines; each line past the third makes it a row taller.
constexpr int32_t kViewX = 40;
constexpr int32_t kViewY = 152;
constexpr int32_t kViewWidth = 720;
constexpr int32_t kViewHeight = 126;
constexpr int32_t kRowsInView = 3;
constexpr int32_t kFontSize = 32;
// Text is measured at this many pixels per half-width cell.
constexpr int32_t kCellWidth = 16;
// Lines narrower than this are hit across one fixed width; wider ones across their own.
constexpr int32_t kFixedHitWidth = 416;
constexpr int32_t kFixedHitLeft = 192;
constexpr int32_t kFixedHitRight = 608;
constexpr int32_t kHitTop = 148;
constexpr int32_t kHitHeight = 40;
constexpr int32_t kLineHeight = 32;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kHoverRgb = 0xFF0000;
// The level of a dim message window button.

bool g_menu_shown = false;

struct ChoiceLine {
  const ScriptStateNode* node = nullptr;
  std::u16string text;
  int32_t x = 0;  // on the text layer
  int32_t y = 0;
  int32_t width = 0;
  win::RECT hit{};  // on the screen
};

std::u16string ParamString(const ScriptStateNode& node, int index) {
  const char16_t* text = node.ParamText(index);
  return text ? std::u16string(text) : std::u16string();
}

// The lines of the SEL run that starts at `first`, laid out row by row.
std::vector<ChoiceLine> LayOutLines(const ScriptStateNode& first) {
  std::vector<ChoiceLine> lines;
  const ScriptStateNode* first_left_out = nullptr;
  int32_t left_out = 0;
  for (const ScriptStateNode* node = &first; node && node->kind == TextScript::KIND_SEL; node = node->Next()) {
    if (static_cast<int32_t>(lines.size()) == kMaxChoiceRows) {
      if (left_out++ == 0) first_left_out = node;
      continue;
    }
    ChoiceLine line;
    line.node = node;
    line.text = ParamString(*node, 1);
    line.width = GetTextCellWidth(line.text.c_str()) * kCellWidth;
    line.x = (kViewWidth - line.width) / 2;
    line.y = Layout::kChoiceRowPitch * static_cast<int32_t>(lines.size());
    const int32_t top = line.y + kHitTop;
    line.hit = line.width < kFixedHitWidth
                   ? win::RECT{kFixedHitLeft, top, kFixedHitRight, top + kHitHeight}
                   : win::RECT{line.x + kViewX, top, line.x + kViewX + line.width, top + kHitHeight};
    lines.push_back(std::move(line));
  }
  if (first_left_out) {
    // Named by the script and the line of the first choice left out.
    DebugPrint(u"%s: SEL: %d choice(s) from here left out of the menu, which holds %d lines\n",
               first_left_out->SourcePlace().c_str(), left_out, kMaxChoiceRows);
  }
  return lines;
}

// The frame and the text layer of a menu in the scene's top layer (under the screen surface without a
// scene), there until the menu goes, however it goes; the two menu items are enabled meanwhile. A font
// change taken while the menu is up is handed on when it goes.
class ChoiceMenu {
 public:
  explicit ChoiceMenu(std::vector<ChoiceLine> lines) : lines_(std::move(lines)) {
    const int32_t rows = static_cast<int32_t>(lines_.size());
    const int32_t extra_rows = std::max(0, rows - kRowsInView);
    DxDraw::DxDrawGroup* layer = SceneExists() ? g_Scene.layers[kTopLayer] : nullptr;
    DxDraw::DxScreenSurface* screen = GetFrameTargets().screen;
    const auto add = [&](DxDraw::DxDrawView* view) {
      if (layer) {
        layer->AddChild(view);
      } else if (screen) {
        screen->AddChild(view);
      }
    };
    if (g_GameData.system_picture) {
      const Layout::Part part{Layout::kChoiceFrames.x, Layout::kChoiceFrames.y, Layout::kChoiceFrames.width,
                              Layout::kChoiceRowHeight + (rows - 1) * Layout::kChoiceRowPitch};
      const DxDraw::SPRITEINFO info = TextScript::SystemPictureSprite(part);
      auto* frame = new DxDraw::DxSprite(g_GameData.system_picture, &info, BLTOP_BLEND | BLT_TRANSPARENT);
      frame->BltParam().nLevel = kFrameLevel;
      frame->SetPositionInt(kFrameX, kFrameY);
      frame_ = ScopedSprite(frame);
      add(frame);
    }
    view_ = new TextScript::DxMessView2(kViewWidth, kViewHeight + extra_rows * Layout::kChoiceRowPitch);
    view_->SetPositionInt(kViewX, kViewY);
    SetFont();
    view_->SetFlags(view_->GetFlags() | DxTextContext::kAntiAlias);
    add(view_);
    for (size_t i = 0; i < lines_.size(); ++i) Write(i, kWhite);
    EnableChoiceMenuItems(true);
    SetChoiceMenuShown(true);
  }

  ~ChoiceMenu() {
    SetChoiceMenuShown(false);
    if (font_change_taken_) g_dwConfigChanged |= kConfigFont;
    view_->Destroy();
    frame_.Reset();
    EnableChoiceMenuItems(false);
  }

  ChoiceMenu(const ChoiceMenu&) = delete;
  ChoiceMenu& operator=(const ChoiceMenu&) = delete;

  // Frames until a line is clicked with the left button; its index.
  size_t Choose() {
    std::vector<win::RECT> hits;
    for (const ChoiceLine& line : lines_) hits.push_back(line.hit);
    HoverTracker hover;
    for (;;) {
      YieldFrame();
      TakeFontChange();
      const int32_t hovered =
          hover.Update(hits.data(), static_cast<int32_t>(hits.size()), g_Input.cursor_x, g_Input.cursor_y, nullptr);
      if (hover.changed) {
        if (hover.previous >= 0) Rewrite(static_cast<size_t>(hover.previous), kWhite);
        if (hovered >= 0) Rewrite(static_cast<size_t>(hovered), kHoverRgb);
      }
      if ((g_Input.pressed & GB_MOUSE_L) && hovered >= 0) return static_cast<size_t>(hovered);
    }
  }

 private:
  void SetFont() { view_->SetFont(kFontSize, 0, g_Options.szFontName); }

  // A font change: the layer gets the font again and every line is written again in white.
  void TakeFontChange() {
    if (!(g_dwConfigChanged & kConfigFont)) return;
    SetFont();
    g_dwConfigChanged &= ~kConfigFont;
    font_change_taken_ = true;
    view_->Clear(0);
    for (size_t i = 0; i < lines_.size(); ++i) Write(i, kWhite);
  }

  void Write(size_t index, uint32_t rgb) {
    const ChoiceLine& line = lines_[index];
    const TextScript::PlayerNames names = CommonNames();
    view_->SetPen(line.x, line.y);
    view_->SetText(0, rgb, 0, line.text.c_str(), &names, nullptr, 0);
  }

  // The line's own rectangle made transparent, and the line written again.
  void Rewrite(size_t index, uint32_t rgb) {
    const ChoiceLine& line = lines_[index];
    const win::RECT area{line.x, line.y, line.x + line.width, line.y + kLineHeight};
    view_->FillRect(&area, 0, 0);
    Write(index, rgb);
  }

  std::vector<ChoiceLine> lines_;
  ScopedSprite frame_;
  TextScript::DxMessView2* view_ = nullptr;
  bool font_change_taken_ = false;
};

}  // namespace

ScriptStateNode* ExecuteChoices(ScriptStateNode& node) {
  EndSkippingAtChoice();
  if (g_Scene.message_window) g_Scene.message_window->Show();
  ShowComposedPicture();

  const ScriptStateNode* chosen = nullptr;
  {
    std::vector<ChoiceLine> lines = LayOutLines(node);
    ChoiceMenu menu(lines);
    chosen = lines[menu.Choose()].node;
  }
  if (ScriptStateNode* target = TakeDebugJump(node)) return target;
  return node.Group()->FindLabelOrRaise(ParamString(*chosen, 0));
}

bool ChoiceMenuShown() { return g_menu_shown; }

void SetChoiceMenuShown(bool shown) { g_menu_shown = shown; }

