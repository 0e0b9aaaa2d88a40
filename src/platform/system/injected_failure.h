// Failure injection: the one way tests and the headless run make a system call fail. A call that
// can fail asks for its point's next injected failure; each injected failure is used once, in the
// order it was injected.
#pragma once

#include "platform/system/state_entry.h"
#include "platform/system/win_types.h"

namespace Platform {

// The calls that can be made to fail.
enum class FailurePoint {
  // Windows, dialogs and bitmaps.
  RegisterClass,
  CreateWindow,
  Dialog,
  BitmapAllocation,
  BitmapDC,
  // The display device.
  DisplayCreateDevice,
  DisplayGetCaps,
  DisplayEnumModes,
  DisplaySetCooperativeLevel,
  DisplaySetDisplayMode,
  DisplayCreatePrimarySurface,
  DisplayCreateOffscreenSurface,
  DisplayGetAttachedSurface,
  DisplayCreateClipper,
  DisplayRestore,
  // The input devices.
  InputCreateSystem,
  InputCreateDevice,
  InputSetCooperativeLevel,
  InputAcquire,
  InputGetState,
  // The audio device.
  AudioCreate,
  AudioCooperativeLevel,
  AudioCreatePrimaryBuffer,
  AudioSetFormat,
  AudioCreateBuffer,
  AudioLock,
  AudioGetCurrentPosition,
  // The instance lock.
  InstanceLock,
};

// The failure injected for this call at `point`, used up here; S_OK when none. Any thread.
win::HRESULT TakeInjectedFailure(FailurePoint point);
inline bool FailsHere(FailurePoint point) { return win::FAILED(TakeInjectedFailure(point)); }

// The next `times` calls at `point` fail with `result` (after the failures injected there before).
// Calls that report no code (windows, dialogs, bitmaps, the instance lock) fail in their own way.
void FailNext(FailurePoint point, win::HRESULT result = win::E_FAIL, int times = 1);
// Forgets every injected failure.
void ClearInjectedFailures();
// The injected failures, as a program-wide state entry: fresh while none is pending.
std::vector<StateEntry> InjectedFailureState();

}  // namespace Platform
