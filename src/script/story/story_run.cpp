// The story run: ScriptStateGroup_App::Run builds the scene, restores the media that the saved
// media records name, runs the interpreter and tears the scene down again. A step back restarts the
// page from its snapshot in the same call.
#include <string>

#include "lib/utf16.h"
#include "script/base/frame.h"
#include "script/base/story_state.h"
#include "script/present/picture_presenters.h"
#include "script/present/scene.h"
#include "script/story/figure_ground.h"
#include "script/story/game_run.h"
#include "script/story/page_snapshot.h"
#include "script/story/step_back_sound.h"
#include "textscript/interpreter.h"
#include "textscript/script_exception.h"

namespace {

FrameScriptHost g_frame_host;

// A black or white screen is shown at once; a background is composed.
void RestoreBackground(uint8_t state, const std::string& name) {
  switch (state) {
    case kBackgroundBlack:
      ShowPlainColour(0x000000);
      break;
    case kBackgroundWhite:
      ShowPlainColour(0xFFFFFF);
      break;
    case kBackgroundPicture:
      g_dwPictureState |= kPicturePending;
      LoadBackground(AnsiToWideString(name).c_str());
      break;
    default:
      break;
  }
}

void RestoreFigure(const std::string& name, uint32_t kind) {
  g_dwPictureState |= kPicturePending;
  ShowFigure(AnsiToWideString(name).c_str(), kind);
}

// Left figures in the order they were shown (a list has the one shown last first).
void RestoreLeftFigures(const FigureList& figures) {
  for (auto figure = figures.rbegin(); figure != figures.rend(); ++figure) RestoreFigure(*figure, kFigureLeft);
}

// Music and looping effects play again (after a step back once the page has set its scene); a
// one-shot effect is not replayed. A black or white screen is shown at once; a background and the
// figures (the left ones in the order they were shown) are composed, to be shown by the first node that shows pending pictures. A right-hand
// figure stands on its ground: the whole of it after a step back, what its record keeps after a load.
void RestoreMedia() {
  StartRecordedSound();
  const MediaRecord& background = g_MediaRecords[kMediaBackground];
  if (background.bytes[0] == kBackgroundFigure) {
    const FigureGround ground = RightFigureGround();
    RestoreBackground(ground.background_state, ground.background);
    RestoreLeftFigures(ground.left_figures);
    RestoreFigure(GetMediaName(background), kFigureRight);
  } else {
    RestoreBackground(background.bytes[0], GetMediaName(background));
  }
  RestoreLeftFigures(GetLeftFigures(g_MediaRecords[kMediaFigure]));
}

// The tear-down after the interpreter has returned: the scene goes, the sound stops (but a step back
// carries the music and the looping effects into the page it runs again) and one frame runs. A
// request thrown by that frame replaces the result, except a step back, which is dropped; the quit
// request passes on. Whatever ends the run stops all sound.
int32_t TearDownAfterRun(int32_t result) {
  TearDownScene();
  if (result == TextScript::kRunStepBack) {
    CarrySoundOver();
  } else {
    StopStorySound();
  }
  try {
    YieldFrame();
  } catch (const ScriptException& request) {
    if (request.code == kScriptExceptionTitle) result = TextScript::kRunToTitle;
    if (request.code == kScriptExceptionLoadSlot) result = TextScript::kRunLoadSlot;
  } catch (...) {
    StopStorySound();
    throw;
  }
  if (result != TextScript::kRunStepBack) StopStorySound();
  return result;
}

// The interpreter's result as a run result.
int32_t RunResult(int32_t result) {
  switch (result) {
    case TextScript::kRunToTitle:
      return 1;
    case TextScript::kRunLoadSlot:
      return g_nLoadSlot + 2;
    default:
      return 0;
  }
}

}  // namespace

int32_t ScriptStateGroup_App::Run(int32_t page) {
  host = &g_frame_host;
  for (;;) {
    g_nSkipMode = kSkipOff;
    g_nAutoMode = kAutoOff;
    g_bMessageShown = 0;
    debug_jump_label.clear();
    BuildScene();
    RestoreMedia();
    TakePageSnapshot();

    int32_t result = TextScript::kRunEnded;
    try {
      result = TextScript::ScriptStateGroup::Run(page);
    } catch (...) {
      // A script error: the scene goes without a frame.
      TearDownScene();
      StopStorySound();
      throw;
    }
    result = TearDownAfterRun(result);
    if (result != TextScript::kRunStepBack) return RunResult(result);

    // A step back runs the page again as its page break left it; before the first page break the
    // story starts from the top.
    RestorePageSnapshot();
    page = TextScript::g_nCurrentPage > 0 ? TextScript::g_nCurrentPage : -1;
  }
}
