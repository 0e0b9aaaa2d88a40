/*
 * Picks and composes the ground a right-hand figure stands on. The kept copy counts only while the
 * background record still matches the one kept with it and is in the figure state; otherwise the
 * record's own ground is read. Left figures from the left-figure record go ahead of that ground's
 * own.
 */
#include "script/story/figure_ground.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "dxdraw/surface/surface.h"
#include "lib/utf16.h"
#include "script/base/story_state.h"
#include "script/present/picture_presenters.h"
#include "script/present/scene.h"

namespace {

KeptFigureGround g_kept;

}  // namespace

FigureGround RightFigureGround() {
  const MediaRecord& background = g_MediaRecords[kMediaBackground];
  // Every byte of the record is compared, so any change to the background falls back to the
  // record's own ground.
  if (background.bytes[0] == kBackgroundFigure &&
      std::equal(std::begin(background.bytes), std::end(background.bytes), std::begin(g_kept.record.bytes))) {
    return g_kept.ground;
  }
  return GetFigureGround(background);
}

FigureGround CurrentFigureGround() {
  const MediaRecord& background = g_MediaRecords[kMediaBackground];
  FigureGround ground;
  if (background.bytes[0] == kBackgroundFigure) {
    ground = RightFigureGround();
  } else {
    ground.background_state = background.bytes[0];
    if (background.bytes[0] == kBackgroundPicture) ground.background = GetMediaName(background);
  }
  // The left figures shown since were composed over those of the ground.
  FigureList left = GetLeftFigures(g_MediaRecords[kMediaFigure]);
  left.insert(left.end(), ground.left_figures.begin(), ground.left_figures.end());
  ground.left_figures = std::move(left);
  return ground;
}

void KeepFigureGround(const FigureGround& ground) { g_kept = {g_MediaRecords[kMediaBackground], ground}; }

KeptFigureGround GetKeptFigureGround() { return g_kept; }

void SetKeptFigureGround(const KeptFigureGround& kept) { g_kept = kept; }

void ComposeFigureGround(const FigureGround& ground) {
  if (!SceneExists()) return;
  // White only for the white state; every other state, a picture included, starts from black.
  g_Scene.compose->FillRect(nullptr, ground.background_state == kBackgroundWhite ? 0xFFFFFF : 0x000000, 255);
  // Both were shown before: a missing picture has had its box.
  if (ground.background_state == kBackgroundPicture) {
    ComposeBackground(g_Scene.compose, AnsiToWideString(ground.background).c_str(), nullptr);
  }
  // Walking backwards composes the list's last entries first, so its first entries end on top.
  for (auto figure = ground.left_figures.rbegin(); figure != ground.left_figures.rend(); ++figure) {
    ComposeFigure(g_Scene.compose, AnsiToWideString(*figure).c_str(), kFigureLeft, false);
  }
}
