/*
 * Builds the one list of the display and drawing's state entries. The input's entries come first,
 * then the display's, the application instance's, the matrix's and the picture size limit's
 * entries, then the system cursor flag with 1, then the processor's entries.
 */
#include "dxdraw/window/dxdraw_state.h"

#include "dxdraw/picture/picture_dib.h"
#include "dxdraw/raster/blt.h"
#include "dxdraw/surface/screen_surface.h"
#include "dxdraw/view/matrix.h"
#include "dxdraw/window/display.h"
#include "dxdraw/window/input.h"
#include "dxdraw/window/window_frame.h"

std::vector<StateEntry> DxDrawStateEntries() {
  std::vector<StateEntry> entries = DirectInputState();
  AppendState(entries, DisplayState());
  AppendState(entries, AppInstanceState());
  AppendState(entries, MatrixState());
  AppendState(entries, DxDraw::PictureSizeLimitState());
  entries.push_back(StateVariable("DxDraw::g_ShowSystemCursor", DxDraw::g_ShowSystemCursor, 1));
  AppendState(entries, ProcessorState());
  return entries;
}
