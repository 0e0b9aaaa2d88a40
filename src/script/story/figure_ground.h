// What a right-hand figure (CHR) stands on: the background and the left-hand figure that the media
// records name. The CHR record keeps it after the figure's name, so that a load or a step back
// composes the figure on it, and a CHR over a standing right figure is composed on it too: one right
// figure at a time, as its one record says. Main thread only.
#pragma once

#include "script/save/save_records.h"

// The ground as the media records stand now: the background record's (or, while a right figure
// stands, that figure's ground's) background, and the left figure shown last.
FigureGround CurrentFigureGround();

// Composes the ground onto the scene's compose surface: black or white filled, or a picture composed
// over black; then the left figure. Shows nothing, and no box for a missing picture (its node showed
// one); nothing without a scene.
void ComposeFigureGround(const FigureGround& ground);
