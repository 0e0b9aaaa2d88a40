// HBM pictures: every row order and compression, and the files that cannot fill the image.
#include <gtest/gtest.h>

#include "dxdraw/surface/image.h"
#include "dxdraw/picture/picture_fixtures.h"
#include "dxdraw/surface/surface_fixtures.h"

namespace DxDrawTest {
namespace {

// Rows of a 3 x 3 picture (each padded to 8 bytes) whose pixel (x, y) is 0x100 x y + x.
Bytes HbmRows(bool bottom_first) {
  Bytes rows;
  for (int i = 0; i < 3; ++i) {
    const int y = bottom_first ? 2 - i : i;
    for (int x = 0; x < 3; ++x) {
      rows.push_back(static_cast<uint8_t>(x));
      rows.push_back(static_cast<uint8_t>(y));
    }
    rows.push_back(0);
    rows.push_back(0);
  }
  return rows;
}

TEST(HbmLoad, EveryRowOrderAndCompressionGivesTheSamePicture) {
  for (uint32_t flags : {0x00u, 0x20u, 0x10u, 0x30u}) {
    SCOPED_TRACE(flags);
    const Bytes file = MakeHbm(3, 3, flags, HbmRows((flags & 0x20) != 0));
    SurfacePtr surface(DxDraw::NewSurface(16));
    ASSERT_EQ(surface->LoadHbm(file.data(), file.size()), 1);
    EXPECT_LT(surface->GetPitch(), 0);  // a bottom-up image
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 3; ++x) EXPECT_EQ(Pixel16(*surface, x, y), 0x100 * y + x) << x << "," << y;
    }
  }
}

TEST(HbmLoad, ThroughLoadFromAFile) {
  TempFolder folder;
  folder.WriteFile("p.hbm", MakeHbm(3, 3, 0x30, HbmRows(true)));
  SurfacePtr sixteen(DxDraw::NewSurface(16));
  EXPECT_EQ(sixteen->Load(nullptr, folder.Wide("p.hbm").c_str()), 1);
  EXPECT_EQ(Pixel16(*sixteen, 2, 1), 0x102);
  // HBM pictures are 16-bit only.
  SurfacePtr thirty_two(DxDraw::NewSurface(32));
  EXPECT_EQ(thirty_two->Load(nullptr, folder.Wide("p.hbm").c_str()), 0);
}

TEST(HbmLoad, StreamThatDoesNotEndGivesZeroAndKeepsWhatWasInflated) {
  Bytes rows = HbmRows(true);
  Bytes file = MakeHbm(3, 3, 0x30, rows);
  ASSERT_GT(file.size(), 30u);
  file.resize(file.size() - 4);  // the stream's check value is gone
  SurfacePtr surface(DxDraw::NewSurface(16));
  EXPECT_EQ(surface->LoadHbm(file.data(), file.size()), 0);
  EXPECT_EQ(surface->GetWidth(), 3);
  EXPECT_EQ(Pixel16(*surface, 1, 0), 1);  // the rows were inflated

  // Load reports the failure too.
  TempFolder folder;
  folder.WriteFile("cut.hbm", file);
  EXPECT_EQ(surface->Load(nullptr, folder.Wide("cut.hbm").c_str()), 0);
}

TEST(HbmLoad, RefusedFiles) {
  const Bytes rows = HbmRows(false);
  Bytes cut_rows = MakeHbm(3, 3, 0, rows);
  cut_rows.pop_back();
  Bytes long_claim = MakeHbm(3, 3, 0x10, rows);
  long_claim[16] = 0xFF;  // stored size past the end of the file: only what is there is read
  long_claim[17] = 0xFF;
  long_claim.resize(long_claim.size() - 2);
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"rows cut short", cut_rows},
      {"stream size past the end", long_claim},
      {"zero width", MakeHbm(0, 3, 0, {})},
      {"huge height", MakeHbm(3, 0x40000000, 0, rows)},
      {"width past 31 bits", MakeHbm(0x80000001u, 1, 0, rows)},
      {"header only", Bytes{'H', 'B', 'M', 0, 3, 0, 0, 0}},
      {"not a zlib stream", [] {
         Bytes file = MakeHbm(1, 1, 0x10, {1, 2, 3, 4});
         file[20] = 0x12;
         return file;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SurfacePtr surface(DxDraw::NewSurface(16));
    EXPECT_EQ(surface->LoadHbm(c.file.data(), c.file.size()), 0);
  }
}

}  // namespace
}  // namespace DxDrawTest
