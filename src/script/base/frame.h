// The frame function. The game has no central message loop: game code blocks in waits of its own,
// and every turn of every wait runs one whole frame here. A frame pumps the window messages, turns a
// pending request of the menu into a thrown ScriptException, polls the input into g_Input (a held
// F12 quits), runs the ACT levels around the update and the drawing of the view tree, and lets the
// screen surface present what changed. Frames are not paced. Main thread only.
#pragma once

#include <cstdint>

#include "platform/window/window.h"
#include "textscript/interpreter.h"

class DrawGroup;
class DxDisplay;
namespace DxDraw {
class DxScreenSurface;
}
namespace Platform {
class PresentTarget;
}

// The pending request of the menu, the accelerators or the script host; the next frame clears it
// and throws ScriptException with the code request - 1.
enum FrameRequest : uint32_t {
  kRequestNone = 0,
  kRequestTitle = 1,     // back to the title
  kRequestLoadSlot = 2,  // load the slot waiting in g_nLoadSlot
  kRequestStepBack = 3,  // step back
};
extern uint32_t g_nRequest;
// The list index of the slot that a load request (kRequestLoadSlot) loads; the run result of the
// load is this index + 2.
extern int32_t g_nLoadSlot;
// Set by the window procedure when closing the window is confirmed: the pump throws the quit request.
extern uint32_t g_bQuit;
// The application's active flag (initially 1); while it is 0 the pump does not return.
extern uint32_t g_bAppActive;

// Offers a message to the main window's accelerator table; true when it was translated into a
// command (which is then not dispatched).
using AcceleratorTranslator = bool (*)(win::HWND window, const win::MSG& message);

// What a frame works on, made by the DirectX start-up before the first wait. Missing parts are
// left out of the frame: no root, nothing is updated or drawn; no screen, no automatic skipping.
struct FrameTargets {
  win::HWND window = nullptr;  // the main window: cursor position and accelerators
  DxDisplay* display = nullptr;
  DrawGroup* root = nullptr;
  DxDraw::DxScreenSurface* screen = nullptr;  // under the root
  Platform::PresentTarget* window_dc = nullptr;  // where presented rectangles go
  AcceleratorTranslator translate_accelerator = nullptr;
  friend bool operator==(const FrameTargets&, const FrameTargets&) = default;
};
void SetFrameTargets(const FrameTargets& targets);
const FrameTargets& GetFrameTargets();
// Enables or grays an item of the main window's menu by its command id (kept per id also while there
// is no window or menu).
void EnableMenuCommand(uint32_t id, bool enabled);

// How the pump gives up the processor while the application is inactive and no message is queued.
// The default sleeps a millisecond; tests move their virtual clock instead. Returns the previous one.
using InactiveIdle = void (*)();
InactiveIdle SetInactiveIdle(InactiveIdle idle);

// Runs one frame. Throws ScriptException for a request and the quit request (an error object of
// type 1); every wait lets both pass.
void YieldFrame();
void RunFrame();
// Dispatches every queued message (accelerators first); while the application is inactive, keeps
// polling until it is active again. Throws the quit request once closing is confirmed.
void PumpMessages();

// Throws the quit request: an error object of type 1, message "Quit", source "main".
[[noreturn]] void ThrowQuitRequest();

// The script interpreter's view of the frame function.
class FrameScriptHost : public TextScript::ScriptHost {
 public:
  void YieldFrame() override;
  uint32_t HeldButtons() const override;
};
