/*
 * Implements the text layer. SetText turns text into a message's glyph command array and passes it
 * to DrawText, which resets the per-text drawing state, begins the text context on the layer and
 * interprets the commands in order until the end entry. Each character goes through a surrogate
 * join before PutChar, and then the installed character wait hook runs. The effect methods also
 * defer to the process-wide hooks that SetMessViewHooks swaps. The layer releases its font when it
 * is replaced and in the destructor.
 */
#include "script/text/message_view.h"

#include <cstdlib>

#include "dxdraw/raster/blt.h"
#include "platform/system/text_codec.h"

namespace TextScript {

namespace {

// Shared by every layer and unset until SetMessViewHooks installs hooks.
MessViewHooks g_hooks;

constexpr char16_t kDefaultFace[] = u"ＭＳ ゴシック";

// 0xRRGGBB to COLORREF (0x00BBGGRR) and back: the red and blue bytes swap.
win::COLORREF SwapRedBlue(uint32_t colour) {
  // The green byte and the top byte stay in place; for example, 0x123456 becomes 0x563412.
  return (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFF) | ((colour & 0xFF) << 16);
}

// Ends the text context when the drawing of a text leaves, also by an exception.
class ContextScope {
 public:
  // Begin runs in the constructor so that the destructor's End always pairs with it.
  ContextScope(DxTextContext* context, DxDraw::DxSurface* surface) : context_(context) { context_->Begin(surface); }
  ~ContextScope() { context_->End(); }
  ContextScope(const ContextScope&) = delete;
  ContextScope& operator=(const ContextScope&) = delete;

 private:
  DxTextContext* context_;
};

}  // namespace

// The previous hooks are returned by value so that a caller can put them back later.
MessViewHooks SetMessViewHooks(const MessViewHooks& hooks) {
  const MessViewHooks previous = g_hooks;
  g_hooks = hooks;
  return previous;
}

void DxMessBase::SetText(uintptr_t a, uint32_t rgb, uint32_t delay, const char16_t* text, const PlayerNames* names,
                         CharCallback callback, uintptr_t argument) {
  // A fresh array for each text, freed when SetText returns, after DrawText has finished with it.
  GlyphCommandArray commands = MakeGlyphCommandArray();
  TextToGlyphCommands(commands.get(), kGlyphCommandCount, text, names);
  DrawText(a, rgb, delay, commands.get(), callback, argument);
}

DxMessView2::DxMessView2(int32_t width, int32_t height) : DxDraw::DxSurfaceSprite32(width, height) {
  context_.rect = {0, 0, width, height};
  context_.flags = DxTextContext::kBold | DxTextContext::kShadow;
  BltParam().dwFlags = BLT_TRANSPARENT;
}

DxMessView2::~DxMessView2() {
  if (font_) font_->Release();
}

void DxMessView2::Clear(uint32_t colour) {
  const win::RECT whole = GetBoundsRect();
  FillRect(&whole, colour, 0);
}

void DxMessView2::SetPen(int32_t x, int32_t y) {
  context_.pen_x = x;
  context_.pen_y = y;
}

void DxMessView2::GetPen(win::POINT* pen) {
  if (pen) *pen = {context_.pen_x, context_.pen_y};
}

void DxMessView2::GetCellSize(win::SIZE* size) {
  if (!size) return;
  // lfHeight may be negative, hence abs; for example, lfHeight -16 with a line spacing of 4 gives
  // cells of 16 by 20.
  const int32_t height = font_ ? std::abs(font_->GetLogFont().lfHeight) : 0;
  *size = {height + context_.extra_width, height + context_.extra_height};
}

void DxMessView2::SetFont(int32_t height, int32_t line_spacing, const char16_t* face) {
  if (font_) font_->Release();
  context_.extra_width = 0;
  context_.extra_height = line_spacing;
  font_ = DxFont::Create(face ? face : kDefaultFace, height);
  context_.pFont = font_;
}

void DxMessView2::Hide() { ssView::Hide(); }
void DxMessView2::Show() { ssView::Show(); }

void DxMessView2::DrawText(uintptr_t a, uint32_t rgb, uint32_t delay, const GlyphCommand* commands,
                           CharCallback callback, uintptr_t argument) {
  // Resets the state for this text before the context begins, so a delay, colour or delay-enabled
  // command from an earlier text does not carry over.
  context_.reserved = 0;
  context_.user = 0;
  context_.callback = nullptr;
  context_.text_colour = SwapRedBlue(rgb);
  char_delay_ = delay;
  char_callback_ = callback;
  char_callback_argument_ = argument;
  delay_enabled_ = 1;
  ContextScope scope(&context_, this);
  DrawGlyphs(a, commands);
}

int32_t DxMessView2::MeasureText(std::u16string_view text) {
  if (!font_) return 0;
  ContextScope scope(&context_, this);
  // Measured inside a begun context so that the font and flags apply.
  return context_.GetTextWidth(nullptr, text.data(), static_cast<int32_t>(text.size()));
}

void DxMessView2::DrawGlyphs(uintptr_t, const GlyphCommand* commands) {
  if (!commands) return;
  // A message's array holds at most kGlyphCommandCount commands: one without its end entry stops there.
  for (size_t i = 0; i < kGlyphCommandCount && commands[i].kind != GlyphCommand::kEnd; ++i) DrawGlyph(commands[i]);
}

void DxMessView2::DrawGlyph(const GlyphCommand& command) {
  switch (command.kind) {
    case GlyphCommand::kChar:
      DrawCharacter(static_cast<char16_t>(command.value));
      break;
    case GlyphCommand::kDelay:
      // Applies to the characters after it, until the next DrawText resets it.
      char_delay_ = static_cast<uint32_t>(command.value);
      break;
    case GlyphCommand::kColour:
      // Used as a COLORREF as it stands, unlike DrawText's rgb, which is swapped.
      context_.text_colour = static_cast<win::COLORREF>(command.value);
      break;
    case GlyphCommand::kBold:
      SetContextFlag(DxTextContext::kBold, command.value);
      break;
    case GlyphCommand::kDelayEnabled:
      delay_enabled_ = command.value != 0;
      break;
    case GlyphCommand::kShadow:
      SetContextFlag(DxTextContext::kShadow, command.value);
      break;
    case GlyphCommand::kOutline:
      SetContextFlag(DxTextContext::kOutline, command.value);
      break;
    default:
      break;  // kind 7 and unknown kinds are not interpreted
  }
}

void DxMessView2::DrawCharacter(char16_t unit) {
  // A high surrogate is held, not drawn, and no character wait runs for it.
  if (Platform::IsHighSurrogate(unit)) {
    pending_high_surrogate_ = unit;
    return;
  }
  char32_t character = unit;
  // A high surrogate not followed by a low one is dropped; the unit is drawn by itself.
  if (pending_high_surrogate_ != 0 && Platform::IsLowSurrogate(unit)) {
    character = Platform::JoinSurrogates(pending_high_surrogate_, unit);
  }
  // Cleared for every unit, so a held high surrogate joins only the unit right after it; for
  // example, a high surrogate followed by 'A' draws 'A' alone.
  pending_high_surrogate_ = 0;
  PutChar(&context_, character);
  if (g_hooks.character_wait) g_hooks.character_wait(this);
}

void DxMessView2::SetContextFlag(uint32_t flag, uintptr_t on) {
  if (on)
    context_.flags |= flag;
  else
    context_.flags &= ~flag;
}

uint32_t DxMessView2::RunEffect(int32_t effect, int32_t channel) {
  // Gives 0 when no run_effect hook is installed.
  return g_hooks.run_effect ? g_hooks.run_effect(this, effect, channel) : 0;
}

ACT* DxMessView2::StartEffect(int32_t effect, int32_t channel) {
  // Gives null when no start_effect hook is installed.
  return g_hooks.start_effect ? g_hooks.start_effect(this, effect, channel) : nullptr;
}

}  // namespace TextScript
