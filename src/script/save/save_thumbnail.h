// The thumbnail of a save slot: the whole picture stretched into a 140 x 105, 32-bit DIB whose
// header and rows go into the slot's header record.
#pragma once

#include "script/save/save_records.h"

namespace DxDraw {
class DxSurface;
}

// Stretches the whole source into a new 140 x 105 32-bit surface and copies its header and rows
// (bottom-up, as the image class makes them) into the record; the pixel bytes after the rows stay
// zero. Without a source, or when the surface cannot be made or drawn, the record keeps no
// thumbnail (header and pixels zero). Returns whether a thumbnail was stored.
bool SetSaveThumbnail(SaveData2& record, DxDraw::DxSurface* source);
