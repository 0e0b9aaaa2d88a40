#include "script/story/node_runner.h"

#include <optional>

#include "lib/utf16.h"
#include "script/app/frame.h"
#include "script/app/options.h"
#include "script/app/speeds.h"
#include "script/present/sound_presenters.h"
#include "script/story/backlog.h"
#include "script/story/game_run.h"
#include "script/story/page_snapshot.h"
#include "script/story/scene.h"
#include "script/story/story_state.h"
#include "script/text/message_window.h"
#include "script/text/text_reveal.h"
#include "textscript/interpreter.h"
#include "textscript/script_exception.h"
#include "textscript/text_util.h"

namespace {

using TextScript::ScriptStateNode;

constexpr char16_t kSpeakerBracket = u'\u3010';  // 【 opens a speaker's name: no line break before it
constexpr char16_t kStopName[] = u"00";          // a sound name that stops the channel
// While a text line runs its neighbouring voice nodes it carries this kind, so that a voice node
// next to it takes it for no text line and plays.
constexpr uint8_t kKindHidden = 0xFF;

std::u16string_view Parameter(const ScriptStateNode& node) {
  const char16_t* text = node.ParamText(0);
  return text ? std::u16string_view(text) : std::u16string_view();
}

bool HasKind(const ScriptStateNode* node, uint8_t kind) { return node != nullptr && node->kind == kind; }

// 0xRRGGBB from a COLORREF and back: the red and blue bytes swap.
uint32_t SwapRedBlue(uint32_t colour) { return (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFF) | ((colour & 0xFF) << 16); }

TextScript::DxMessView2* MessageView() {
  return g_Scene.message_window ? g_Scene.message_window->GetTextLayer() : nullptr;
}

// The font of the view again, at the size and margin of its character cell, with the FontName
// option's face; clears the font-changed bit.
void ResetFont(TextScript::DxMessView2& view) {
  win::SIZE cell{};
  view.GetCellSize(&cell);
  view.SetFont(cell.cx, cell.cy - cell.cx, g_Options.szFontName);
  g_dwConfigChanged &= ~kConfigFont;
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

// Shows the text at once (skip mode), after a line break unless it opens with a speaker's name.
void ShowText(TextScript::DxMessView2& view, uint32_t rgb, const std::u16string& text) {
  if (text.empty() || text[0] != kSpeakerBracket) view.SetText(0, rgb, 0, u"\n", nullptr, nullptr, 0);
  view.SetText(0, rgb, 0, text.c_str(), nullptr, nullptr, 0);
}

// Reveals the text character by character at the message speed. A font change during the reveal
// starts it again with the new font; any other request is given back to be thrown on once the node
// has finished.
std::optional<uint32_t> RevealText(TextScript::DxMessView2& view, uint32_t rgb, const std::u16string& text) {
  for (;;) {
    try {
      TextScript::GlyphCommandArray commands = TextScript::MakeGlyphCommandArray();
      TextScript::TextToGlyphCommands(commands.get(), TextScript::kGlyphCommandCount, text.c_str(), nullptr);
      const uint32_t delay = MessageGlyphDelay(g_Scene.message_window->GameWords()[0]);
      if (text.empty() || text[0] != kSpeakerBracket) view.SetText(0, rgb, 0, u"\n", nullptr, nullptr, 0);
      view.DrawText(0, rgb, delay, commands.get(), &ThrowIfFontChanged, 0);
      return std::nullopt;
    } catch (const ScriptException& request) {
      if (request.code != kScriptExceptionRedisplay) return request.code;
      view.Clear(0);
      view.SetPen(0, 0);
      ResetFont(view);
    }
  }
}

ScriptStateNode* ExecuteMessage(ScriptStateNode& node) {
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
    rgb = SwapRedBlue(view->GetTextColor());
  }

  const std::u16string text = ExpandMessageText(Parameter(node), CommonNames());
  g_Backlog.Add(text, BacklogVoice(node));

  std::optional<uint32_t> held;
  if (view) {
    if (g_dwConfigChanged & kConfigFont) ResetFont(*view);
    view->SetFlags(view->GetFlags() | DxTextContext::kAntiAlias);
    if (g_nSkipMode != kSkipOff) {
      ShowText(*view, rgb, text);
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
    PlayBgmOrVoice(kVoiceChannel, name.c_str(), false);
  }
  return node.Next();
}

ScriptStateNode* ExecuteMusic(ScriptStateNode& node) {
  const std::u16string name(Parameter(node));
  MediaRecord& record = g_MediaRecords[kMediaMusic];
  if (name == kStopName) {
    StopSoundChannel(kMusicChannel);
    record = MediaRecord{};
  } else {
    PlayBgmOrVoice(kMusicChannel, name.c_str(), false);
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
      PlaySe(channel, name.c_str(), false);
      SetMediaRecord(record, kEffectOnce, WideToAnsiString(name));
      break;
    case 1:  // S1B, S2B: looping
      PlaySe(channel, name.c_str(), true);
      SetMediaRecord(record, kEffectLoop, WideToAnsiString(name));
      break;
    default:  // S1M, S2M: stop
      StopSoundChannel(static_cast<int>(channel));
      record = MediaRecord{};
      break;
  }
  return node.Next();
}

// ---- Scene names, the window, the page break ----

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

ScriptStateNode* ExecutePageBreak(ScriptStateNode& node) {
  // The page now starting is the one a save or a step back goes back to.
  TakePageSnapshot();
  TextScript::g_nCurrentPage = static_cast<int32_t>(node.page);
  return node.Next();
}

}  // namespace

std::u16string ExpandMessageText(std::u16string_view text, const TextScript::PlayerNames& names) {
  constexpr size_t kLimit = kMessageUnits - 1;
  std::u16string expanded;
  const auto append_name = [&](const char16_t* name) {
    for (size_t i = 0; name && i < TextScript::kPlayerNameLength && name[i] != u'\0'; ++i) {
      if (expanded.size() < kLimit) expanded.push_back(name[i]);
    }
  };
  for (size_t i = 0; i < text.size() && expanded.size() < kLimit; ++i) {
    if (text[i] == u'#' && i + 1 < text.size() && (text[i + 1] == u'1' || text[i + 1] == u'2')) {
      append_name(text[i + 1] == u'1' ? names.first : names.second);
      ++i;
    } else {
      expanded.push_back(text[i]);
    }
  }
  return expanded;
}

TextScript::ScriptStateNode* ScriptStateNode_App::Execute() {
  try {
    switch (kind) {
      case TextScript::KIND_MESSAGE:
        return ExecuteMessage(*this);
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
      case TextScript::KIND_PAGE:
        return ExecutePageBreak(*this);
      default:
        return TextScript::ScriptStateNode::Execute();
    }
  } catch (const TextScript::ScriptError& error) {
    throw TextScript::ScriptError{static_cast<int32_t>(line), error.code};
  } catch (const TextScript::ScriptError2& error) {
    TextScript::ScriptError2 tagged(error);
    tagged.line = static_cast<int32_t>(line);
    throw tagged;
  }
}
