#include "script/base/frame.h"

#include <chrono>
#include <thread>

#include "dxdraw/surface/screen_surface.h"
#include "dxdraw/view/draw_context.h"
#include "dxdraw/view/draw_view.h"
#include "dxdraw/window/display.h"
#include "lib/act.h"
#include "lib/error.h"
#include "platform/system/clock.h"
#include "platform/window/menu_state.h"
#include "script/base/input_map.h"
#include "script/base/options.h"
#include "textscript/script_exception.h"

uint32_t g_nRequest = kRequestNone;
int32_t g_nLoadSlot = 0;
uint32_t g_bQuit = 0;
uint32_t g_bAppActive = 1;

namespace {

// One skipped frame per this many milliseconds of drawing, under automatic skipping.
constexpr uint32_t kMillisecondsPerSkippedFrame = 16;

FrameTargets g_targets;

void SleepBriefly() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
InactiveIdle g_inactive_idle = &SleepBriefly;

DrawContext MakeDrawContext() {
  DrawContext context;
  if (g_targets.display) {
    context.display_back_surface = g_targets.display->GetBackSurface();
    context.display = g_targets.display;
  }
  // The screen surface copies to the window only when the display asks for it.
  if (!g_targets.display || g_targets.display->GetCopyToWindow()) context.window = g_targets.window_dc;
  return context;
}

void ThrowPendingRequest() {
  const uint32_t request = g_nRequest;
  if (request < kRequestTitle || request > kRequestStepBack) return;
  g_nRequest = kRequestNone;  // cleared first, so that a caught request does not come back
  throw ScriptException{request - 1};
}

// Draws the tree, which presents on the screen surface's present frames. Under automatic skipping,
// a presenting frame whose drawing took d milliseconds is followed by d / 16 frames without one.
void DrawTree(DrawContext* context) {
  if (!g_targets.root) return;
  const uint32_t start = Platform::GetMilliseconds();
  g_targets.root->Draw(context);
  DxDraw::DxScreenSurface* screen = g_targets.screen;
  if (g_nSkipFrame != 0 || !screen || screen->GetFrameSkipCounter() != screen->GetFrameSkip()) return;
  const auto skip = static_cast<int32_t>((Platform::GetMilliseconds() - start) / kMillisecondsPerSkippedFrame);
  screen->SetFrameSkip(skip);
  screen->SetFrameSkipCounter(skip);
}

}  // namespace

void SetFrameTargets(const FrameTargets& targets) { g_targets = targets; }

const FrameTargets& GetFrameTargets() { return g_targets; }

void EnableMenuCommand(uint32_t id, bool enabled) {
  const win::HWND window = g_targets.window;
  win::EnableMenuItem(window ? win::GetMenu(window) : nullptr, id,
                      win::MF_BYCOMMAND | (enabled ? win::MF_ENABLED : win::MF_GRAYED));
}

InactiveIdle SetInactiveIdle(InactiveIdle idle) {
  const InactiveIdle previous = g_inactive_idle;
  g_inactive_idle = idle ? idle : &SleepBriefly;
  return previous;
}

void ThrowQuitRequest() { RaiseQuit(u"main", 0, u"Quit"); }

void PumpMessages() {
  for (;;) {
    win::MSG message;
    while (win::PeekMessageW(&message, nullptr, 0, 0, win::PM_REMOVE)) {
      const AcceleratorTranslator translate = g_targets.translate_accelerator;
      if (!translate || !translate(g_targets.window, message)) win::DispatchMessageW(&message);
      if (g_bQuit) ThrowQuitRequest();
    }
    // Also a close confirmed in a dialog's own message loop, outside this pump, ends the game.
    if (g_bQuit) ThrowQuitRequest();
    if (g_bAppActive) return;
    g_inactive_idle();
  }
}

void RunFrame() {
  PumpMessages();
  // Made after the pump, whose commands may switch the display and so replace its surfaces.
  DrawContext context = MakeDrawContext();
  ThrowPendingRequest();
  PollInput(g_Input, g_targets.window);
  // F12 quits as a confirmed close does: the quit stays set, so that code which takes a run's end
  // for something else (the scene replay) meets it again at its next frame.
  if (g_Input.held & GB_F12) {
    g_bQuit = 1;
    ThrowQuitRequest();
  }
  RunACTLevels(0, 1);
  if (g_targets.root) g_targets.root->Update();
  RunACTLevels(2, 2);
  DrawTree(&context);
  RunACTLevels(3, 4);
  RunACTLevels(5, 14);
  RunACTLevels(15, 15);
}

void YieldFrame() { RunFrame(); }

void FrameScriptHost::YieldFrame() { ::YieldFrame(); }

uint32_t FrameScriptHost::HeldButtons() const { return g_Input.held; }
