/*
 * Checks LoadSurfaceArchive_Dx both ways. A 32-bit pattern saved as a BMP comes back as a 32-bit
 * surface holding one reference and the same corner pixel. A missing file throws an ErrorObject
 * whose source, line and message are fixed text ending with the requested path.
 */
#include "dxdraw/picture/surface_load.h"

#include <gtest/gtest.h>

#include <string>

#include "dxdraw/picture/picture_fixtures.h"
#include "dxdraw/surface/surface_fixtures.h"
#include "lib/error.h"

namespace {

TEST(LoadSurfaceArchive, LoadsA32BitSurfaceOrThrowsFileNotFound) {
  DxDrawTest::TempFolder folder;
  DxDrawTest::SurfacePtr original = DxDrawTest::MakePattern32(5, 3);
  ASSERT_EQ(original->SaveBmp32(folder.Wide("p.bmp").c_str()), 1);
  DxDrawTest::SurfacePtr loaded(LoadSurfaceArchive_Dx(nullptr, folder.Wide("p.bmp").c_str()));
  EXPECT_EQ(loaded->GetBitCount(), 32);
  EXPECT_EQ(loaded->GetRefCount(), 1u);
  EXPECT_EQ(DxDrawTest::Pixel32(*loaded, 4, 2), DxDrawTest::Pixel32(*original, 4, 2));

  const std::u16string missing = folder.Wide("missing.png");
  try {
    LoadSurfaceArchive_Dx(nullptr, missing.c_str());
    FAIL() << "no error object";
  } catch (const ErrorObject& error) {
    EXPECT_EQ(std::u16string(error.Source), u"dxdraw/dxdraw");
    EXPECT_EQ(error.Line, 723);
    EXPECT_EQ(std::u16string(error.Message), u"LoadSurfaceArchive_Dx: file not found '" + missing + u"'.\n");
  }
}

}  // namespace
