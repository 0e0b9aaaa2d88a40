// The picture presenters over a folder archive of pictures made with the codec libraries: the
// loader's extension order and errors, the layer names of backgrounds and figures, and composition
// with its boxes for missing layers.
#include "script/present/picture_presenters.h"

#include <gtest/gtest.h>
#include <png.h>

#include <functional>
#include <string>
#include <vector>

#include "dxdraw/picture/picture_fixtures.h"
#include "dxdraw/surface/surface_fixtures.h"
#include "lib/archive/archive.h"
#include "lib/error.h"
#include "platform/headless/message_box_script.h"
#include "platform/system/injected_failure.h"
#include "platform/window/bitmap.h"
#include "script/base/game_config.h"
#include "script/base/game_data.h"
#include "script/present/scene.h"
#include "textscript/file_history.h"
#include "support/test_main.h"

namespace {

using DxDrawTest::Bytes;
using DxDrawTest::Pixel16;
using DxDrawTest::Pixel32;
using DxDrawTest::SurfacePtr;
using Platform::Headless::MessageBoxTranscript;

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0x808080;  // what a target holds before composing
constexpr uint32_t kRgbMask = 0xFFFFFF;

// A picture of width x height whose columns [left, right) hold a colour; the other columns are
// transparent where the format has alpha, else black.
struct Band {
  int32_t width;
  int32_t height;
  int32_t left;
  int32_t right;
  uint32_t rgb;

  bool Inside(int32_t x) const { return x >= left && x < right; }
};

Band Solid(int32_t width, int32_t height, uint32_t rgb) { return {width, height, 0, width, rgb}; }

// Top row first: red, green, blue (and alpha) bytes.
Bytes Samples(const Band& band, bool alpha) {
  Bytes out;
  for (int32_t y = 0; y < band.height; ++y) {
    for (int32_t x = 0; x < band.width; ++x) {
      const uint32_t rgb = band.Inside(x) ? band.rgb : 0;
      out.insert(out.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
      if (alpha) out.push_back(band.Inside(x) ? 255 : 0);
    }
  }
  return out;
}

Bytes PngOf(const Band& band) {
  return DxDrawTest::MakePng(DxDrawTest::PngSpec(band.width, band.height, 8, PNG_COLOR_TYPE_RGBA, Samples(band, true)));
}

Bytes JpegOf(const Band& band) { return DxDrawTest::MakeJpeg(band.width, band.height, 3, Samples(band, false)); }

Bytes TiffOf(const Band& band) {
  DxDrawTest::TiffSpec spec;
  spec.width = band.width;
  spec.height = band.height;
  spec.rows_per_strip = band.height;
  spec.samples = Samples(band, false);
  return DxDrawTest::MakeTiff(spec);
}

// A 24-bit BMP (rows bottom first, blue, green, red, padded to 4 bytes).
Bytes BmpOf(const Band& band) {
  const int32_t row_size = (band.width * 3 + 3) & ~3;
  Bytes rows;
  for (int32_t y = 0; y < band.height; ++y) {
    Bytes row(row_size, 0);
    for (int32_t x = 0; x < band.width; ++x) {
      const uint32_t rgb = band.Inside(x) ? band.rgb : 0;
      row[3 * x] = uint8_t(rgb);
      row[3 * x + 1] = uint8_t(rgb >> 8);
      row[3 * x + 2] = uint8_t(rgb >> 16);
    }
    rows.insert(rows.end(), row.begin(), row.end());
  }
  return DxDrawTest::MakeBmp(band.width, band.height, 24, rows);
}

// The error object that `action` throws; fails the test when it throws none.
ErrorObject ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ErrorObject& error) {
    return error;
  }
  ADD_FAILURE() << "no error object was thrown";
  return ErrorObject{};
}

// A 32-bit target filled opaque grey.
SurfacePtr GreyTarget(int32_t width, int32_t height) {
  SurfacePtr target = DxDrawTest::MakeSurface(32, width, height);
  target->FillRect(nullptr, kGrey, 255);
  return target;
}

uint32_t Rgb(const DxDraw::DxImage& image, int32_t x, int32_t y) { return Pixel32(image, x, y) & kRgbMask; }

class PicturePresentersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    archive_ = OpenDirArchive(data_.Wide().c_str());
    ASSERT_NE(archive_, nullptr);
    g_GameData.script = archive_;
    Platform::Headless::ResetMessageBoxes();
  }
  void TearDown() override {
    g_Scene.compose = nullptr;  // the test's own surface: not the scene's to release
    Platform::Headless::ResetMessageBoxes();
    if (archive_) archive_->Release();
    TestSupport::ResetProgramState();
  }

  void Put(const std::string& file, const Bytes& bytes) const { data_.WriteFile(file, bytes); }

  SurfacePtr Load(const char16_t* name, bool quiet = false, bool record = false) const {
    return SurfacePtr(LoadPicture(archive_, name, quiet, record));
  }

  TestSupport::TempFolder data_;
  IArchive* archive_ = nullptr;
};

TEST_F(PicturePresentersTest, TheFirstExtensionInTheOrderJpgTifPngBmpIsLoaded) {
  const std::vector<std::pair<std::string, Bytes>> files = {
      {".jpg", JpegOf(Solid(16, 16, kRed))},
      {".tif", TiffOf(Solid(16, 16, kGreen))},
      {".png", PngOf(Solid(16, 16, kBlue))},
      {".bmp", BmpOf(Solid(16, 16, kWhite))},
  };
  struct Case {
    const char16_t* name;
    size_t first;  // the extensions from this one on are in the archive
    int32_t bits;
    uint32_t rgb;
  };
  const Case cases[] = {
      {u"all", 0, 16, kRed},
      {u"from_tif", 1, 32, kGreen},
      {u"from_png", 2, 32, kBlue},
      {u"bmp_only", 3, 32, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    const std::string base(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    for (size_t i = c.first; i < files.size(); ++i) Put(base + files[i].first, files[i].second);
    SurfacePtr surface = Load(c.name);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetBitCount(), c.bits);
    EXPECT_EQ(surface->GetWidth(), 16);
    if (c.bits == 16) {
      EXPECT_EQ(Pixel16(*surface, 3, 3), 0x7C00);  // opaque RGB555 red
    } else {
      EXPECT_EQ(Rgb(*surface, 3, 3), c.rgb);
    }
  }
}

TEST_F(PicturePresentersTest, ThePictureFoundIsRecordedOnlyWhenAsked) {
  Put("shown_once.png", PngOf(Solid(4, 4, kRed)));
  Put("never_shown.png", PngOf(Solid(4, 4, kRed)));
  EXPECT_NE(Load(u"shown_once", false, true), nullptr);
  EXPECT_NE(Load(u"never_shown", false, false), nullptr);
  EXPECT_EQ(Load(u"not_there", true, true), nullptr);
  EXPECT_TRUE(TextScript::g_PictureHistory.Find(u"shown_once"));
  EXPECT_FALSE(TextScript::g_PictureHistory.Find(u"never_shown"));
  EXPECT_FALSE(TextScript::g_PictureHistory.Find(u"not_there"));
}

TEST_F(PicturePresentersTest, AMissingPictureIsAQuietNullOrAScriptError) {
  EXPECT_EQ(Load(u"nothing", true), nullptr);
  EXPECT_EQ(LoadPicture(nullptr, u"nothing", true, true), nullptr);
  EXPECT_TRUE(MessageBoxTranscript().empty());

  const ErrorObject error = ErrorOf([&] { Load(u"nothing", false); });
  EXPECT_EQ(std::u16string(error.Source), u"script/scr_gui");
  EXPECT_EQ(error.Line, 573);
  EXPECT_EQ(std::u16string(error.Message), u"Script Error: file not found 'nothing'.");
}

// An HBM picture is read only onto a 16-bit surface: the loader fails as for a missing picture, and
// the debug output names the member and the reason.
TEST_F(PicturePresentersTest, AnHbmPictureIsNamedInTheDebugOutput) {
  const Bytes hbm = DxDrawTest::MakeHbm(2, 2, 0, Bytes(8, 0x1F));
  Put("figure.hbm", hbm);
  Put("stored.png", hbm);
  Platform::Headless::ResetMessageBoxes();

  testing::internal::CaptureStderr();
  EXPECT_EQ(Load(u"figure", true, true), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "figure.hbm: an HBM picture is read only onto a 16-bit surface\n");
  EXPECT_FALSE(TextScript::g_PictureHistory.Find(u"figure"));

  testing::internal::CaptureStderr();
  const ErrorObject missing = ErrorOf([&] { Load(u"figure", false); });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "figure.hbm: an HBM picture is read only onto a 16-bit surface\n");
  EXPECT_EQ(std::u16string(missing.Message), u"Script Error: file not found 'figure'.");

  testing::internal::CaptureStderr();
  const ErrorObject unread = ErrorOf([&] { Load(u"stored", false); });
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "stored.png: an HBM picture is read only onto a 16-bit surface\n");
  EXPECT_EQ(std::u16string(unread.Message), u"LoadSurfaceArchive_Dx: file not found 'stored.png'.\n");

  // A picture simply missing says nothing more.
  testing::internal::CaptureStderr();
  EXPECT_EQ(Load(u"nothing", true), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// No picture that fails to decode or to fill its surface comes back: each is a script error.
TEST_F(PicturePresentersTest, APictureThatDoesNotDecodeIsAScriptError) {
  const Band band = Solid(8, 8, kBlue);
  Bytes cut_bmp = BmpOf(band);
  cut_bmp.resize(cut_bmp.size() - 20);  // the header promises rows the file does not hold
  struct Case {
    const char* file;
    Bytes bytes;
    bool fail_surface;  // the surface's pixels cannot be had
    const char16_t* source;
    int32_t line;
    const char16_t* message;
  };
  const Case cases[] = {
      {"jpeg.jpg", {0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3}, false, u"script/scr_gui", 517,
       u"Script Error: JPEG decode error 'jpeg'."},
      {"jpeg_surface.jpg", JpegOf(band), true, u"script/scr_gui", 517,
       u"Script Error: JPEG decode error 'jpeg_surface'."},
      {"tiff.tif", {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}, false, u"script/scr_gui", 530,
       u"Script Error: file not found 'tiff.tif'."},
      {"tiff_surface.tif", TiffOf(band), true, u"script/scr_gui", 530,
       u"Script Error: file not found 'tiff_surface.tif'."},
      {"bmp.bmp", {'B', 'M', 0, 0}, false, u"script/scr_gui", 530, u"Script Error: file not found 'bmp.bmp'."},
      {"bmp_cut.bmp", cut_bmp, false, u"script/scr_gui", 530, u"Script Error: file not found 'bmp_cut.bmp'."},
      {"bmp_surface.bmp", BmpOf(band), true, u"script/scr_gui", 530,
       u"Script Error: file not found 'bmp_surface.bmp'."},
      {"png.png", {'n', 'o', 't', ' ', 'p', 'n', 'g'}, false, u"dxdraw/dxdraw", 723,
       u"LoadSurfaceArchive_Dx: file not found 'png.png'.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Put(c.file, c.bytes);
    const std::string file(c.file);
    const std::u16string name(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.find('.')));
    if (c.fail_surface) Platform::FailNext(Platform::FailurePoint::BitmapAllocation);
    const ErrorObject error = ErrorOf([&] { Load(name.c_str(), true); });
    Platform::ClearInjectedFailures();
    EXPECT_EQ(std::u16string(error.Source), c.source);
    EXPECT_EQ(error.Line, c.line);
    EXPECT_EQ(std::u16string(error.Message), c.message);
  }
}

TEST_F(PicturePresentersTest, BackgroundCodesOfSevenAndNineCharactersNameTheirLayers) {
  struct Case {
    std::u16string_view code;
    std::vector<std::u16string> names;
  };
  const char16_t longer[] = u"bg10120XY";  // a code is read up to its own length only
  const Case cases[] = {
      {u"bg10000", {u"bg10000"}},
      {u"bg10120", {u"bg10000", u"bg10100", u"bg10020"}},
      {std::u16string_view(longer, 7), {u"bg10000", u"bg10100", u"bg10020"}},
      {u"bg1234a", {u"bg10000", u"bg12000", u"bg10300", u"bg10040", u"bg1000a"}},
      {u"bg1102003", {u"bg1000000", u"bg1100000", u"bg1002000", u"bg1000003"}},
      {u"bg1000000", {u"bg1000000"}},
      {u"bg101200", {}},  // eight characters: nothing
      {u"bg1", {}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code.begin(), c.code.end()));
    EXPECT_EQ(BackgroundLayerNames(c.code), c.names);
  }
}

// A background code of another length draws nothing, as it always did, and says so in the debug output.
TEST_F(PicturePresentersTest, ABackgroundCodeOfAnotherLengthIsNamedInTheDebugOutput) {
  const SurfacePtr target = GreyTarget(8, 8);
  for (const char16_t* code : {u"ROOM0000", u"bg1"}) {
    testing::internal::CaptureStderr();
    ComposeBackground(target.get(), code, u"GRP");
    const std::string expected = "GRP: background code '" + std::string(code, code + std::char_traits<char16_t>::length(code)) +
                                 "' has " + std::to_string(std::char_traits<char16_t>::length(code)) +
                                 " characters, not 7 or 9: nothing drawn\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
  }
  testing::internal::CaptureStderr();
  ComposeBackground(target.get(), u"", u"GRP");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(PicturePresentersTest, FigureCodesNameTheirLayersAndShortOnesArePaddedWithNone) {
  g_SystemConfig.rightFigures = {{u'A', 200}};
  g_SystemConfig.leftFigures = {{u'A', 40}};
  struct Case {
    std::u16string_view code;
    uint32_t kind;
    std::vector<std::pair<std::u16string, int32_t>> layers;
    bool padded;
  };
  const char16_t three[] = {u'A', u'0', u'1'};  // not terminated: nothing may read past it
  const Case cases[] = {
      {u"A000000", kFigureRight, {}, false},
      {u"A010000", kFigureRight, {{u"H010000", 0}}, false},
      {u"A010203", kFigureRight, {{u"H010000", 0}, {u"A000200", 200}, {u"A000003", 200}}, false},
      {u"A000101", kFigureLeft, {{u"A000100", 40}, {u"A000001", 40}}, false},
      {u"A0001019", kFigureRight, {{u"A000100", 200}, {u"A000001", 200}}, false},
      {std::u16string_view(three, 3), kFigureRight, {{u"H010000", 0}}, true},
      {u"A00010", kFigureRight, {{u"A000100", 200}}, true},
      {u"", kFigureLeft, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code.begin(), c.code.end()));
    testing::internal::CaptureStderr();
    const std::vector<FigureLayer> layers = FigureLayers(c.code, c.kind);
    const std::string debug = testing::internal::GetCapturedStderr();
    std::vector<std::pair<std::u16string, int32_t>> got;
    for (const FigureLayer& layer : layers) got.emplace_back(layer.name, layer.x);
    EXPECT_EQ(got, c.layers);
    EXPECT_EQ(debug.find("padded with 0") != std::string::npos, c.padded) << debug;
  }
}

// Layers are drawn in order with source transparency over what the target holds.
TEST_F(PicturePresentersTest, ABackgroundComposesItsLayersInOrderOverTheTarget) {
  Put("bg10000.png", PngOf({32, 8, 0, 24, kRed}));
  Put("bg10100.tif", TiffOf(Solid(8, 8, kGreen)));  // a whole layer of its own size
  Put("bg10020.png", PngOf({32, 8, 6, 12, kBlue}));
  SurfacePtr target = GreyTarget(32, 8);
  ComposeBackground(target.get(), u"bg10120", u"GRP");

  EXPECT_TRUE(MessageBoxTranscript().empty());
  const std::pair<int32_t, uint32_t> expected[] = {{2, kGreen}, {7, kBlue}, {11, kBlue}, {14, kRed}, {28, kGrey}};
  for (const auto& [x, rgb] : expected) {
    EXPECT_EQ(Rgb(*target, x, 4), rgb) << "x " << x;
  }
  for (const char16_t* name : {u"bg10000", u"bg10100", u"bg10020"}) {
    EXPECT_TRUE(TextScript::g_PictureHistory.Find(name));
  }
}

// A missing layer is named in the debug output and in one box; the composition goes on.
TEST_F(PicturePresentersTest, AMissingLayerShowsOneBoxAndCompositionGoesOn) {
  Put("bg10000.png", PngOf({32, 8, 0, 24, kRed}));
  Put("bg10020.png", PngOf({32, 8, 6, 12, kBlue}));
  Put("A000100.png", PngOf(Solid(8, 8, kGreen)));
  g_SystemConfig.rightFigures = {{u'*', 16}};
  SurfacePtr compose = GreyTarget(32, 8);
  g_Scene.compose = static_cast<DxDraw::DxSurface32*>(compose.get());

  testing::internal::CaptureStderr();
  LoadBackground(u"bg10120");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "GRP: no picture 'bg10100': nothing drawn\n");
  ASSERT_EQ(MessageBoxTranscript().size(), 1u);
  EXPECT_EQ(MessageBoxTranscript()[0].caption, u"エラー");
  EXPECT_EQ(MessageBoxTranscript()[0].text, u"GRP:画像ファイル bg10100 がありません。");
  EXPECT_EQ(Rgb(*compose, 2, 0), kRed);
  EXPECT_EQ(Rgb(*compose, 8, 0), kBlue);

  testing::internal::CaptureStderr();
  ShowFigure(u"A000102", kFigureRight);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "CHR: no picture 'A000002': nothing drawn\n");
  ASSERT_EQ(MessageBoxTranscript().size(), 2u);
  EXPECT_EQ(MessageBoxTranscript()[1].text, u"CHR:画像ファイル A000002 がありません。");
  EXPECT_EQ(Rgb(*compose, 20, 0), kGreen);

  // Composed again without a label, as a figure's ground is: neither a line nor a box.
  testing::internal::CaptureStderr();
  ComposeFigure(compose.get(), u"A000102", kFigureLeft, false);
  ComposeBackground(compose.get(), u"bg10120", nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(MessageBoxTranscript().size(), 2u);

  testing::internal::CaptureStderr();
  SurfacePtr picture(LoadCgPicture(u"bg10120"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "CG-MODE: no picture 'bg10100': nothing drawn\n");
  ASSERT_EQ(MessageBoxTranscript().size(), 3u);
  EXPECT_EQ(MessageBoxTranscript()[2].text, u"CG-MODE:画像ファイル bg10100 がありません。");
  ASSERT_EQ(picture->GetBitCount(), 32);
  EXPECT_EQ(picture->GetWidth(), 800);
  EXPECT_EQ(picture->GetRows(), 600);
  EXPECT_EQ(Rgb(*picture, 2, 0), kRed);
  EXPECT_EQ(Rgb(*picture, 8, 0), kBlue);
  EXPECT_EQ(Pixel32(*picture, 400, 300), 0u);  // opaque black where nothing was drawn

  g_Scene.compose = nullptr;  // no scene: nothing is composed and nothing is shown
  LoadBackground(u"bg10120");
  ShowFigure(u"A000102", kFigureRight);
  EXPECT_EQ(MessageBoxTranscript().size(), 3u);
}

// A CG picture whose surface cannot be made is an error, not a black picture.
TEST_F(PicturePresentersTest, ACgPictureWhoseSurfaceCannotBeMadeIsAnError) {
  Put("bg10000.png", PngOf(Solid(8, 8, kRed)));
  Platform::FailNext(Platform::FailurePoint::BitmapAllocation);
  const ErrorObject error = ErrorOf([] { SurfacePtr picture(LoadCgPicture(u"bg10000")); });
  Platform::ClearInjectedFailures();
  EXPECT_EQ(std::u16string(error.Message), u"cannot make a surface of 800 x 600");
  EXPECT_TRUE(MessageBoxTranscript().empty());
}

TEST_F(PicturePresentersTest, BodyAndFaceStandAtTheFiguresXFromTheKindsTable) {
  g_SystemConfig.rightFigures = {{u'B', 100}, {u'A', 200}, {u'*', 300}};
  g_SystemConfig.leftFigures = {{u'A', 40}};
  for (const char* letter : {"A", "C"}) {
    Put(std::string(letter) + "000100.png", PngOf(Solid(8, 8, kBlue)));
    Put(std::string(letter) + "000001.png", PngOf({8, 8, 4, 8, kRed}));
  }
  struct Case {
    const char16_t* code;
    uint32_t kind;
    int32_t x;
  };
  const Case cases[] = {
      {u"A000101", kFigureRight, 200},  // the letter's row
      {u"a000101", kFigureRight, 200},  // the letter is compared in upper case
      {u"C000101", kFigureRight, 300},  // the "*" row
      {u"A000101", kFigureLeft, 40},
      {u"C000101", kFigureLeft, 0},  // no row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " x " << c.x);
    SurfacePtr target = GreyTarget(400, 8);
    ComposeFigure(target.get(), c.code, c.kind);
    EXPECT_TRUE(MessageBoxTranscript().empty());
    EXPECT_EQ(Rgb(*target, c.x + 1, 4), kBlue);  // body
    EXPECT_EQ(Rgb(*target, c.x + 5, 4), kRed);   // face over it
    EXPECT_EQ(Rgb(*target, c.x + 9, 4), kGrey);
    if (c.x > 0) {
      EXPECT_EQ(Rgb(*target, c.x - 1, 4), kGrey);
    }
  }
}

TEST_F(PicturePresentersTest, AWholeBodyPictureStandsAtTheLeftEdge) {
  g_SystemConfig.rightFigures = {{u'A', 200}};
  Put("H070000.png", PngOf({16, 8, 0, 8, kGreen}));
  SurfacePtr target = GreyTarget(400, 8);
  ComposeFigure(target.get(), u"A070000", kFigureRight);
  EXPECT_EQ(Rgb(*target, 1, 4), kGreen);
  EXPECT_EQ(Rgb(*target, 10, 4), kGrey);
  EXPECT_EQ(Rgb(*target, 201, 4), kGrey);
  EXPECT_TRUE(MessageBoxTranscript().empty());
}

// A JPEG base is a 16-bit picture; composed onto the 32-bit target it gives what its PNG twin gives.
TEST_F(PicturePresentersTest, AJpegBaseComposesLikeItsPngTwin) {
  // Bands of whole 16-pixel blocks in saturated colours, which JPEG keeps within one RGB555 step.
  // The layer covers the one edge where the colour changes, which JPEG's chroma blurs.
  const int32_t width = 64;
  const int32_t height = 16;
  const uint32_t colours[] = {kRed, kWhite, 0x000000, 0x000000};
  Bytes rgb;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t c = colours[x / 16];
      rgb.insert(rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    }
  }
  Put("jp10000.jpg", DxDrawTest::MakeJpeg(width, height, 3, rgb));
  Put("pn10000.png",
      DxDrawTest::MakePng(DxDrawTest::PngSpec(width, height, 8, PNG_COLOR_TYPE_RGB, rgb)));
  const Bytes layer = PngOf({width, height, 8, 24, kGreen});
  Put("jp10100.png", layer);
  Put("pn10100.png", layer);

  SurfacePtr base = Load(u"jp10000");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->GetBitCount(), 16);

  SurfacePtr from_jpeg = GreyTarget(width, height);
  SurfacePtr from_png = GreyTarget(width, height);
  ComposeBackground(from_jpeg.get(), u"jp10100", u"GRP");
  ComposeBackground(from_png.get(), u"pn10100", u"GRP");
  EXPECT_TRUE(MessageBoxTranscript().empty());
  EXPECT_TRUE(DxDrawTest::SamePixels(*from_jpeg, *from_png));
  EXPECT_EQ(Rgb(*from_jpeg, 2, 3), kRed);
  EXPECT_EQ(Rgb(*from_jpeg, 10, 3), kGreen);
  EXPECT_EQ(Rgb(*from_jpeg, 30, 3), kWhite);
  EXPECT_EQ(Rgb(*from_jpeg, 60, 3), 0u);
}

}  // namespace
