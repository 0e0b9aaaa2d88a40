/*
 * Builds the test world for the system screens on top of the game fixture. Pictures are written as
 * PNGs whose every pixel colour comes from Look, so Shows can check a framebuffer rectangle
 * against the source rectangle it should copy. SetUp swaps the shell hooks for recorders that log
 * to HookCalls and may run on_hook once. It also resets the static hook state and registers a
 * per-frame callback that runs actions queued by AtFrame and raises the quit request at the
 * watchdog frame. TearDown empties that queue and on_hook before the base teardown runs.
 */
#include "script/screens/screen_fixture.h"

#include <png.h>

#include <map>
#include <memory>
#include <tuple>

#include "dxdraw/picture/picture_fixtures.h"
#include "script/base/frame.h"
#include "script/base/game_config.h"
#include "script/base/shell_hooks.h"

namespace ScreenTest {
namespace {

// At this frame the per-frame callback records a failure and sets g_bQuit, so a screen that never
// ends still returns.
constexpr int kWatchdogFrames = 5000;

struct ScheduledAction {
  int frame;
  std::function<void()> action;
};
// Shared by AtFrame and the per-frame callback; cleared in SetUp and TearDown so no action
// outlives its test.
std::vector<ScheduledAction> g_scheduled;

// Pictures are the same in every test: made once.
const DxDrawTest::Bytes& PngOf(int32_t width, int32_t height, int seed) {
  // An empty entry means not made yet; references into a std::map stay valid after later inserts,
  // so the returned reference is stable.
  static std::map<std::tuple<int32_t, int32_t, int>, DxDrawTest::Bytes> made;
  DxDrawTest::Bytes& png = made[{width, height, seed}];
  if (png.empty()) {
    DxDrawTest::Bytes rows;
    // Three bytes per pixel with no row padding, matching 8-bit RGB.
    rows.reserve(static_cast<size_t>(width) * height * 3);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t rgb = Look(seed, x, y);
        rows.insert(rows.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
      }
    }
    png = DxDrawTest::MakePng(DxDrawTest::PngSpec(width, height, 8, PNG_COLOR_TYPE_RGB, rows));
  }
  return png;
}

void RunHook(const char* name) {
  ScreenFixture::HookCalls().push_back(name);
  if (ScreenFixture::on_hook) {
    // Moved out and cleared before running, so each action runs at most once and may set a new
    // on_hook for a later hook call.
    const std::function<void()> action = std::move(ScreenFixture::on_hook);
    ScreenFixture::on_hook = nullptr;
    action();
  }
}

ShellHooks RecordingHooks() {
  ShellHooks hooks;
  hooks.ShowBrandLogo = [] { RunHook("ShowBrandLogo"); };
  hooks.ShowManual = [] { RunHook("ShowManual"); };
  hooks.ShowSystemSettings = [] { RunHook("ShowSystemSettings"); };
  hooks.ShowSoundSettings = [] { RunHook("ShowSoundSettings"); };
  hooks.ShowHeroName = [] { RunHook("ShowHeroName"); };
  hooks.ShowLoadDialog = [] {
    RunHook("ShowLoadDialog");
    return ScreenFixture::load_dialog_result;
  };
  // Only item 40003 is modelled: other ids read as empty and writes to them are dropped.
  hooks.GetMenuItemText = [](uint32_t id) { return id == 40003 ? ScreenFixture::menu_text_40003 : std::u16string(); };
  hooks.SetMenuItemText = [](uint32_t id, const std::u16string& text) {
    if (id != 40003) return;
    ScreenFixture::menu_text_40003 = text;
    // Every accepted write is also appended, duplicates included, so tests can check the order of
    // texts.
    ScreenFixture::menu_texts_set.push_back(text);
  };
  return hooks;
}

}  // namespace

int32_t ScreenFixture::load_dialog_result = -1;
std::u16string ScreenFixture::menu_text_40003;
std::vector<std::u16string> ScreenFixture::menu_texts_set;
std::function<void()> ScreenFixture::on_hook;

uint32_t Look(int seed, int32_t x, int32_t y) {
  // Blue and green the low bytes of x and y, red the seed and their high bits: pictures up to
  // 1024 x 1280 and seeds up to 11 never repeat a colour.
  const uint32_t high = static_cast<uint32_t>(seed * 20 + (x >> 8) + (y >> 8) * 4);
  // Example: Look(1, 300, 10) has high = 20 + 1 + 0 = 21, giving 0x15 << 16 | 0x0A << 8 | 0x2C =
  // 0x150A2C.
  return (high & 0xFF) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 | static_cast<uint32_t>(x & 0xFF);
}

std::vector<std::string>& ScreenFixture::HookCalls() {
  // A function-local static, so hook lambdas reach it without an instance; SetUp clears it for
  // each test.
  static std::vector<std::string> calls;
  return calls;
}

void ScreenFixture::SetUp() {
  GameFixture::SetUp();
  // Leaves the globals untouched when the base setup already failed fatally.
  if (HasFatalFailure()) return;
  HookCalls().clear();
  load_dialog_result = -1;
  menu_text_40003 = u"タイトルに戻る(&X)";
  menu_texts_set.clear();
  on_hook = nullptr;
  g_ShellHooks = RecordingHooks();
  g_SystemConfig.ptTitleMenu = kMenuOrigin;
  g_SystemConfig.strTitleBgm = u"town";
  g_SystemConfig.strAlbumBgm = u"album";
  WriteSound("bgm/album.ogg", Tone(200));
  g_scheduled.clear();
  // The cursor starts over empty space so no button is lit before a test moves it.
  MoveCursor(1, kIdleCursor);
  EachFrame([] {
    // The number of the frame this callback runs in, counted from 1, as AtFrame takes it.
    const int frame = FramesRun() + 1;
    // Size is re-read each pass, so an action queued for this same frame by another action still
    // runs now.
    for (size_t i = 0; i < g_scheduled.size(); ++i) {
      if (g_scheduled[i].frame == frame) {
        // The copy keeps the callable alive if a push_back inside it reallocates the vector.
        const std::function<void()> action = g_scheduled[i].action;  // an action may schedule more
        action();
      }
    }
    if (frame == kWatchdogFrames) {
      ADD_FAILURE() << "the screen did not end: the test is ended by the quit request";
      g_bQuit = 1;
    }
  });
}

void ScreenFixture::TearDown() {
  // Cleared before the base teardown so no queued lambda capturing this test is left behind.
  g_scheduled.clear();
  on_hook = nullptr;
  GameFixture::TearDown();
}

void ScreenFixture::WritePicture(const std::string& name, int32_t width, int32_t height, int seed) {
  scripts.WriteFile(name + ".png", PngOf(width, height, seed));
}

void ScreenFixture::WriteConfig(const std::string& sections) {
  const std::string text = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<config>\n" + sections + "</config>\n";
  scripts.WriteFile("config.xml", std::vector<uint8_t>(text.begin(), text.end()));
}

bool ScreenFixture::Shows(const win::RECT& rect, int seed, win::POINT source, int tolerance) const {
  for (int32_t y = rect.top; y < rect.bottom; ++y) {
    for (int32_t x = rect.left; x < rect.right; ++x) {
      const uint32_t expected = Look(seed, source.x + x - rect.left, source.y + y - rect.top);
      const uint32_t shown = presenter.Pixel(x, y);
      // Shifts 0, 8 and 16 compare blue, green and red; the top byte is skipped. With tolerance 1,
      // shown 0x150A2D still matches expected 0x150A2C.
      for (int shift = 0; shift < 24; shift += 8) {
        const int difference = static_cast<int>((shown >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF);
        if (difference > tolerance || difference < -tolerance) return false;
      }
    }
  }
  return true;
}

void ScreenFixture::AtFrame(int frame, std::function<void()> action) {
  g_scheduled.push_back({frame, std::move(action)});
}

void ScreenFixture::ClickAt(int frame, win::POINT point, int32_t button) {
  // Subtracts the frames already run so ClickAt takes an absolute frame number; before any frame
  // has run, n equals frame.
  const int n = frame - FramesRun();
  MoveCursor(n, point);
  Click(n, button, n + 1);
}

}  // namespace ScreenTest
