// What a right-hand figure (CHR) stands on: the background and the left-hand figures that the media
// records name. The CHR record keeps it after the figure's name, so that a load or a step back
// composes the figure on it, and a CHR over a standing right figure is composed on it too: one right
// figure at a time, as its one record says. The record keeps only what fits in its 32 bytes, so the
// ground a CHR was composed on is also kept here in full, with the record it wrote: play and a step
// back compose on that, a load on what the record kept. Main thread only.
#pragma once

#include "script/save/save_records.h"

// The ground of a CHR and the background record it wrote.
struct KeptFigureGround {
  MediaRecord record;  // state 0: none
  FigureGround ground;
  friend bool operator==(const KeptFigureGround&, const KeptFigureGround&) = default;
};

// The ground under the standing right figure: the kept one while the background record is the one
// kept with it, else what the record itself keeps.
FigureGround RightFigureGround();

// The ground as the media records stand now: the background record's (or, while a right figure
// stands, that figure's ground's) background, and the left figures: those of the left-figure record
// over those of a standing right figure's ground.
FigureGround CurrentFigureGround();

// Keeps the ground with the background record as it stands now (a CHR has just written it).
void KeepFigureGround(const FigureGround& ground);
// The kept ground and its record, for the page snapshot; and putting one back (an empty one: the
// records' own grounds count, as after a load, and as a new process finds it).
KeptFigureGround GetKeptFigureGround();
void SetKeptFigureGround(const KeptFigureGround& kept);

// Composes the ground onto the scene's compose surface: black or white filled, or a picture composed
// over black; then the left figures, in the order they were shown. Shows nothing, and no box for a
// missing picture (its node showed one); nothing without a scene.
void ComposeFigureGround(const FigureGround& ground);
