#include "script/story/node_runner.h"

#include <algorithm>
#include <optional>

#include "dxdraw/surface/screen_surface.h"
#include "lib/debug_print.h"
#include "lib/utf16.h"
#include "script/base/frame.h"
#include "script/base/options.h"
#include "script/base/speeds.h"
#include "script/base/story_state.h"
#include "script/base/waits.h"
#include "script/present/picture_presenters.h"
#include "script/present/scene.h"
#include "script/present/screen_effects.h"
#include "script/present/sound_presenters.h"
#include "script/story/backlog.h"
#include "script/story/choices.h"
#include "script/story/figure_ground.h"
#include "script/story/game_run.h"
#include "script/story/page_break.h"
#include "script/story/page_controls.h"
#include "script/story/selection_screen.h"
#include "script/story/step_back_sound.h"
#include "script/story/story_hooks.h"
#include "script/text/message_window.h"
#include "script/text/text_reveal.h"
#include "textscript/interpreter.h"
#include "textscript/script_exception.h"
#include "textscript/text_util.h"
#include "textscript/variables.h"

namespace {

using TextScript::ScriptStateNode;

constexpr char16_t kStopName[] = u"00";          // a sound name that stops the channel
// While a text line runs its neighbouring voice nodes it carries this kind, so that a voice node
// next to it takes it for no text line and plays.
constexpr uint8_t kKindHidden = 0xFF;

std::u16string_view Parameter(const ScriptStateNode& node) {
  const char16_t* text = node.ParamText(0);
  return text ? std::u16string_view(text) : std::u16string_view();
}

bool HasKind(const ScriptStateNode* node, uint8_t kind) { return node != nullptr && node->kind == kind; }

TextScript::DxMessView2* MessageView() {
  return g_Scene.message_window ? g_Scene.message_window->GetTextLayer() : nullptr;
}

// ---- Voices next to a text line ----

// Gives the node the hidden kind for its lifetime, and its own kind back however it is left.
class HiddenKind {
 public:
  explicit HiddenKind(ScriptStateNode& node) : node_(node), kind_(node.kind) { node_.kind = kKindHidden; }
  ~HiddenKind() { node_.kind = kind_; }
  HiddenKind(const HiddenKind&) = delete;
  HiddenKind& operator=(const HiddenKind&) = delete;

 private:
  ScriptStateNode& node_;
  uint8_t kind_;
};

// A voice written just before or just after a line starts with the line: each neighbouring voice
// node runs while the line hides its kind.
void PlayNeighbourVoices(ScriptStateNode& line) {
  if (HasKind(line.Prev(), TextScript::KIND_VOI)) {
    HiddenKind hidden(line);
    line.Prev()->Execute();
  }
  if (HasKind(line.Next(), TextScript::KIND_VOI)) {
    HiddenKind hidden(line);
    line.Next()->Execute();
  }
}

// The voice of a line's backlog entry: the voice node before the line, or only when there is none
// the one after it; "00" names no voice.
std::optional<std::u16string> BacklogVoice(const ScriptStateNode& line) {
  const ScriptStateNode* voice = nullptr;
  if (HasKind(line.Prev(), TextScript::KIND_VOI)) {
    voice = line.Prev();
  } else if (HasKind(line.Next(), TextScript::KIND_VOI)) {
    voice = line.Next();
  }
  if (voice == nullptr || Parameter(*voice) == kStopName) return std::nullopt;
  return TextScript::UpperCased(Parameter(*voice));
}

// ---- MESSAGE ----

// Reveals the text character by character at the message speed. A font change during the reveal
// starts it again with the new font; any other request is given back to be thrown on once the node
// has finished.
std::optional<uint32_t> RevealText(TextScript::DxMessView2& view, uint32_t rgb, const std::u16string& text) {
  for (;;) {
    try {
      TextScript::GlyphCommandArray commands = TextScript::MakeGlyphCommandArray();
      TextScript::TextToGlyphCommands(commands.get(), TextScript::kGlyphCommandCount, text.c_str(), nullptr);
      const uint32_t delay = MessageGlyphDelay(g_Scene.message_window->GameWords()[0]);
      if (!OpensWithSpeaker(text)) view.SetText(0, rgb, 0, u"\n", nullptr, nullptr, 0);
      view.DrawText(0, rgb, delay, commands.get(), &ThrowIfFontChanged, 0);
      return std::nullopt;
    } catch (const ScriptException& request) {
      if (request.code != kScriptExceptionRedisplay) return request.code;
      view.Clear(0);
      view.SetPen(0, 0);
      ResetMessageFont(view);
    }
  }
}

// A line wider than the window's text area clear of the buttons runs under them, where the player
// cannot read it: the debug output names its place, a message's later lines by their own lines.
void ReportLinesUnderButtons(const ScriptStateNode& node, TextScript::MessageWindow& window,
                             const std::u16string& text) {
  for (const TextScript::LineUnderButtons& line : window.LinesUnderButtons(text)) {
    DebugPrint(u"%s: text line %d pixels wide, past the %d that stay clear of the window's buttons\n",
               node.SourcePlace(line.line).c_str(), line.width, window.TextWidthClearOfButtons());
  }
}

ScriptStateNode* ExecuteMessage(ScriptStateNode& node) {
  ShowComposedPicture();
  TextScript::MessageWindow* window = g_Scene.message_window;
  if (window && !window->IsVisible()) RunWindowOpen(window);
  PlayNeighbourVoices(node);

  TextScript::DxMessView2* view = MessageView();
  uint32_t rgb = 0xFFFFFF;
  if (view) {
    view->Clear(0);
    YieldFrame();
    view->SetPen(0, 0);
    view->SetHoldWait(GetAutoSpeed());
    rgb = MessageTextRgb(*view);
  }

  const std::u16string text = ExpandMessageText(Parameter(node), CommonNames());
  g_Backlog.Add(text, BacklogVoice(node));

  std::optional<uint32_t> held;
  if (view) {
    if (g_dwConfigChanged & kConfigFont) ResetMessageFont(*view);
    view->SetFlags(view->GetFlags() | DxTextContext::kAntiAlias);
    ReportLinesUnderButtons(node, *window, text);
    if (g_nSkipMode != kSkipOff) {
      ShowMessageAtOnce(*view, rgb, text);
    } else {
      held = RevealText(*view, rgb, text);
    }
  }
  g_bMessageShown = 1;
  if (held) throw ScriptException{*held};
  return node.Next();
}

// ---- Sound ----

ScriptStateNode* ExecuteVoice(ScriptStateNode& node) {
  // A voice next to a text line starts with the line (ExecuteMessage).
  if (HasKind(node.Next(), TextScript::KIND_MESSAGE) || HasKind(node.Prev(), TextScript::KIND_MESSAGE)) {
    return node.Next();
  }
  const std::u16string name(Parameter(node));
  if (name == kStopName) {
    StopSoundChannel(kVoiceChannel);
  } else {
    PlayBgmOrVoice(kVoiceChannel, name.c_str(), false, node.SourcePlace());
  }
  return node.Next();
}

// While a music carried over a step back or a load plays on, the page's music commands before its
// first line only change the record: the track the page ends with is brought in when it settles.
ScriptStateNode* ExecuteMusic(ScriptStateNode& node) {
  const std::u16string name(Parameter(node));
  MediaRecord& record = g_MediaRecords[kMediaMusic];
  const bool play = !MusicCarried();
  if (name == kStopName) {
    if (play) StopSoundChannel(kMusicChannel);
    record = MediaRecord{};
  } else {
    if (play) PlayBgmOrVoice(kMusicChannel, name.c_str(), false, node.SourcePlace());
    SetMediaRecord(record, kMediaSet, WideToAnsiString(name));
  }
  return node.Next();
}

ScriptStateNode* ExecuteEffect(ScriptStateNode& node) {
  const bool second = node.kind >= TextScript::KIND_S2A;
  const uint32_t channel = second ? kEffectChannel2 : kEffectChannel1;
  MediaRecord& record = g_MediaRecords[second ? kMediaEffect2 : kMediaEffect1];
  const std::u16string name(Parameter(node));
  switch ((node.kind - TextScript::KIND_S1A) % 3) {
    case 0:  // S1A, S2A: once
      PlaySe(channel, name.c_str(), false, node.SourcePlace());
      SetMediaRecord(record, kEffectOnce, WideToAnsiString(name));
      break;
    case 1:  // S1B, S2B: looping; the same loop carried over a step back goes on
      if (!CarriedLoopPlays(channel, name)) PlaySe(channel, name.c_str(), true, node.SourcePlace());
      SetMediaRecord(record, kEffectLoop, WideToAnsiString(name));
      break;
    default:  // S1M, S2M: stop
      StopSoundChannel(static_cast<int>(channel));
      record = MediaRecord{};
      break;
  }
  return node.Next();
}

// ---- Backgrounds and figures ----

constexpr size_t kAlbumPrefixLength = 3;  // a background's picture family

// A plain colour: faded to, or shown in one frame with the DisplaySpeed option 1 or in skip mode.
void ShowPlainScreen(bool white) {
  if (g_Options.nDisplaySpeed != 1 && g_nSkipMode == kSkipOff) {
    white ? FadeToWhite() : FadeToBlack();
  } else {
    ShowPlainColour(white ? 0xFFFFFF : 0x000000);
    YieldFrame();
  }
}

// The family of a background shown goes into the CG album list once.
void AddToAlbum(std::u16string_view code) {
  const std::u16string_view family = code.substr(0, std::min(code.size(), kAlbumPrefixLength));
  if (family.empty()) return;  // an empty name would end the stored list
  std::vector<std::u16string>& album = g_SystemRecords.album;
  for (const std::u16string& known : album) {
    if (TextScript::EqualsNoCase(known, family)) return;
  }
  album.emplace_back(family);
}

ScriptStateNode* ExecuteBackground(ScriptStateNode& node) {
  const std::u16string code(Parameter(node));
  MediaRecord& background = g_MediaRecords[kMediaBackground];
  if (TextScript::EqualsNoCase(code, u"BLACK") || TextScript::EqualsNoCase(code, u"WHITE")) {
    const bool white = TextScript::EqualsNoCase(code, u"WHITE");
    ShowPlainScreen(white);
    SetMediaRecord(background, white ? kBackgroundWhite : kBackgroundBlack, "");
    g_MediaRecords[kMediaFigure] = MediaRecord{};
    return node.Next();
  }
  SetMediaRecord(background, kBackgroundPicture, WideToAnsiString(code));
  g_MediaRecords[kMediaFigure] = MediaRecord{};
  AddToAlbum(code);
  LoadBackground(code.c_str());
  g_dwPictureState |= kPicturePending;
  return node.Next();
}

// CHR keeps its figure in the background record (the save format has one record for both), with
// what it stands on after the name as far as it fits; a right figure that stands already gives way
// to it, on the whole ground it stood on. CHL draws over the left figures shown before: the
// left-figure record keeps its figure first, and those under it after it as far as they fit.
ScriptStateNode* ExecuteFigure(ScriptStateNode& node) {
  const std::u16string code(Parameter(node));
  if (node.kind == TextScript::KIND_CHR) {
    MediaRecord& background = g_MediaRecords[kMediaBackground];
    const FigureGround ground = CurrentFigureGround();
    if (background.bytes[0] == kBackgroundFigure) ComposeFigureGround(ground);
    SetFigureRecord(background, WideToAnsiString(code), ground);
    KeepFigureGround(ground);
    g_MediaRecords[kMediaFigure] = MediaRecord{};
    ShowFigure(code.c_str(), kFigureRight);
  } else {
    MediaRecord& left = g_MediaRecords[kMediaFigure];
    FigureList figures = GetLeftFigures(left);
    figures.insert(figures.begin(), WideToAnsiString(code));
    SetLeftFigureRecord(left, figures);
    ShowFigure(code.c_str(), kFigureLeft);
  }
  g_dwPictureState |= kPicturePending;
  return node.Next();
}

// ---- The flash and the endings ----

constexpr uint32_t kFlashMs = 100;
constexpr int32_t kEndingFadeStep = 5;
constexpr uint32_t kEndingHoldMs = 3000;

// FLS n: white over the whole screen n times for 100 ms with 100 ms gaps; the screen is left white,
// and the records say so as after GRP WHITE, so that a load or a step back shows white too. The
// flash sheet goes on every way out.
ScriptStateNode* ExecuteFlash(ScriptStateNode& node) {
  const int32_t count = TextScript::GetIntValue(Parameter(node), 0);
  ScopedSprite flash(MakeFullScreenSprite(0xFFFFFF));
  flash->Hide();
  if (DxDraw::DxScreenSurface* screen = GetFrameTargets().screen) screen->AddChild(flash.Get());
  for (int32_t i = 0; i < count; ++i) {
    flash->Show();
    flash->AddChangeFlags(DxDraw::CHG_ALL);
    WaitInput(kFlashMs, 0);
    if (i == count - 1) break;
    flash->Hide();
    flash->AddChangeFlags(DxDraw::CHG_ALL);
    WaitInput(kFlashMs, 0);
  }
  if (SceneExists()) {
    g_Scene.compose->FillRect(nullptr, 0xFFFFFF, 255);
    ShowComposeSurface();
  }
  flash.Reset();
  SetMediaRecord(g_MediaRecords[kMediaBackground], kBackgroundWhite, "");
  g_MediaRecords[kMediaFigure] = MediaRecord{};
  YieldFrame();
  g_dwPictureState |= kPicturePlainColour;
  return node.Next();
}

// END, END1, END2: black fades in over the scene (levels 0, 5, ..., 255), the window goes, the black
// stays three seconds; END and END2 show the ending pictures; then back to the title. The black
// overlay stays in the scene until the scene goes.
[[noreturn]] void ExecuteEnding(ScriptStateNode& node) {
  if (SceneExists()) {
    DxDraw::DxSprite* overlay = MakeFullScreenSprite(0x000000);
    g_Scene.layers[kTopLayer]->AddChild(overlay);
    for (int32_t level = 0; level < 256; level += kEndingFadeStep) {
      SetSpriteBlend(overlay, level);
      YieldFrame();
    }
  }
  if (g_Scene.message_window) g_Scene.message_window->Hide();
  g_bMessageShown = 0;
  YieldFrame();
  WaitInput(kEndingHoldMs, 0);
  if (node.kind != TextScript::KIND_END1 && g_StoryHooks.ShowEnding) g_StoryHooks.ShowEnding();
  throw ScriptException{kScriptExceptionTitle};
}

// ---- Scene names, the window ----

ScriptStateNode* ExecuteSceneName(ScriptStateNode& node) {
  const std::u16string_view name = Parameter(node);
  if (g_pCurrentGroup) {
    std::vector<std::u16string>& names = g_pCurrentGroup->SceneNames();
    bool known = false;
    for (const std::u16string& recorded : names) known = known || TextScript::EqualsNoCase(recorded, name);
    if (!known) names.push_back(TextScript::UpperCased(name));
  }
  return node.Next();
}

ScriptStateNode* ExecuteCloseWindow(ScriptStateNode& node) {
  TextScript::MessageWindow* window = g_Scene.message_window;
  if (window && window->IsVisible()) RunWindowClose(window);
  g_bMessageShown = 0;
  return node.Next();
}

// Kinds that show a line, wait for the player or end the page: the scene that the page set up to
// there has its sound.
bool SettlesSound(uint8_t kind) {
  switch (kind) {
    case TextScript::KIND_MESSAGE:
    case TextScript::KIND_SEL:
    case TextScript::KIND_SSL:
    case TextScript::KIND_PAGE:
    case TextScript::KIND_END:
    case TextScript::KIND_END1:
    case TextScript::KIND_END2:
    case TextScript::KIND_SED:
      return true;
    default:
      return false;
  }
}

}  // namespace

TextScript::ScriptStateNode* ScriptStateNode_App::Execute() {
  try {
    if (SettlesSound(kind)) SettleCarriedSound();
    switch (kind) {
      case TextScript::KIND_MESSAGE:
        return ExecuteMessage(*this);
      case TextScript::KIND_GRP:
        return ExecuteBackground(*this);
      case TextScript::KIND_CHR:
      case TextScript::KIND_CHL:
        return ExecuteFigure(*this);
      case TextScript::KIND_VOI:
        return ExecuteVoice(*this);
      case TextScript::KIND_WAV:
        return ExecuteMusic(*this);
      case TextScript::KIND_S1A:
      case TextScript::KIND_S1B:
      case TextScript::KIND_S1M:
      case TextScript::KIND_S2A:
      case TextScript::KIND_S2B:
      case TextScript::KIND_S2M:
        return ExecuteEffect(*this);
      case TextScript::KIND_SFS:
        return ExecuteSceneName(*this);
      case TextScript::KIND_TOF:
        return ExecuteCloseWindow(*this);
      case TextScript::KIND_END:
      case TextScript::KIND_END1:
      case TextScript::KIND_END2:
        ExecuteEnding(*this);
      case TextScript::KIND_SED:
        return ExecuteReplayEnd(*this);
      case TextScript::KIND_PAGE:
        return ExecutePageBreak(*this);
      case TextScript::KIND_FLS:
        return ExecuteFlash(*this);
      case TextScript::KIND_SEL:
        return ExecuteChoices(*this);
      case TextScript::KIND_SSL:
        return ExecuteSelectionScreen(*this);
      default:
        return TextScript::ScriptStateNode::Execute();
    }
  } catch (const TextScript::ScriptError& error) {
    throw TextScript::ScriptError{static_cast<int32_t>(statement_line), error.code};
  } catch (const TextScript::ScriptError2& error) {
    TextScript::ScriptError2 tagged(error);
    tagged.line = static_cast<int32_t>(statement_line);
    throw tagged;
  }
}
