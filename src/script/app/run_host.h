// The run around the game: what the program's entry (src/run) does at the start-up's steps for the
// back end it picked, such as writing the run's records. The game chooses no back end and links
// none; the entry installs its host before it starts the game. Without a host (the game's tests)
// the steps do only what the game needs itself. Main thread only.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

namespace Platform {
class PresentTarget;
}

class RunHost {
 public:
  virtual ~RunHost() = default;
  // The program holds its instance lock: the outputs begin (the boxes of a start that ends before
  // the window are recorded too).
  virtual void BeginOutputs() {}
  // Another instance holds the lock (said on standard error already): the exit code.
  virtual int EndSecondInstance();
  // Before the sound starts, at the rate it starts with.
  virtual void PrepareSound(uint32_t /*samples_per_second*/) {}
  // The main window is made and shown.
  virtual void AttachWindow(win::HWND /*window*/) {}
  // Where the main window's frames are presented: without a host, the target its back end bound.
  virtual Platform::PresentTarget* PresentTarget(win::HWND window);
  // After the task lists are made: the host's own tasks of every frame.
  virtual void StartFrameTasks() {}
};

// Installs the host (null: none) in place of the one before.
void InstallRunHost(RunHost* host);
// The installed host, or one that does nothing of its own.
RunHost& CurrentRunHost();
