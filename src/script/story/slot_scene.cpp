#include "script/story/slot_scene.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "dxdraw/surface/surface.h"
#include "lib/archive/archive.h"
#include "lib/counted_ptr.h"
#include "lib/utf16.h"
#include "script/base/game_data.h"
#include "script/base/story_state.h"
#include "script/present/picture_presenters.h"
#include "script/present/scene.h"
#include "script/save/save_slots.h"
#include "script/save/save_thumbnail.h"
#include "script/story/backlog.h"
#include "script/story/figure_ground.h"
#include "script/story/page_snapshot.h"
#include "textscript/interpreter.h"
#include "textscript/variables.h"

namespace {

constexpr size_t kPictureFamilyLength = 3;

using SurfaceHolder = counted_ptr<DxDraw::DxSurface>;

// The thumbnail picture of a background record, when the script archive has one.
SurfaceHolder ThumbnailPicture() {
  const MediaRecord& background = g_MediaRecords[kMediaBackground];
  if (background.bytes[0] != kBackgroundPicture) return nullptr;
  std::u16string name = AnsiToWideString(GetMediaName(background));
  name = u"thumb/" + name.substr(0, std::min(name.size(), kPictureFamilyLength));
  IArchive* archive = g_GameData.script;
  if (!ArchiveHasFile(archive, (name + u".tif").c_str(), nullptr) &&
      !ArchiveHasFile(archive, (name + u".png").c_str(), nullptr)) {
    return nullptr;
  }
  return SurfaceHolder(LoadPicture(archive, name.c_str(), false, false));
}

// A slot's header as the scene stands.
std::unique_ptr<SaveData2> MakeSaveRecord(std::u16string_view comment) {
  auto record = std::make_unique<SaveData2>();  // 64 KiB: not on the stack
  InitSaveRecord(*record, comment, CurrentSaveTime(), TextScript::g_nCurrentPage);
  const SurfaceHolder picture = ThumbnailPicture();
  SetSaveThumbnail(*record, picture ? picture.get() : g_Scene.picture_surface);
  // The page runs again from its start after a load, as after a step back: its pictures as they
  // were then, so that its own commands draw the picture once, not again over their own picture.
  // The sound is what plays now, so that the load starts the page's own music at once and the
  // page's command of the same music goes on with it.
  std::copy(std::begin(g_MediaRecords), std::end(g_MediaRecords), std::begin(record->media));
  for (const MediaSlot slot : {kMediaBackground, kMediaFigure}) record->media[slot] = SnapshotMedia(slot);
  return record;
}

}  // namespace

void WriteSaveSlot(int32_t number, std::u16string_view comment) {
  WriteSlotRecord(number, *MakeSaveRecord(comment), TextScript::g_PageSnapshot);
}

int QuickSave() { return QuickSaveRecord(*MakeSaveRecord(u""), TextScript::g_PageSnapshot); }

void LoadSaveSlot(int32_t number) {
  auto record = std::make_unique<SaveData2>();  // 64 KiB: not on the stack
  LoadSlotRecord(number, *record);
  // Page 0 is the part before the first page break, which has no page break to resume after.
  g_nStartPage = record->page == 0 ? -1 : record->page;
  std::copy(std::begin(record->media), std::end(record->media), std::begin(g_MediaRecords));
  SetKeptFigureGround({});  // the slot's right figure stands on what its record keeps
  g_Backlog.Clear();
}
