// Text layers of the message windows and the screens: DxMessBase is the interface through which the
// game writes text; DxMessView2 is a 32-bit surface sprite with a text context and a font that runs
// glyph commands on itself. Main thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "dxdraw/surface/sprite.h"
#include "dxdraw/text/glyph.h"
#include "platform/system/win_types.h"
#include "script/text/glyph_command.h"

struct ACT;

namespace TextScript {

class DxMessView2;

class DxMessBase {
 public:
  // Called by the character wait with its argument after each character (while a delay is set).
  using CharCallback = void (*)(uintptr_t argument);

  DxMessBase() = default;
  DxMessBase(const DxMessBase&) = delete;
  DxMessBase& operator=(const DxMessBase&) = delete;

  virtual void Clear(uint32_t colour) = 0;
  virtual void SetPen(int32_t x, int32_t y) = 0;
  virtual void GetPen(win::POINT* pen) = 0;
  virtual void GetCellSize(win::SIZE* size) = 0;
  virtual win::COLORREF GetTextColor() = 0;
  virtual win::COLORREF GetOutlineColor() = 0;
  virtual win::COLORREF GetShadowColor() = 0;
  virtual void SetTextColor(win::COLORREF colour) = 0;
  virtual void SetOutlineColor(win::COLORREF colour) = 0;
  virtual void SetShadowColor(win::COLORREF colour) = 0;
  // Replaces the font; a null face means "ＭＳ ゴシック".
  virtual void SetFont(int32_t height, int32_t line_spacing, const char16_t* face) = 0;
  virtual uintptr_t GetUserWord() = 0;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  virtual void Hide() = 0;
  virtual void Show() = 0;
  // Draws the commands up to the first of kind 0 in the colour (0xRRGGBB) with the character delay.
  // `a` is passed along and not used.
  virtual void DrawText(uintptr_t a, uint32_t rgb, uint32_t delay, const GlyphCommand* commands,
                        CharCallback callback, uintptr_t argument) = 0;
  // Converts the text into a message's command array, "#1" and "#2" replaced by `names` when given
  // (null for text expanded already), and draws it with DrawText.
  virtual void SetText(uintptr_t a, uint32_t rgb, uint32_t delay, const char16_t* text, const PlayerNames* names,
                       CharCallback callback, uintptr_t argument);
  // Interprets the commands in order up to the first of kind 0, at most kGlyphCommandCount of them.
  virtual void DrawGlyphs(uintptr_t a, const GlyphCommand* commands) = 0;
  virtual uint32_t RunEffect(int32_t effect, int32_t channel) = 0;
  virtual void SetFlags(uint32_t flags) = 0;
  virtual uint32_t GetFlags() = 0;
  // Starts the wait icon's task and returns it (null when there is none): a standalone task that the
  // caller runs, one frame per step, and deletes.
  virtual ACT* StartEffect(int32_t effect, int32_t channel) = 0;

  CharCallback GetCharCallback() const { return char_callback_; }
  uintptr_t GetCharCallbackArgument() const { return char_callback_argument_; }
  uint32_t GetCharDelay() const { return char_delay_; }
  int32_t IsDelayEnabled() const { return delay_enabled_; }
  // How long the end-of-page wait lingers while a skip input is held.
  uint32_t GetHoldWait() const { return hold_wait_; }
  void SetHoldWait(uint32_t milliseconds) { hold_wait_ = milliseconds; }

 protected:
  virtual ~DxMessBase() = default;

  CharCallback char_callback_ = nullptr;
  uintptr_t char_callback_argument_ = 0;
  uint32_t char_delay_ = 0;
  int32_t delay_enabled_ = 0;
  uint32_t hold_wait_ = 0;
};

// What the text reveal and the wait icon supply to the text layers: the character wait run after
// every character drawn, and the wait icon's effect. Unset hooks do nothing (the effects give 0).
struct MessViewHooks {
  void (*character_wait)(DxMessView2* view) = nullptr;
  uint32_t (*run_effect)(DxMessView2* view, int32_t effect, int32_t channel) = nullptr;
  ACT* (*start_effect)(DxMessView2* view, int32_t effect, int32_t channel) = nullptr;
  friend bool operator==(const MessViewHooks&, const MessViewHooks&) = default;
};
// Installs the hooks; returns the previous ones.
MessViewHooks SetMessViewHooks(const MessViewHooks& hooks);

class DxMessView2 : public DxMessBase, public DxDraw::DxSurfaceSprite32 {
 public:
  // A transparent layer of the size at (0, 0): the text rectangle is the whole layer, flags bold and
  // shadow, blitted with BLT_TRANSPARENT, no font yet.
  DxMessView2(int32_t width, int32_t height);

  // Makes the whole layer transparent, whatever the colour.
  void Clear(uint32_t colour) override;
  void SetPen(int32_t x, int32_t y) override;
  void GetPen(win::POINT* pen) override;
  // (font height + extra width, font height + extra height).
  void GetCellSize(win::SIZE* size) override;
  win::COLORREF GetTextColor() override { return context_.text_colour; }
  win::COLORREF GetOutlineColor() override { return context_.outline_colour; }
  win::COLORREF GetShadowColor() override { return context_.shadow_colour; }
  void SetTextColor(win::COLORREF colour) override { context_.text_colour = colour; }
  void SetOutlineColor(win::COLORREF colour) override { context_.outline_colour = colour; }
  void SetShadowColor(win::COLORREF colour) override { context_.shadow_colour = colour; }
  // Extra width 0, extra height the line spacing.
  void SetFont(int32_t height, int32_t line_spacing, const char16_t* face) override;
  uintptr_t GetUserWord() override { return context_.user; }
  int32_t GetWidth() const override { return DxDraw::DxSurface32::GetWidth(); }
  int32_t GetHeight() const override { return DxDraw::DxSurface32::GetRows(); }
  void Hide() override;
  void Show() override;
  // The text context is begun on the layer for the whole text and ended also when a callback throws.
  void DrawText(uintptr_t a, uint32_t rgb, uint32_t delay, const GlyphCommand* commands, CharCallback callback,
                uintptr_t argument) override;
  void DrawGlyphs(uintptr_t a, const GlyphCommand* commands) override;
  uint32_t RunEffect(int32_t effect, int32_t channel) override;
  void SetFlags(uint32_t flags) override { context_.flags = flags; }
  uint32_t GetFlags() override { return context_.flags; }
  ACT* StartEffect(int32_t effect, int32_t channel) override;

  // Interprets one command; a character is drawn at the pen, then the character wait runs.
  void DrawGlyph(const GlyphCommand& command);
  // How far the pen moves over the text, drawn in one line with the layer's font and flags; 0
  // without a font.
  int32_t MeasureText(std::u16string_view text);

  DxTextContext& TextContext() { return context_; }
  DxFont* GetFont() const { return font_; }

 protected:
  // Releases the font, then the surface sprite.
  ~DxMessView2() override;

 private:
  void DrawCharacter(char16_t unit);
  void SetContextFlag(uint32_t flag, uintptr_t on);

  DxTextContext context_;
  DxFont* font_ = nullptr;
  char16_t pending_high_surrogate_ = 0;
};

}  // namespace TextScript
