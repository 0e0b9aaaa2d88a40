/*
 * Loads pictures from an archive into surfaces, and composes backgrounds and figures from scene
 * codes. LoadPicture tries .jpg, .tif, .png and .bmp members in that order and decodes the first
 * one found. A decode failure raises a script error; a missing picture raises unless quiet is set.
 * BackgroundLayerNames and FigureLayers turn a code into member names and positions, and DrawLayer
 * blits each layer onto the target with transparency, so later layers cover earlier ones.
 * LoadBackground and ShowFigure draw on the scene's compose surface, while LoadCgPicture builds a
 * new screen-sized surface.
 */
#include "script/present/picture_presenters.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "dxdraw/picture/picture_bmp.h"
#include "dxdraw/picture/picture_dib.h"
#include "dxdraw/picture/picture_hbm.h"
#include "dxdraw/picture/picture_jpeg.h"
#include "dxdraw/picture/picture_tiff.h"
#include "dxdraw/picture/surface_load.h"
#include "dxdraw/surface/surface.h"
#include "lib/archive/archive.h"
#include "lib/counted_ptr.h"
#include "lib/cstringw.h"
#include "lib/debug_print.h"
#include "lib/error.h"
#include "platform/display/screen_size.h"
#include "script/base/frame.h"
#include "script/base/game_config.h"
#include "script/base/game_data.h"
#include "script/base/utilities.h"
#include "script/present/scene.h"
#include "textscript/file_history.h"

namespace {

// Where the loader's script errors come from.
constexpr const char16_t* kLoaderSource = u"script/scr_gui";
constexpr int32_t kJpegErrorLine = 517;
constexpr int32_t kPictureErrorLine = 530;
constexpr int32_t kNotFoundLine = 573;

constexpr const char16_t* kMissingFormat = u"%s:画像ファイル %s がありません。";

// A background code is a three-character family followed by 4 or 6 digits.
constexpr size_t kFamilyLength = 3;
// A figure code is a letter followed by three two-character pieces: whole, body and face.
constexpr size_t kFigureCodeLength = 7;
// A piece equal to this adds no layer.
constexpr std::u16string_view kNoPicture = u"00";

// Blocks read from the archive and decoded DIBs are released with std::free.
struct FreeDeleter {
  void operator()(void* block) const { std::free(block); }
};
using MemoryBlock = std::unique_ptr<uint8_t, FreeDeleter>;
using DibBlock = std::unique_ptr<win::BITMAPINFOHEADER, FreeDeleter>;

using SurfaceHolder = counted_ptr<DxDraw::DxSurface>;

// A member read whole (null when it cannot be read) and its size.
struct MemberBytes {
  MemoryBlock data;
  size_t size = 0;
};

MemberBytes ReadMember(IArchive* archive, const CStringW& path) {
  uint64_t size = 0;
  MemberBytes bytes;
  bytes.data.reset(static_cast<uint8_t*>(ReadArchiveMember(archive, path.GetString(), nullptr, &size)));
  // A failed read leaves the data null and the size 0, so the decoder gets an empty input.
  bytes.size = bytes.data ? static_cast<size_t>(size) : 0;
  return bytes;
}

[[noreturn]] void RaiseBadPicture(const CStringW& path) {
  RaiseError(kLoaderSource, kPictureErrorLine, 0, u"Script Error: file not found '%s'.", path.GetString());
}

// A new 32-bit surface filled from a DIB of this process's own decoder, or null.
DxDraw::DxSurface* SurfaceFromDib(const win::BITMAPINFOHEADER* dib) {
  // The holder deletes the surface on each failure path; release hands it to the caller.
  SurfaceHolder surface(new DxDraw::DxSurface32);
  if (!dib || !surface->CopyFromDib(dib, nullptr)) return nullptr;
  return surface.release();
}

// A new 32-bit surface filled from a BMP file image; the DIB is checked to lie inside the file.
DxDraw::DxSurface* SurfaceFromBmpFile(const MemberBytes& file) {
  // ParseBmpFile checks the file first, so the view can start right after the file header.
  if (!DxDraw::ParseBmpFile(file.data.get(), file.size)) return nullptr;
  DxDraw::DibView view;
  if (!DxDraw::ViewDib(file.data.get() + DxDraw::kBmpFileHeaderBytes, file.size - DxDraw::kBmpFileHeaderBytes,
                       nullptr, 0, &view)) {
    return nullptr;
  }
  SurfaceHolder surface(new DxDraw::DxSurface32);
  if (!surface->CopyFromDibView(view)) return nullptr;
  return surface.release();
}

// Draws one picture of the script archive onto the target at (x, 0) with source transparency, or
// names a missing picture in the debug output and shows its box (neither without a label).
void DrawLayer(DxDraw::DxSurface* target, const std::u16string& name, int32_t x, const char16_t* label) {
  // Quiet and recorded: a missing layer gives null instead of raising, and each member found is
  // recorded as shown.
  SurfaceHolder picture(LoadPicture(g_GameData.script, name.c_str(), true, true));
  if (!picture) {
    if (label) {
      DebugPrint(u"%s: no picture '%s': nothing drawn\n", label, name.c_str());
      ErrorMessageBox(GetFrameTargets().window, kErrorCaption, kMissingFormat, label, name.c_str());
    }
    return;
  }
  BLTPARAM param;
  param.dwFlags = BLT_TRANSPARENT;
  target->Blt(x, 0, picture.get(), nullptr, nullptr, &param);
}

}  // namespace

// Decodes JPEG only, into a 16-bit surface, whereas the other loaders here make 32-bit ones.
// Returns null when decoding or copying fails.
DxDraw::DxSurface* CreateSurfaceFromImage(const void* data, size_t size) {
  DibBlock dib(DxDraw::DecodeJpegToDib(data, size));
  if (!dib) return nullptr;
  SurfaceHolder surface(new DxDraw::DxSurface16);
  if (!surface->CopyFromDib(dib.get(), nullptr)) return nullptr;
  return surface.release();
}

// The name is a base without an extension, and the first extension present wins, so a .jpg hides a
// .png of the same name. When record is set, each member found goes to
// TextScript::RecordShownFile.
DxDraw::DxSurface* LoadPicture(IArchive* archive, const char16_t* name, bool quiet, bool record) {
  const CStringW base(name ? name : u"");
  CStringW path;
  const auto found = [&](const char16_t* extension) {
    if (!ArchiveHasFile(archive, (base + extension).GetString(), &path)) return false;
    if (record) TextScript::RecordShownFile(path.GetString());
    return true;
  };

  if (found(u".jpg")) {
    const MemberBytes file = ReadMember(archive, path);
    DxDraw::DxSurface* surface = CreateSurfaceFromImage(file.data.get(), file.size);
    if (!surface) {
      // A decode failure raises even when quiet is set, because quiet covers only a missing file.
      RaiseError(kLoaderSource, kJpegErrorLine, 0, u"Script Error: JPEG decode error '%s'.", base.GetString());
    }
    return surface;
  }
  if (found(u".tif")) {
    const MemberBytes file = ReadMember(archive, path);
    DibBlock dib(DxDraw::LoadTiffToDib(file.data.get(), file.size));
    DxDraw::DxSurface* surface = SurfaceFromDib(dib.get());
    if (!surface) RaiseBadPicture(path);
    return surface;
  }
  // The PNG loader's result is returned as it is, with no error of its own raised here.
  if (found(u".png")) return LoadSurfaceArchive_Dx(archive, path.GetString());
  if (found(u".bmp")) {
    DxDraw::DxSurface* surface = SurfaceFromBmpFile(ReadMember(archive, path));
    if (!surface) RaiseBadPicture(path);
    return surface;
  }
  // An HBM member of the name is not looked for: the game reads none onto its surfaces.
  if (ArchiveHasFile(archive, (base + u".hbm").GetString(), &path)) DxDraw::ReportHbmNotRead(path.GetString());
  if (quiet) return nullptr;
  RaiseError(kLoaderSource, kNotFoundLine, 0, u"Script Error: file not found '%s'.", base.GetString());
}

std::vector<std::u16string> BackgroundLayerNames(std::u16string_view code) {
  // Example: "ABC1020" gives "ABC0000" (the base, always first), then "ABC1000" and "ABC0020": one
  // layer for each nonzero digit, kept at its place. Any length other than 7 or 9 gives no names.
  if (code.size() != kFamilyLength + 4 && code.size() != kFamilyLength + 6) return {};
  const std::u16string_view family = code.substr(0, kFamilyLength);
  const std::u16string_view digits = code.substr(kFamilyLength);
  const std::u16string zeros(digits.size(), u'0');

  std::vector<std::u16string> names{std::u16string(family) + zeros};
  for (size_t place = 0; place < digits.size(); ++place) {
    if (digits[place] == u'0') continue;
    std::u16string layer = zeros;
    layer[place] = digits[place];
    names.push_back(std::u16string(family) + layer);
  }
  return names;
}

std::vector<FigureLayer> FigureLayers(std::u16string_view code, uint32_t kind) {
  // Characters past the seventh are dropped.
  std::u16string padded(code.substr(0, std::min(code.size(), kFigureCodeLength)));
  if (padded.size() < kFigureCodeLength) {
    // The pieces stand at fixed places: the missing ones are none.
    DebugPrint(u"%s: figure code '%s' is short: padded with 0\n", kind == kFigureRight ? u"CHR" : u"CHL",
               padded.c_str());
    padded.resize(kFigureCodeLength, u'0');
  }
  const std::u16string letter = padded.substr(0, 1);
  const std::u16string whole = padded.substr(1, 2);
  const std::u16string body = padded.substr(3, 2);
  const std::u16string face = padded.substr(5, 2);

  std::vector<FigureLayer> layers;
  // Example: "A051203" gives "H050000" at x 0, then "A001200" and "A000003" at the letter's x from
  // the table.
  if (whole != kNoPicture) layers.push_back({u"H" + whole + u"0000", 0});
  const std::vector<FigurePosition>& table =
      kind == kFigureRight ? g_SystemConfig.rightFigures : g_SystemConfig.leftFigures;
  const int32_t x = FindFigureX(table, letter[0]);
  if (body != kNoPicture) layers.push_back({letter + u"00" + body + u"00", x});
  if (face != kNoPicture) layers.push_back({letter + u"0000" + face, x});
  return layers;
}

void ComposeBackground(DxDraw::DxSurface* target, const char16_t* code, const char16_t* label) {
  const std::u16string_view text(code ? code : u"");
  const std::vector<std::u16string> names = BackgroundLayerNames(text);
  // A code of another length draws nothing and the player sees no error: the author learns why here.
  if (names.empty() && !text.empty()) {
    DebugPrint(u"%s: background code '%s' has %d characters, not 7 or 9: nothing drawn\n", label ? label : u"GRP",
               std::u16string(text).c_str(), static_cast<int32_t>(text.size()));
  }
  // Names are drawn in order, so the base is drawn first and each digit layer over it.
  for (const std::u16string& name : names) DrawLayer(target, name, 0, label);
}

void ComposeFigure(DxDraw::DxSurface* target, const char16_t* code, uint32_t kind, bool report) {
  // Without report the label is null, so DrawLayer stays silent about missing layers.
  const char16_t* label = !report ? nullptr : kind == kFigureRight ? u"CHR" : u"CHL";
  for (const FigureLayer& layer : FigureLayers(code ? code : u"", kind)) DrawLayer(target, layer.name, layer.x, label);
}

void LoadBackground(const char16_t* code) {
  // Does nothing while the scene has no compose surface.
  if (g_Scene.compose) ComposeBackground(g_Scene.compose, code, u"GRP");
}

DxDraw::DxSurface32* LoadCgPicture(const char16_t* code) {
  counted_ptr<DxDraw::DxSurface32> surface(new DxDraw::DxSurface32);  // released when composing throws
  // The surface is screen-sized, and a failure to create it raises.
  if (!surface->Create(Platform::kScreenWidth, Platform::kScreenHeight)) {
    TOVI_RAISE(u"cannot make a surface of %d x %d", Platform::kScreenWidth, Platform::kScreenHeight);
  }
  ComposeBackground(surface.get(), code, u"CG-MODE");
  return surface.release();
}

void ShowFigure(const char16_t* code, uint32_t kind) {
  // Does nothing while the scene has no compose surface.
  if (g_Scene.compose) ComposeFigure(g_Scene.compose, code, kind);
}
