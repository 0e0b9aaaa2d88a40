/*
 * Implements the per-character wait hook, the window open and close effect tasks, and the wait
 * icon task. Each task keeps a heap state object in the ACT's work word. It is allocated in the
 * create handling and freed on ACTMSG_DESTROY, so a task that finishes early still frees its state
 * when deleted. Window effects find their window in act->user. StartWaitIcon fills the wait icon
 * state that MessViewEffectProc allocated when MakeACT created the task.
 */
#include "script/text/text_reveal.h"

#include <algorithm>
#include <array>

#include "dxdraw/raster/blt.h"
#include "dxdraw/surface/sprite.h"
#include "platform/system/clock.h"
#include "script/base/frame.h"
#include "script/base/game_data.h"
#include "script/base/input_map.h"
#include "script/base/waits.h"
#include "script/text/message_view.h"
#include "script/text/message_window.h"
#include "script/text/system_picture_sprite.h"
#include "sound/sound_engine.h"

uint32_t g_bNoCharacterWait = 0;

using TextScript::DxMessView2;
using TextScript::DxMessWindow;

namespace {

namespace WaitIcon = TextScript::SystemPicture::WaitIcon;

// Holding Ctrl on either side skips the per-character wait.
constexpr uint32_t kCtrlButtons = GB_CTRL_L | GB_CTRL_R;
// What ends the wait icon: left button, Enter, Esc or numpad 0.
constexpr uint32_t kIconAdvance = GB_MOUSE_L | GB_ENTER | GB_CANCEL;
constexpr int32_t kWipeStep = 8;
constexpr int32_t kFadeStep = 2;
// Interval between wait icon frames, measured with unsigned subtraction so a wrapping millisecond
// clock still works.
constexpr uint32_t kIconFrameMs = 100;

// Deletes a standalone task when the scope is left, also by an exception.
class TaskGuard {
 public:
  explicit TaskGuard(ACT* task) : task_(task) {}
  // A null task is tolerated, so the guard may wrap a failed start.
  ~TaskGuard() {
    if (task_) DeleteACT(task_);
  }
  TaskGuard(const TaskGuard&) = delete;
  TaskGuard& operator=(const TaskGuard&) = delete;

 private:
  ACT* task_;
};

void RunToEnd(ACT* task) {
  // A frame is yielded before each step, so the first step after create runs a frame later. A task
  // that finished during create returns at once without yielding.
  while (task->state != kACTStateFinished) {
    YieldFrame();
    RunACT(task);
  }
}

template <typename State>
State* StateOf(ACT* act) {
  return reinterpret_cast<State*>(act->work);
}

template <typename State>
void FreeState(ACT* act) {
  // Deleting through the work word and then zeroing it makes a second call harmless.
  delete StateOf<State>(act);
  act->work = 0;
}

// ---- Window effects ----

// One axis of a wipe: the source rectangle's edges, the record's size and the position along it.
struct WipeAxis {
  // Member pointers let one wipe code path work on x (left, right, width) or on y (top, bottom,
  // height).
  int32_t win::RECT::*low;
  int32_t win::RECT::*high;
  int16_t DxDraw::SPRITEINFO::*size;
  bool vertical;
};
constexpr WipeAxis kHorizontal{&win::RECT::left, &win::RECT::right, &DxDraw::SPRITEINFO::width, false};
constexpr WipeAxis kVertical{&win::RECT::top, &win::RECT::bottom, &DxDraw::SPRITEINFO::height, true};

struct WindowEffectState {
  DxMessWindow* window = nullptr;
  int32_t kind = DxMessWindow::kEffectNone;
  // Fade open counts this up toward target and fade close counts it down to 0. In a wipe it holds
  // the pixels per side still to go.
  int32_t remaining = 0;  // levels or pixels per side
  int32_t target = 0;     // fade: the background's level
  DxDraw::SPRITEINFO working{};
  DxDraw::SPRITEINFO start{};
  int32_t x = 0;  // the background's working position
  int32_t y = 0;
  int32_t start_x = 0;  // where the background stood
  int32_t start_y = 0;
};

DxDraw::DxSurfaceSprite32* Background(const WindowEffectState& state) { return state.window->GetBackground(); }

const WipeAxis* AxisOf(int32_t kind) {
  if (kind == DxMessWindow::kEffectWipeHorizontal) return &kHorizontal;
  if (kind == DxMessWindow::kEffectWipeVertical) return &kVertical;
  return nullptr;
}

int32_t Extent(const DxDraw::SPRITEINFO& info, const WipeAxis& axis) { return info.rect.*axis.high - info.rect.*axis.low; }

// Pixels per side between the centre line (1 pixel for an odd size, 2 for an even one) and the whole.
int32_t WipeReach(int32_t extent) { return extent / 2 - (extent % 2 == 0 ? 1 : 0); }

int32_t& PositionAlong(WindowEffectState& state, const WipeAxis& axis) { return axis.vertical ? state.y : state.x; }

// Grows (by > 0) or shrinks (by < 0) the working record by `by` pixels on each side, the position
// moving with its leading edge; the step that would pass the end is cut to fit.
void StepWipe(WindowEffectState& state, const WipeAxis& axis, int32_t by) {
  // Example: with 99 to go, twelve steps of 8 leave 3. The thirteenth step takes 3 - 8 = -5, so
  // its step becomes 3 and remaining becomes 0.
  int32_t step = kWipeStep;
  state.remaining -= kWipeStep;
  if (state.remaining < 0) {
    step += state.remaining;
    state.remaining = 0;
  }
  const int32_t signed_step = by > 0 ? step : -step;
  // The source rect and the position move by the same amount, so the pixels already shown stay
  // where they are on screen. Growing moves the low edge and the position back; shrinking moves
  // them forward.
  state.working.rect.*axis.low -= signed_step;
  state.working.rect.*axis.high += signed_step;
  state.working.*axis.size = static_cast<int16_t>(Extent(state.working, axis));
  PositionAlong(state, axis) -= signed_step;
}

void PlaceWipe(WindowEffectState& state) {
  DxDraw::DxSurfaceSprite32* background = Background(state);
  background->SetPositionInt(state.x, state.y);
  // The window is shown on every wipe step, including the first step of an opening.
  background->SetSpriteInfo(&state.working);
  state.window->Show();
}

void SetBackgroundLevel(WindowEffectState& state, int32_t level) {
  DxDraw::DxSurfaceSprite32* background = Background(state);
  background->BltParam().nLevel = static_cast<int16_t>(level);
  // The sprite is flagged as changed after its level is set.
  background->AddChangeFlags(DxDraw::CHG_ALL);
}

// The working and starting records and positions of a wipe.
void BeginWipe(WindowEffectState& state) {
  DxDraw::DxSurfaceSprite32* background = Background(state);
  // The start record and position are kept so that a closing wipe can put them back at its end.
  background->GetSpriteInfo(&state.start);
  state.working = state.start;
  const float* position = background->GetPosition();
  state.start_x = state.x = static_cast<int32_t>(position[0]);
  state.start_y = state.y = static_cast<int32_t>(position[1]);
}

void Finish(ACT* act) { act->state = kACTStateFinished; }

WindowEffectState* MakeWindowState(ACT* act) {
  auto* state = new WindowEffectState;
  // The window pointer was passed as the user word by StartWindowOpen or StartWindowClose.
  state->window = reinterpret_cast<DxMessWindow*>(act->user);
  state->kind = state->window->GetEffectKind();
  act->work = reinterpret_cast<intptr_t>(state);
  return state;
}

void CreateOpen(ACT* act) {
  WindowEffectState& state = *MakeWindowState(act);
  DxMessWindow* window = state.window;
  // An already visible window finishes at once. Its state stays in work until the task is
  // destroyed.
  if (window->IsVisible()) return Finish(act);
  if (state.kind == DxMessWindow::kEffectFade) {
    window->GetTextLayer()->Hide();
    state.remaining = 0;
    // The window stays hidden until the first step. The fade then rises from 0 to the level the
    // background had, which is 128 after construction.
    state.target = static_cast<int32_t>(Background(state)->BltParam().nLevel);
  } else if (const WipeAxis* axis = AxisOf(state.kind)) {
    BeginWipe(state);
    window->GetTextLayer()->Hide();
    const int32_t extent = Extent(state.start, *axis);
    const int32_t line = extent % 2 == 0 ? 2 : 1;
    // Example: extent 800 gives a 2-pixel centre strip at offset 399 and a reach of 399. That is
    // 49 steps of 8 and a last step of 7, so the strip grows back to 800.
    const int32_t offset = (extent - line) / 2;
    state.working.rect.*axis->low += offset;
    state.working.rect.*axis->high = state.working.rect.*axis->low + line;
    state.working.*axis->size = static_cast<int16_t>(line);
    PositionAlong(state, *axis) += offset;
    state.remaining = WipeReach(extent);
  } else {
    // No effect (and any kind that is not one): at once.
    window->Show();
    window->GetTextLayer()->Show();
    Finish(act);
  }
}

void RunOpen(ACT* act) {
  WindowEffectState& state = *StateOf<WindowEffectState>(act);
  DxMessWindow* window = state.window;
  if (state.kind == DxMessWindow::kEffectFade) {
    window->Show();
    // Clamping makes the last frame land on the target exactly. Example: target 127 goes 0, 2,
    // ..., 126 and then 128 is clamped to 127, which ends the fade.
    state.remaining = std::min(state.remaining, state.target);
    SetBackgroundLevel(state, state.remaining);
    if (state.remaining < state.target) {
      state.remaining += kFadeStep;
    } else {
      window->GetTextLayer()->Show();
      Finish(act);
    }
  } else if (const WipeAxis* axis = AxisOf(state.kind)) {
    // The record is placed before the check so the finishing frame draws the full-size background.
    PlaceWipe(state);
    if (state.remaining == 0) {
      window->GetTextLayer()->Show();
      Finish(act);
    } else {
      StepWipe(state, *axis, +1);
    }
  }
}

void CreateClose(ACT* act) {
  WindowEffectState& state = *MakeWindowState(act);
  DxMessWindow* window = state.window;
  if (!window->IsVisible()) return Finish(act);
  if (state.kind == DxMessWindow::kEffectFade) {
    window->GetTextLayer()->Hide();
    // Closing fades down from whatever level the background has now.
    state.remaining = static_cast<int32_t>(Background(state)->BltParam().nLevel);
  } else if (const WipeAxis* axis = AxisOf(state.kind)) {
    BeginWipe(state);
    window->GetTextLayer()->Hide();
    // A closing wipe starts at full size and shrinks toward the centre line.
    state.remaining = WipeReach(Extent(state.start, *axis));
  } else {
    window->Hide();
    Finish(act);
  }
}

void RunClose(ACT* act) {
  WindowEffectState& state = *StateOf<WindowEffectState>(act);
  DxMessWindow* window = state.window;
  if (state.kind == DxMessWindow::kEffectFade) {
    // An odd start goes ..., 1, -1; the -1 is clamped to 0, that frame draws level 0, and the task
    // finishes.
    state.remaining = std::max(state.remaining, 0);
    SetBackgroundLevel(state, state.remaining);
    if (state.remaining != 0) {
      state.remaining -= kFadeStep;
    } else {
      window->Hide();
      window->GetTextLayer()->Show();  // ready for the next opening
      Finish(act);
    }
  } else if (const WipeAxis* axis = AxisOf(state.kind)) {
    PlaceWipe(state);
    if (state.remaining == 0) {
      window->GetTextLayer()->Show();
      window->Hide();
      DxDraw::DxSurfaceSprite32* background = Background(state);
      // The record and position are restored after hiding. Without this, the next opening's
      // BeginWipe would read the shrunken strip as its full size.
      background->SetSpriteInfo(&state.start);
      background->SetPositionInt(state.start_x, state.start_y);
      Finish(act);
    } else {
      StepWipe(state, *axis, -1);
    }
  }
}

// ---- Wait icon ----

enum WaitIconStep : int32_t { kIconWaiting = 0, kIconHeld = 1 };

struct WaitIconState {
  int32_t frame = 0;
  DxDraw::DxSprite* icon = nullptr;
  std::array<DxDraw::SPRITEINFO, WaitIcon::kFrameCount> frames{};
  bool voice_playing = false;  // a sound played on the channel at the start
  int32_t channel = -1;
  // The same field first times the animation and, in the held step, the start of the hold.
  uint32_t time = 0;  // the last animation step, then the start of the skip hold
  uint32_t hold_wait = 0;
  uint32_t result = 0;
};

void EndWaitIcon(ACT* act, WaitIconState& state) {
  // Only a voice that was playing when the icon started is stopped.
  if (state.voice_playing) StopSoundChannel(state.channel);
  if (state.icon) state.icon->Hide();
  Finish(act);
}

void RunWaitIconStep(ACT* act, WaitIconState& state) {
  const uint32_t now = Platform::GetMilliseconds();
  // In the held step, act->state doubles as the step. The icon ends hold_wait ms after the hold
  // began, whether or not the skip input is still held.
  if (act->state == kIconHeld) {
    if (now - state.time >= state.hold_wait) EndWaitIcon(act, state);
    return;
  }
  // The icon already shows frame 0, and the first tick sets frame 0 again. The first visible
  // change therefore comes after 200 ms, and the frames then cycle 1, 2, 3, 0.
  if (now - state.time >= kIconFrameMs) {
    state.time = now;
    if (state.icon) state.icon->SetSpriteInfo(&state.frames[static_cast<size_t>(state.frame)]);
    state.frame = (state.frame + 1) % WaitIcon::kFrameCount;
  }
  state.result = g_Input.pressed;
  // Without a hold wait, skip hold is not reported as a result.
  if (state.hold_wait == 0) state.result &= ~GB_SKIPHOLD;
  // The voice ending is checked first, so on the same frame it wins over a press and the result is
  // 0.
  if (state.voice_playing && !IsSoundPlaying(GetSoundChannelId(state.channel))) {
    // The voice has ended: the page goes on by itself.
    state.result = 0;
    EndWaitIcon(act, state);
  } else if (state.result & kIconAdvance) {
    EndWaitIcon(act, state);
  } else if (state.hold_wait != 0 && (g_Input.held & GB_SKIPHOLD)) {
    // The hold is timed from this frame; later frames only check the elapsed time.
    state.time = now;
    act->state = kIconHeld;
  }
}

void DestroyWaitIcon(ACT* act) {
  WaitIconState* state = StateOf<WaitIconState>(act);
  // The sprite is destroyed only when the state and its icon exist, so a task whose start failed
  // partway is still torn down.
  if (state && state->icon) state->icon->Destroy();
  FreeState<WaitIconState>(act);
}

}  // namespace

void InstallTextReveal() {
  TextScript::MessViewHooks hooks;
  hooks.character_wait = &CharacterWait;
  hooks.run_effect = &RunWaitIcon;
  hooks.start_effect = &StartWaitIcon;
  // Both wait icon entry points are installed together with the character wait.
  TextScript::SetMessViewHooks(hooks);
}

void CharacterWait(DxMessView2* view) {
  const uint32_t delay = view->GetCharDelay();
  // A zero or disabled delay also skips the per-character callback.
  if (delay == 0 || !view->IsDelayEnabled()) return;
  // The callback runs before the Ctrl and no-wait check, so it still runs for every character
  // while waiting is skipped.
  if (DxMessView2::CharCallback callback = view->GetCharCallback()) callback(view->GetCharCallbackArgument());
  if ((g_Input.held & kCtrlButtons) || g_bNoCharacterWait) return;
  WaitInput(delay, kWaitOnAdvance | kWaitOnSkipHold);
}

ACT* StartWindowOpen(DxMessWindow* window) { return MakeACT(&WindowOpenProc, reinterpret_cast<intptr_t>(window)); }

ACT* StartWindowClose(DxMessWindow* window) {
  return MakeACT(&WindowCloseProc, reinterpret_cast<intptr_t>(window));
}

void RunWindowOpen(DxMessWindow* window) { RunEffectTask(StartWindowOpen(window)); }
void RunWindowClose(DxMessWindow* window) { RunEffectTask(StartWindowClose(window)); }

void RunEffectTask(ACT* task) {
  // StartWindowOpen and StartWindowClose may return null, which does nothing here.
  if (!task) return;
  TaskGuard guard(task);
  RunToEnd(task);
}

namespace {
// The window effect's task: made by `Create`, stepped by `Step` until finished, its state freed at the end.
template <void (*Create)(ACT*), void (*Step)(ACT*)>
intptr_t WindowEffectProc(ACT* act, uint32_t message) {
  switch (message) {
    case ACTMSG_CREATE:
      Create(act);
      break;
    case ACTMSG_RUN:
      // Step is never called on a task that finished during Create.
      if (act->state != kACTStateFinished) Step(act);
      break;
    case ACTMSG_DESTROY:
      // State is freed on destroy however the task ended.
      FreeState<WindowEffectState>(act);
      break;
    default:
      break;
  }
  return 0;
}
}  // namespace

intptr_t WindowOpenProc(ACT* act, uint32_t message, intptr_t, intptr_t) {
  return WindowEffectProc<&CreateOpen, &RunOpen>(act, message);
}

intptr_t WindowCloseProc(ACT* act, uint32_t message, intptr_t, intptr_t) {
  return WindowEffectProc<&CreateClose, &RunClose>(act, message);
}

ACT* StartWaitIcon(DxMessView2* view, int32_t effect, int32_t channel) {
  ACT* task = MakeACT(&MessViewEffectProc, reinterpret_cast<intptr_t>(view));
  try {
    WaitIconState& state = *StateOf<WaitIconState>(task);
    // Any index outside 0 to kEffectCount - 1 falls back to the first look.
    const int32_t look = effect >= 0 && effect < WaitIcon::kEffectCount ? effect : 0;
    const auto& parts = WaitIcon::kFrames[static_cast<size_t>(look)];
    for (size_t i = 0; i < state.frames.size(); ++i) state.frames[i] = TextScript::SystemPictureSprite(parts[i]);
    // If this or a later step throws, the catch deletes the task. DestroyWaitIcon copes with an
    // icon that is null or already made.
    state.icon = new DxDraw::DxSprite(g_GameData.system_picture, &state.frames[0], BLT_TRANSPARENT);
    if (ssGroup* parent = view->GetParent()) parent->AddChild(state.icon);
    const float* position = view->GetPosition();
    state.icon->SetPositionInt(static_cast<int32_t>(position[0]) + view->GetWidth(),
                               static_cast<int32_t>(position[1]) + view->GetHeight());
    state.icon->BltParam().dwFlags = BLT_TRANSPARENT;
    state.hold_wait = view->GetHoldWait();
    state.channel = channel;
    // With channel -1, or no sound playing at the start, the voice never ends the icon.
    if (channel != -1) state.voice_playing = IsSoundPlaying(GetSoundChannelId(channel)) != 0;
    // Both the animation and a later skip hold are timed from this moment.
    state.time = Platform::GetMilliseconds();
  } catch (...) {
    // The task is deleted before rethrowing, so a failed start leaves no task behind.
    DeleteACT(task);
    throw;
  }
  return task;
}

uint32_t RunWaitIcon(DxMessView2* view, int32_t effect, int32_t channel) {
  ACT* task = StartWaitIcon(view, effect, channel);
  TaskGuard guard(task);
  RunToEnd(task);
  uint32_t result = 0;
  // The result is read after the task finishes and before the guard deletes it.
  SendACTMessage(task, kEffectMessageResult, 0, reinterpret_cast<intptr_t>(&result));
  return result;
}

intptr_t MessViewEffectProc(ACT* act, uint32_t message, intptr_t a, intptr_t b) {
  switch (message) {
    case ACTMSG_CREATE:
      act->work = reinterpret_cast<intptr_t>(new WaitIconState);
      break;
    case ACTMSG_RUN:
      if (act->state != kACTStateFinished) RunWaitIconStep(act, *StateOf<WaitIconState>(act));
      break;
    case kEffectMessageResult:
      // Only a = 0 with a non-null b writes the result; anything else is ignored.
      if (a == 0 && b != 0) *reinterpret_cast<uint32_t*>(b) = StateOf<WaitIconState>(act)->result;
      break;
    case ACTMSG_DESTROY:
      DestroyWaitIcon(act);
      break;
    default:
      break;
  }
  return 0;
}
