// The picture presenters: pictures are found by base name in the script archive, and backgrounds
// and figures are composed from layered pictures whose names follow fixed patterns of zero digits.
// A missing layer shows a box and composition goes on with the next one. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct IArchive;

namespace DxDraw {
class DxSurface;
class DxSurface32;
}  // namespace DxDraw

// The two figure kinds: the script commands CHR (right-hand figures) and CHL (left-hand ones).
enum FigureKind : uint32_t {
  kFigureRight = 3,  // CHR: positions from the `chr` table
  kFigureLeft = 4,   // CHL: positions from the `chl` table
};

// The picture `name` of the archive, trying "<name>.jpg", ".tif", ".png" and ".bmp" in that order;
// the first that the archive holds is used. JPEG pictures become 16-bit surfaces, the others 32-bit
// ones; the caller owns the one reference. With `record`, the picture's name goes into the
// pictures-shown history first. None found: null with `quiet`, else a script error (line 573). A
// picture that does not decode is a script error: JPEG line 517, the others line 530 naming the
// path with its extension (PNG pictures raise the surface loader's own error).
DxDraw::DxSurface* LoadPicture(IArchive* archive, const char16_t* name, bool quiet, bool record);

// A new 16-bit surface holding the JPEG picture in `data`, or null when it does not decode.
DxDraw::DxSurface* CreateSurfaceFromImage(const void* data, size_t size);

// The pictures a background code draws, in order: a code of 7 or 9 characters is a family of 3 and
// one digit per layer place; the base picture has zeros in every place, and each place whose digit
// is not '0' adds the picture with that digit in its own place and zeros elsewhere. Other lengths
// draw nothing.
std::vector<std::u16string> BackgroundLayerNames(std::u16string_view code);

// One picture of a figure and where it stands.
struct FigureLayer {
  std::u16string name;
  int32_t x = 0;
};

// The pictures a figure code draws, in order. The code is the figure's letter, then two digits each
// for a whole-body picture ("H<nn>0000" at x 0), the body ("<letter>00<nn>00") and the face
// ("<letter>0000<nn>"), "00" meaning none; body and face stand at the figure's x from the kind's
// position table. A code shorter than 7 characters is padded with '0' (none), with a debug line;
// characters past the seventh are not read.
std::vector<FigureLayer> FigureLayers(std::u16string_view code, uint32_t kind);

// Composition onto a target surface: each picture of the script archive is drawn with source
// transparency over what the target holds (nothing is cleared first) and recorded as shown. A
// missing picture writes "<label>: no picture '<name>': nothing drawn" to the debug output, shows
// the box "<label>:画像ファイル <name> がありません。" and the next is drawn; without a label (a
// picture composed again, whose box was shown before) neither is.
void ComposeBackground(DxDraw::DxSurface* target, const char16_t* code, const char16_t* label);
// The box label is "CHR" for kFigureRight, else "CHL"; no box without `report`.
void ComposeFigure(DxDraw::DxSurface* target, const char16_t* code, uint32_t kind, bool report = true);

// The background of the GRP node, composed onto the scene's compose surface (box label "GRP").
// Nothing without a scene.
void LoadBackground(const char16_t* code);
// A new 800 x 600 32-bit surface (opaque black) with the background composed on it (box label
// "CG-MODE"); the caller owns the one reference.
DxDraw::DxSurface32* LoadCgPicture(const char16_t* code);
// The figure of the CHR and CHL nodes, composed onto the scene's compose surface. Nothing without
// a scene.
void ShowFigure(const char16_t* code, uint32_t kind);
