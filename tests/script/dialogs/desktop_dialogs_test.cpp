// The game's dialogs on the desktop back end, under the toolkit's offscreen platform: each opened
// from its template, its values set through the widgets, and read back through what it changed.
#include <QtCore/Qt>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/wide.h"
#include "platform/desktop/qt_drive.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/message_box.h"
#include "platform/fonts/font_list.h"
#include "platform/headless/dialog_transcript.h"
#include "platform/headless/virtual_clock.h"
#include "platform/qt/desktop.h"
#include "platform/qt/desktop_dialog.h"
#include "platform/system/text_codec.h"
#include "platform/window/window.h"
#include "script/app/driver_dialog.h"
#include "script/base/frame.h"
#include "script/base/options.h"
#include "script/base/program_state.h"
#include "script/base/speeds.h"
#include "script/base/story_state.h"
#include "script/dialogs/debug_window.h"
#include "script/dialogs/name_dialogs.h"
#include "script/dialogs/sound_settings_dialog.h"
#include "script/dialogs/system_settings_dialog.h"
#include "script/save/save_database.h"
#include "script/save/save_records.h"
#include "script/save/save_slots.h"
#include "script/screens/save_load_dialog.h"
#include "temp_folder.h"
#include "textscript/variables.h"
#include "support/test_main.h"

namespace {

using namespace QtDrive;

// What the dialog shown last showed: its cut texts and the font list's choice.
std::vector<CutText> g_cut;
std::u16string g_font_choice;

// Records what the shown dialog drew, then closes it as a cancel, so the call that opened the
// dialog returns -1.
void LookAndCancel(win::HWND dialog) {
  g_cut = ControlsWithCutText(dialog);
  g_font_choice = ControlWidgetText(dialog, kFontListId);
  CloseBox(dialog);
}

// A dialog's procedure that only ends it on cancel: its template's controls as they were made.
win::INT_PTR CancelOnly(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM) {
  // Ends the dialog with -1 on cancel; the return value is nonzero only for WM_INITDIALOG.
  if (message == win::WM_COMMAND && win::LOWORD(wparam) == Platform::IDCANCEL) win::EndDialog(dialog, -1);
  return message == win::WM_INITDIALOG;
}

class DesktopDialogsTest : public testing::Test {
 protected:
  // Starts the desktop back end on the offscreen platform with the virtual clock and unpaced
  // frames. It then creates a visible 816 by 639 game window and makes it the frame target, so
  // dialogs open over it.
  void SetUp() override {
    Platform::ResetWindows();
    Platform::Headless::ResetDialogs();
    Platform::Desktop::Options options;
    options.toolkit_platform = "offscreen";
    options.clock = &Platform::Headless::VirtualClockMicroseconds;
    options.pace_frames = false;
    ASSERT_TRUE(Platform::Desktop::Start(options));
    win::WNDCLASSEXW window_class;
    window_class.lpfnWndProc = &win::DefWindowProcW;
    window_class.lpszClassName = u"TOVI";
    ASSERT_NE(win::RegisterClassExW(&window_class), 0);
    window_ = win::CreateWindowExW(0, u"TOVI", u"", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 100, 100, 816, 639,
                                   nullptr, nullptr, nullptr, nullptr);
    FrameTargets targets;
    targets.window = window_;
    SetFrameTargets(targets);
    // Two faces, so the font combo has entries 0 and 1, with IPAGothic as entry 0.
    g_FontList = {u"IPAGothic", u"ＭＳ 明朝"};
  }
  // Program state and windows are reset while the back end is still running; only then is it
  // stopped.
  void TearDown() override {
    TestSupport::ResetProgramState();
    Platform::ResetWindows();
    Platform::Desktop::Stop();
    Platform::Headless::ResetDialogs();
  }

  win::HWND window_ = nullptr;
};

TEST_F(DesktopDialogsTest, SystemSettingsThroughClicksSliderKeysAComboChoiceAndEnter) {
  OnNextDialogShown([](win::HWND dialog) {
    EXPECT_EQ(DialogWidgetTitle(dialog), u"システム設定");
    EXPECT_TRUE(DialogWidgetTopMost(dialog));
    // The red slider shows the option inverted: red 64 sits at 255 - 64 = 191.
    EXPECT_EQ(SliderValue(dialog, kRedTrackbarId), 255 - 64);
    EXPECT_TRUE(ControlWidgetChecked(dialog, kWindowModeId));
    ClickControl(dialog, kFastDisplayId);
    // Up on the red slider raises red by one to 65, and Page Up on blue ends at 255, the top of
    // its range.
    PressKey(dialog, kRedTrackbarId, Qt::Key_Up);          // red one up
    PressKey(dialog, kRedTrackbarId + 2, Qt::Key_PageUp);  // blue a page up
    ChooseComboItem(dialog, kFontListId, 0);
    PressKey(dialog, kFontListId, Qt::Key_Return);
  });
  ShowSystemSettingsDialog();
  EXPECT_EQ(g_Options.nDisplaySpeed, 1);
  EXPECT_EQ(g_Options.BaseColor[0], 65);
  EXPECT_EQ(g_Options.BaseColor[2], 255);
  EXPECT_EQ(std::u16string(g_Options.szFontName), u"IPAGothic");
  // Only the speed and font bits are set; the colour changes set none.
  EXPECT_EQ(g_dwConfigChanged, kConfigDisplaySpeed | kConfigFont);
}

// The settings dialogs' radio groups from the keyboard, the keys arriving one a turn: an arrow
// checks the next button of its group, Tab enters the next group at its checked button, and Enter
// takes what they say.
TEST_F(DesktopDialogsTest, SettingsRadioGroupsFollowTheArrowKeysAndTab) {
  OnNextDialogShown([](win::HWND dialog) {
    TypeIntoDialog(dialog, {{Qt::Key_Down, 0}, {Qt::Key_Tab, 0}, {Qt::Key_Up, 0}, {Qt::Key_Return, 0}});
  });
  ShowSystemSettingsDialog();
  EXPECT_TRUE(g_Options.bFullScreen) << "Down from ウィンドウ checks 全画面";
  EXPECT_EQ(g_Options.nDisplaySpeed, 1) << "Up from 通常 goes around to 高速";
  EXPECT_EQ(g_dwConfigChanged, kConfigDisplaySpeed);
  OnNextDialogShown([](win::HWND dialog) {
    TypeIntoDialog(dialog, {{Qt::Key_Right, 0}, {Qt::Key_Tab, 0}, {Qt::Key_Tab, 0}, {Qt::Key_Left, 0},
                            {Qt::Key_Return, 0}});
  });
  // The second script ends with voice and effects off while music stays on.
  ShowSoundSettings();
  EXPECT_EQ(g_Options.bEnableVoice, 0);
  EXPECT_EQ(g_Options.bEnableBgm, 1);
  EXPECT_EQ(g_Options.bEnableSe, 0);
}

TEST_F(DesktopDialogsTest, EveryControlsTextFitsItsControl) {
  // Every dialog's template is registered so that each id below can be opened.
  RegisterDriverChoiceDialog();
  RegisterSaveLoadDialog();
  RegisterSystemSettingsDialog();
  RegisterSoundSettingsDialog();
  RegisterNameDialogs();
  RegisterDebugWindow();
  for (int32_t id : {kDriverDialogId, kSaveLoadDialogId, kSystemSettingsDialogId, kSoundSettingsDialogId,
                     kHeroNameDialogId, kFlagNumberDialogId, kDebugWindowId, kListDialogId}) {
    g_cut.clear();
    OnNextDialogShown(&LookAndCancel);
    // CancelOnly leaves each template's controls as they were made, so their own texts are what
    // gets measured; the close returns -1.
    EXPECT_EQ(win::DialogBoxParamW(nullptr, win::MAKEINTRESOURCEW(id), window_, &CancelOnly, 0), -1) << id;
    for (const CutText& cut : g_cut) {
      // Each cut text fails the test, naming the width it needs and the width it has.
      ADD_FAILURE() << "dialog " << id << ": \"" << Platform::Utf16ToUtf8(cut.text) << "\" needs " << cut.needed
                    << " pixels, has " << cut.width;
    }
  }
}

// Slots holding comments of every length: every row fits the list, which never scrolls sideways.
TEST_F(DesktopDialogsTest, SlotRowsFitTheListOnceSlotsHoldData) {
  TestSupport::TempFolder folder;
  // Slots go to a fresh temporary folder, so the rows come only from the five records written
  // here.
  g_SaveDatabase.SetFolder(folder.Wide());
  SystemRecords records;
  LoadSystemData(records);
  // Full-width, short, empty, 32-character ASCII and mixed half- and full-width comments, written
  // to slots 1 to 5.
  const std::u16string comments[] = {u"あいうえおかきくけこさしすせそた", u"短い", u"", u"abcdefghijklmnopqrstuvwxyz012345",
                                     u"ｱｲｳｴｵ半角と全角"};
  int32_t number = 1;
  for (const std::u16string& comment : comments) {
    auto record = std::make_unique<SaveData2>();  // 64 KiB: not on the stack
    InitSaveRecord(*record, comment, CurrentSaveTime(), 1);
    WriteSlotRecord(number++, *record, TextScript::VariableTable());
  }
  // Both modes list the same slots, and each must show every row uncut.
  for (const SaveLoadMode mode : {SaveLoadMode::kSave, SaveLoadMode::kLoad}) {
    g_cut.clear();
    OnNextDialogShown(&LookAndCancel);
    EXPECT_EQ(ShowSaveLoadDialog(mode), -1);
    for (const CutText& cut : g_cut) {
      ADD_FAILURE() << "\"" << Platform::Utf16ToUtf8(cut.text) << "\" needs " << cut.needed << " pixels, has "
                    << cut.width;
    }
  }
}

TEST_F(DesktopDialogsTest, TheFontListShowsTheInstalledFaceTheDefaultNameIsDrawnWith) {
  // The real list of installed fixed-pitch Japanese faces replaces the two-entry list.
  g_FontList = Platform::ListFixedPitchJapaneseFonts();
  g_cut.clear();
  OnNextDialogShown(&LookAndCancel);
  ShowSystemSettingsDialog();
  // The default name ＭＳ 明朝 is shown as the list entry of the face it is drawn with, and that entry
  // must exist.
  EXPECT_EQ(g_font_choice, Platform::ListNameOfDrawnFace(u"ＭＳ 明朝"));
  EXPECT_FALSE(g_font_choice.empty());
  for (const CutText& cut : g_cut) ADD_FAILURE() << "\"" << Platform::Utf16ToUtf8(cut.text) << "\" cut";
}

TEST_F(DesktopDialogsTest, SoundSettingsThroughADragAndARadioThenEscapeKeepsTheOptions) {
  OnNextDialogShown([](win::HWND dialog) {
    // Escape cancels the dialog: both the drag to 90 and voice off are dropped, leaving 50 and on.
    DragSlider(dialog, kBgmVolumeId, 90);
    ClickControl(dialog, kVoiceOffId);
    PressKey(dialog, kBgmVolumeId, Qt::Key_Escape);
  });
  ShowSoundSettings();
  EXPECT_EQ(g_Options.nBgmVolume, 50);
  EXPECT_EQ(g_Options.bEnableVoice, 1);
  OnNextDialogShown([](win::HWND dialog) {
    DragSlider(dialog, kBgmVolumeId, 90);
    // Right on the effects slider raises it from 50 to 51.
    PressKey(dialog, kSeVolumeId, Qt::Key_Right);
    ClickControl(dialog, kVoiceOffId);
    ClickControl(dialog, Platform::IDOK);
  });
  ShowSoundSettings();
  EXPECT_EQ(g_Options.nBgmVolume, 90);
  EXPECT_EQ(g_Options.nSeVolume, 51);
  EXPECT_EQ(g_Options.bEnableVoice, 0);
}

TEST_F(DesktopDialogsTest, NamesTypedAndCommittedByTheInputMethodAndTheFlagNumberBySpin) {
  CommonRecord& common = g_SystemRecords.common;
  const CommonRecord saved = common;
  std::copy_n(u"山田", 3, common.first_name);
  std::copy_n(u"太郎", 3, common.second_name);
  OnNextDialogShown([](win::HWND dialog) {
    EXPECT_EQ(ControlWidgetText(dialog, kFamilyNameId), u"山田");
    Compose(dialog, kGivenNameId, u"はなこ");
    // The committed text is added after 太郎 rather than replacing it, and the composing text leaves
    // nothing behind.
    Commit(dialog, kGivenNameId, u"花子");
    ClickControl(dialog, Platform::IDOK);
  });
  ShowHeroNameDialog();
  EXPECT_EQ(std::u16string(common.second_name), u"太郎花子");
  // The shared record is restored so later tests see the names they started with.
  common = saved;

  // A stored name longer than the 8 typed characters shows whole; typing adds nothing to it.
  const std::u16string long_name = u"寿限無寿限無五劫の擦り切れ";
  CopyToField(common.first_name, long_name);
  CopyToField(common.second_name, u"太郎");
  OnNextDialogShown([](win::HWND dialog) {
    EXPECT_EQ(ControlWidgetText(dialog, kFamilyNameId), u"寿限無寿限無五劫の擦り切れ");
    // The field is already over the 8 typed characters, so x is dropped.
    TypeText(dialog, kFamilyNameId, u"x");
    ClickControl(dialog, Platform::IDOK);
  });
  ShowHeroNameDialog();
  EXPECT_EQ(std::u16string(common.first_name), long_name);
  // BackSpace removes one character of it, and typing still adds nothing (typed first: its focus
  // by a click selects nothing for the BackSpace to take).
  OnNextDialogShown([](win::HWND dialog) {
    TypeText(dialog, kFamilyNameId, u"x");
    PressKey(dialog, kFamilyNameId, Qt::Key_Backspace);
    // Backspace took the last stored character; the x was never added.
    EXPECT_EQ(ControlWidgetText(dialog, kFamilyNameId), u"寿限無寿限無五劫の擦り切");
    PressKey(dialog, kFamilyNameId, Qt::Key_Backspace);
    ClickControl(dialog, Platform::IDOK);
  });
  ShowHeroNameDialog();
  EXPECT_EQ(std::u16string(common.first_name), u"寿限無寿限無五劫の擦り");
  common = saved;

  g_nFlagNumber = 3;
  OnNextDialogShown([](win::HWND dialog) {
    // One step up on the spin raises the number from 3 to 4.
    ClickSpin(dialog, kFlagSpinId, true);
    ClickControl(dialog, Platform::IDOK);
  });
  ShowFlagNumberDialog();
  EXPECT_EQ(g_nFlagNumber, 4);
  g_nFlagNumber = 0;
}

}  // namespace
