#include "script/story/selection_screen.h"

#include <array>
#include <string>
#include <vector>

#include "dxdraw/raster/blt.h"
#include "dxdraw/surface/screen_surface.h"
#include "dxdraw/text/glyph.h"
#include "dxdraw/view/hover_tracker.h"
#include "lib/utf16.h"
#include "lib/wide_format.h"
#include "platform/display/screen_size.h"
#include "script/base/frame.h"
#include "script/base/input_map.h"
#include "script/base/options.h"
#include "script/base/story_state.h"
#include "script/base/waits.h"
#include "script/present/scene.h"
#include "script/present/screen_effects.h"
#include "script/present/screen_parts.h"
#include "script/story/page_controls.h"
#include "script/text/message_view.h"
#include "script/text/message_window.h"
#include "textscript/script_model.h"
#include "textscript/variables.h"

namespace {

using Screens::ScreenSprites;
using Screens::SurfaceRef;
using TextScript::ScriptStateNode;

constexpr const char16_t* kBackgroundPicture = u"select/selbg";
constexpr const char16_t* kTurnPicture = u"turnbg";
constexpr const char16_t* kTurnVariable = u"TURN";
// The turn shown is TURN + 1, counted in 64 bits so that the largest TURN does not wrap.
constexpr const char16_t* kTurnFormat = u"ターン%2lld";

// The turn caption: a box of the text's own width, centred on the screen at this height.
constexpr int32_t kCaptionY = 284;
constexpr int32_t kCaptionHeight = 32;
constexpr int32_t kCaptionFontSize = 32;
constexpr int32_t kCellWidth = 16;  // pixels per half-width cell
constexpr uint32_t kCaptionRgb = 0xFFFFFF;
// The caption fades in and out by this step a frame, and stays between for a while or a click.
constexpr int32_t kCaptionFadeStep = 15;
constexpr int32_t kOpaque = 255;
constexpr uint32_t kCaptionShownMs = 2000;
constexpr uint32_t kCaptionGoneMs = 500;

// A route button: its pictures, its result (the row or judge number of "iv.txt"), where it stands and
// how far its hit rectangle reaches.
struct RouteButton {
  const char16_t* normal;
  const char16_t* lit;
  int32_t result;
  int32_t left;
  int32_t right;
};
constexpr int32_t kButtonTop = 197;
constexpr int32_t kButtonBottom = 497;
constexpr RouteButton kRouteA{u"select/SEL_A_0", u"select/SEL_A_1", 1, 36, 206};
constexpr RouteButton kRouteB{u"select/SEL_B_0", u"select/SEL_B_1", 2, 222, 392};
constexpr RouteButton kRouteC{u"select/SEL_C_0", u"select/SEL_C_1", 3, 408, 578};
constexpr RouteButton kRouteD{u"select/SEL_D_0", u"select/SEL_D_1", 4, 594, 764};
constexpr RouteButton kRouteAB{u"select/SEL_AB_0", u"select/SEL_AB_1", 5, 36, 392};
constexpr RouteButton kRouteCD{u"select/SEL_CD_0", u"select/SEL_CD_1", 6, 408, 764};

bool g_buttons_shown = false;

int32_t Variable(const char16_t* name) { return TextScript::GetIntValue(name, 0); }

// The buttons left to right: A and B, or AB while either is set; C and D, or CD likewise.
std::vector<RouteButton> RouteLayout() {
  std::vector<RouteButton> buttons;
  if (Variable(u"A010") != 0 || Variable(u"B010") != 0) {
    buttons.push_back(kRouteAB);
  } else {
    buttons.insert(buttons.end(), {kRouteA, kRouteB});
  }
  if (Variable(u"C010") != 0 || Variable(u"D010") != 0) {
    buttons.push_back(kRouteCD);
  } else {
    buttons.insert(buttons.end(), {kRouteC, kRouteD});
  }
  return buttons;
}

// The turn caption over "turnbg", both under the screen surface until they have faded out again, or
// until a request or quit passes.
void ShowTurnCaption() {
  const std::u16string text = FormatToString(kTurnFormat, int64_t{Variable(kTurnVariable)} + 1);
  const int32_t width = GetTextCellWidth(text.c_str()) * kCellWidth;

  SurfaceRef picture = Screens::LoadScreenPicture(kTurnPicture);
  ScreenSprites background;
  DxDraw::DxSprite* band = background.Add(picture.get(), nullptr, 0, 0, BLTOP_BLEND | BLT_TRANSPARENT, 0);
  auto* box = new TextScript::DxMessView2(width, kCaptionHeight);
  ScopedSprite caption(box);
  box->FillRect(nullptr, 0, 0);
  box->SetPositionInt((Platform::kScreenWidth - width) / 2, kCaptionY);
  Screens::SetBlit(box, BLTOP_BLEND | BLT_TRANSPARENT, 0);
  box->SetFont(kCaptionFontSize, 0, g_Options.szFontName);
  box->SetFlags(box->GetFlags() | DxTextContext::kAntiAlias);
  box->SetPen(0, 0);  // the box is as wide as the text: centred
  box->SetText(0, kCaptionRgb, 0, text.c_str(), nullptr, nullptr, 0);
  if (DxDraw::DxScreenSurface* screen = GetFrameTargets().screen) screen->AddChild(box);

  const auto set_level = [&](int32_t level) {
    Screens::SetBlit(band, BLTOP_BLEND | BLT_TRANSPARENT, level);
    Screens::SetBlit(box, BLTOP_BLEND | BLT_TRANSPARENT, level);
    YieldFrame();
  };
  for (int32_t level = 0; level <= kOpaque; level += kCaptionFadeStep) set_level(level);
  WaitInput(kCaptionShownMs, kWaitOnAdvance | kWaitOnSkipHold);
  for (int32_t step = 0; step <= kOpaque; step += kCaptionFadeStep) set_level(kOpaque - step);
  WaitInput(kCaptionGoneMs, kWaitOnAdvance | kWaitOnSkipHold);
}

// The screen's time: the two menu items are enabled while it lasts. What it shows from the background
// picture on is removed however it is left; then the scene's picture is opaque black and shown again,
// and the items are grayed.
class SelectionScreen {
 public:
  SelectionScreen() { EnableChoiceMenuItems(true); }
  ~SelectionScreen() {
    SetSelectionButtonsShown(false);
    sprites_.Clear();
    pictures_.clear();
    if (SceneExists()) {
      g_Scene.picture_surface->FillRect(nullptr, 0x000000, kOpaque);
      g_Scene.picture->Show();
      g_Scene.picture->AddChangeFlags(DxDraw::CHG_ALL);
    }
    EnableChoiceMenuItems(false);
  }
  SelectionScreen(const SelectionScreen&) = delete;
  SelectionScreen& operator=(const SelectionScreen&) = delete;

  // The background in the scene's picture, which is hidden from now on.
  void PutBackgroundInPicture() {
    SurfaceRef background = Screens::LoadScreenPicture(kBackgroundPicture);
    if (!SceneExists()) return;
    g_Scene.picture_surface->Blt(0, 0, background.get(), nullptr, nullptr, nullptr);
    g_Scene.picture->Hide();
    g_Scene.picture->AddChangeFlags(DxDraw::CHG_ALL);
  }

  // The background and the route buttons; frames until a button is clicked with the left button. The
  // button's result.
  int32_t ChooseRoute() {
    sprites_.Add(Keep(Screens::LoadScreenPicture(kBackgroundPicture)), nullptr, 0, 0, 0);
    const std::vector<RouteButton> routes = RouteLayout();
    struct Button {
      DxDraw::DxSprite* sprite;
      DxDraw::DxSurface* normal;
      DxDraw::DxSurface* lit;
    };
    std::vector<Button> buttons;
    std::vector<win::RECT> hits;
    for (const RouteButton& route : routes) {
      DxDraw::DxSurface* normal = Keep(Screens::LoadScreenPicture(route.normal));
      DxDraw::DxSurface* lit = Keep(Screens::LoadScreenPicture(route.lit));
      buttons.push_back({sprites_.Add(normal, nullptr, route.left, kButtonTop, BLT_TRANSPARENT), normal, lit});
      hits.push_back({route.left, kButtonTop, route.right, kButtonBottom});
    }
    const auto show = [&](int32_t index, bool lit) {
      DxDraw::DxSprite* sprite = buttons[static_cast<size_t>(index)].sprite;
      sprite->SetSource(lit ? buttons[static_cast<size_t>(index)].lit : buttons[static_cast<size_t>(index)].normal);
      sprite->SetSpriteInfo(nullptr);
      sprite->AddChangeFlags(DxDraw::CHG_ALL);
    };

    SetSelectionButtonsShown(true);
    HoverTracker hover;
    for (;;) {
      YieldFrame();
      const int32_t hovered =
          hover.Update(hits.data(), static_cast<int32_t>(hits.size()), g_Input.cursor_x, g_Input.cursor_y, nullptr);
      if (hover.changed) {
        if (hover.previous >= 0) show(hover.previous, false);
        if (hovered >= 0) show(hovered, true);
      }
      if ((g_Input.pressed & GB_MOUSE_L) && hovered >= 0) return routes[static_cast<size_t>(hovered)].result;
    }
  }

 private:
  DxDraw::DxSurface* Keep(SurfaceRef picture) {
    pictures_.push_back(std::move(picture));
    return pictures_.back().get();
  }

  std::vector<SurfaceRef> pictures_;  // released after the sprites that show them
  ScreenSprites sprites_;
};

}  // namespace

ScriptStateNode* ExecuteSelectionScreen(ScriptStateNode& node) {
  const char16_t* parameter = node.ParamText(0);
  if (parameter) TextScript::GetIntValue(parameter, 0);  // read as the engine reads it; no use for it

  int32_t route = 0;
  {
    SelectionScreen screen;
    EndSkippingAtChoice();
    if (g_Scene.message_window) g_Scene.message_window->Hide();
    g_bMessageShown = 0;
    FadeToBlack();
    screen.PutBackgroundInPicture();
    ShowTurnCaption();
    route = screen.ChooseRoute();
  }
  if (ScriptStateNode* target = TakeDebugJump(node)) return target;
  return node.Group()->JumpIV(route);
}

bool SelectionButtonsShown() { return g_buttons_shown; }

void SetSelectionButtonsShown(bool shown) { g_buttons_shown = shown; }
