/*
 * Scales a scene surface down to the 140 by 105 thumbnail of a save header and copies its bitmap
 * header and pixels into the record.
 */
#include "script/save/save_thumbnail.h"

#include <algorithm>
#include <cstring>

#include "dxdraw/surface/surface.h"
#include "lib/counted_ptr.h"

namespace {

void ClearThumbnail(SaveData2& record) {
  record.thumbnail_header = {};
  std::memset(record.thumbnail_pixels, 0, sizeof(record.thumbnail_pixels));
}

}  // namespace

bool SetSaveThumbnail(SaveData2& record, DxDraw::DxSurface* source) {
  // Clearing first means a null source or any failed step leaves the record with no thumbnail
  // rather than an earlier one.
  ClearThumbnail(record);
  if (source == nullptr) return false;
  const counted_ptr<DxDraw::DxSurface> thumbnail(DxDraw::NewSurface(32));
  const win::RECT whole = {0, 0, kThumbnailWidth, kThumbnailHeight};
  const bool stored = thumbnail && thumbnail->Create(kThumbnailWidth, kThumbnailHeight) &&
                      thumbnail->StretchBlt(&whole, source, nullptr);
  if (stored) {
    record.thumbnail_header = *thumbnail->GetHeader();
    size_t bytes = static_cast<size_t>(thumbnail->GetStride()) * static_cast<size_t>(thumbnail->GetRows());
    // The copy is bounded by the field; bytes past the picture stay zero from the clear.
    std::memcpy(record.thumbnail_pixels, thumbnail->GetBits(), std::min(bytes, sizeof(record.thumbnail_pixels)));
  }
  return stored;
}
