/*
 * Runs the system settings dialog on a copy of GameOptions held by a SystemSettingsSession. Init
 * fills the controls from the copy and builds the colour swatch and the font list. Trackbar
 * scrolls write colour bytes into the copy and repaint the swatch. Command handles Default, OK and
 * cancel; it reads the other controls into the copy only on OK and frees the swatch before
 * EndDialog. After OK, ShowSystemSettingsDialog compares the copy with g_Options to toggle the
 * screen mode, set config-changed bits or repaint the message window, then stores the copy.
 */
#include "script/dialogs/system_settings_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dxdraw/surface/image.h"
#include "dxdraw/window/display.h"
#include "lib/wide.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_session.h"
#include "platform/fonts/font_list.h"
#include "script/base/command_ids.h"
#include "script/base/frame.h"
#include "script/base/options.h"
#include "script/base/program_state.h"
#include "script/base/speeds.h"
#include "script/dialogs/dialog_support.h"
#include "script/present/scene.h"

namespace {

using Platform::ControlKind;

// Red, green, blue and transparency: consecutive ids from kRedTrackbarId, matching BaseColor
// indices 0 to 3.
constexpr int32_t kColourTrackbarCount = 4;
// Page step for the 0 to 255 colour bars; sixteen pages span the range.
constexpr int32_t kColourPage = 16;

Platform::DialogTemplate SystemSettingsTemplate() {
  Platform::DialogTemplate dialog;
  dialog.id = kSystemSettingsDialogId;
  dialog.title = u"システム設定";
  dialog.width = 476;
  dialog.height = 300;
  const uint32_t tab = win::WS_TABSTOP;
  const uint32_t vertical = Platform::TBS_VERT | tab;
  // The left column is as wide as the check boxes' captions need.
  dialog.controls = {
      {-1, ControlKind::GroupBox, u"画面モード", {8, 8, 196, 76}, 0},
      {kWindowModeId, ControlKind::RadioButton, u"ウィンドウ", {18, 28, 186, 48}, win::WS_GROUP | tab},
      {kFullScreenModeId, ControlKind::RadioButton, u"全画面", {18, 50, 186, 70}, 0},
      {-1, ControlKind::GroupBox, u"画像表示", {8, 84, 196, 152}, 0},
      {kNormalDisplayId, ControlKind::RadioButton, u"通常", {18, 104, 186, 124}, win::WS_GROUP | tab},
      {kFastDisplayId, ControlKind::RadioButton, u"高速", {18, 126, 186, 146}, 0},
      {-1, ControlKind::GroupBox, u"ウィンドウカラー", {206, 8, 468, 200}, win::WS_GROUP},
      {-1, ControlKind::Static, u"R", {218, 28, 238, 44}, 0},
      {-1, ControlKind::Static, u"G", {248, 28, 268, 44}, 0},
      {-1, ControlKind::Static, u"B", {278, 28, 298, 44}, 0},
      {-1, ControlKind::Static, u"透過", {306, 28, 338, 44}, 0},
      {kRedTrackbarId, ControlKind::Trackbar, u"", {216, 46, 240, 190}, vertical},
      {kRedTrackbarId + 1, ControlKind::Trackbar, u"", {246, 46, 270, 190}, vertical},
      {kRedTrackbarId + 2, ControlKind::Trackbar, u"", {276, 46, 300, 190}, vertical},
      {kRedTrackbarId + 3, ControlKind::Trackbar, u"", {308, 46, 332, 190}, vertical},
      {kColourSwatchId, ControlKind::Picture, u"", {348, 46, 458, 126}, 0},
      {kDefaultColourId, ControlKind::PushButton, u"Default", {348, 160, 458, 186}, tab},
      {-1, ControlKind::Static, u"フォント指定", {8, 212, 120, 230}, 0},
      {kFontListId, ControlKind::DropDownList, u"", {120, 208, 468, 232}, tab},
      {kStopAtUnreadId, ControlKind::CheckBox, u"未読でスキップ等を止める", {8, 160, 202, 180}, win::WS_GROUP | tab},
      {kStopAtChoiceId, ControlKind::CheckBox, u"選択時にスキップ等を解除", {8, 182, 202, 202}, tab},
      {Platform::IDOK, ControlKind::PushButton, u"OK", {378, 262, 468, 290}, Platform::BS_DEFPUSHBUTTON | tab},
  };
  return dialog;
}

// One opening: the copy of the options it edits and the swatch's bitmap.
class SystemSettingsSession {
 public:
  // Keeps a reference to the caller's copy, which must outlive the session; every edit lands
  // directly in it.
  explicit SystemSettingsSession(GameOptions& copy) : copy_(copy) {}
  // Not copyable: two sessions would each release the same swatch DC.
  SystemSettingsSession(const SystemSettingsSession&) = delete;
  SystemSettingsSession& operator=(const SystemSettingsSession&) = delete;
  // Releases the swatch if OK or cancel has not already done so; FreeSwatch does nothing once
  // swatch_dc_ is null.
  ~SystemSettingsSession() { FreeSwatch(); }

  win::INT_PTR Init(win::HWND dialog);
  win::INT_PTR Command(uint16_t id);
  void Scroll(win::HWND control, uint16_t code, int32_t position);

 private:
  win::LRESULT FindFontEntry(const char16_t* face) const;
  void MoveTrackbars();
  void FillSwatch();
  void FreeSwatch();

  GameOptions& copy_;
  win::HWND dialog_ = nullptr;
  // The swatch image; FillSwatch writes three bytes per pixel into it.
  DxDraw::DxImage swatch_{24};
  // Non-null only while the swatch bitmap exists; FillSwatch and FreeSwatch both check it first.
  Platform::BitmapDC* swatch_dc_ = nullptr;
  win::LRESULT opening_font_entry_ = win::CB_ERR;  // the font entry selected at opening
};

win::INT_PTR SystemSettingsSession::Init(win::HWND dialog) {
  // Must be set first, because MoveTrackbars, FillSwatch and FindFontEntry all use dialog_.
  dialog_ = dialog;
  Platform::CentreDialogOnOwner(dialog);
  // A nonzero option byte selects the second button of each pair.
  win::CheckRadioButton(dialog, kWindowModeId, kFullScreenModeId, copy_.bFullScreen ? kFullScreenModeId : kWindowModeId);
  win::CheckRadioButton(dialog, kNormalDisplayId, kFastDisplayId, copy_.nDisplaySpeed ? kFastDisplayId : kNormalDisplayId);
  win::CheckDlgButton(dialog, kStopAtUnreadId, copy_.nTextSkip1 ? win::BST_CHECKED : win::BST_UNCHECKED);
  win::CheckDlgButton(dialog, kStopAtChoiceId, copy_.nTextSkip2 ? win::BST_CHECKED : win::BST_UNCHECKED);
  for (int32_t i = 0; i < kColourTrackbarCount; ++i) {
    win::SendDlgItemMessageW(dialog, kRedTrackbarId + i, win::TBM_SETRANGE, 1, win::MAKELPARAM(0, 255));
    win::SendDlgItemMessageW(dialog, kRedTrackbarId + i, win::TBM_SETPAGESIZE, 0, kColourPage);
  }
  MoveTrackbars();
  win::RECT client{};
  win::GetClientRect(win::GetDlgItem(dialog, kColourSwatchId), &client);
  // When Create fails, swatch_dc_ stays null and FillSwatch does nothing, leaving the picture
  // empty.
  if (swatch_.Create(client.right - client.left, -(client.bottom - client.top))) swatch_dc_ = swatch_.GetDC();
  FillSwatch();
  // Only names that fit the options' field: a cut name would match no face.
  for (const std::u16string& face : g_FontList) {
    // Names must be shorter than kFontNameUnits, matching the kFontNameUnits - 1 units read back
    // on OK.
    if (face.size() < kFontNameUnits) {
      win::SendDlgItemMessageW(dialog, kFontListId, win::CB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(face.c_str()));
    }
  }
  // The option's own entry, else the entry of the face it is drawn with (a face that is not
  // installed is drawn with another one).
  win::LRESULT chosen = FindFontEntry(copy_.szFontName);
  if (chosen == win::CB_ERR) {
    const std::u16string drawn = Platform::ListNameOfDrawnFace(copy_.szFontName);
    if (!drawn.empty()) chosen = FindFontEntry(drawn.c_str());
  }
  // CB_ERR as the index clears the selection, so a face found in neither way shows an empty box.
  win::SendDlgItemMessageW(dialog, kFontListId, win::CB_SETCURSEL, static_cast<win::WPARAM>(chosen), 0);
  // Remembered so that OK can tell whether the player picked another entry.
  opening_font_entry_ = chosen;
  return 1;
}

// Searches the whole list from its start for an entry equal to the face, ignoring case; the result
// is CB_ERR when none matches.
win::LRESULT SystemSettingsSession::FindFontEntry(const char16_t* face) const {
  return win::SendDlgItemMessageW(dialog_, kFontListId, win::CB_FINDSTRINGEXACT, static_cast<win::WPARAM>(-1),
                                  reinterpret_cast<win::LPARAM>(face));
}

// The top of each bar is 255.
void SystemSettingsSession::MoveTrackbars() {
  // A vertical bar's position grows downward, so the byte is inverted: a byte of 255 puts the
  // thumb at position 0, and a byte of 240 puts it at 15.
  for (int32_t i = 0; i < kColourTrackbarCount; ++i) {
    win::SendDlgItemMessageW(dialog_, kRedTrackbarId + i, win::TBM_SETPOS, 1, 255 - copy_.BaseColor[i]);
  }
}

// Paints every pixel with the copy's red, green and blue (transparency is not shown), then sets
// the image on the picture control again so the new colour appears.
void SystemSettingsSession::FillSwatch() {
  if (!swatch_dc_) return;
  const uint8_t pixel[3] = {copy_.BaseColor[2], copy_.BaseColor[1], copy_.BaseColor[0]};  // blue, green, red
  for (int32_t y = 0; y < swatch_.GetRows(); ++y) {
    uint8_t* row = swatch_.GetPixelAddress(0, y);
    for (int32_t x = 0; x < swatch_.GetWidth(); ++x) std::memcpy(row + x * 3, pixel, 3);
  }
  win::SendDlgItemMessageW(dialog_, kColourSwatchId, win::STM_SETIMAGE, win::IMAGE_BITMAP,
                           reinterpret_cast<win::LPARAM>(swatch_dc_));
}

// Clears the picture control's image while the dialog still exists, then releases the DC. IsWindow
// covers the call from the destructor, after the dialog is gone.
void SystemSettingsSession::FreeSwatch() {
  if (!swatch_dc_) return;
  if (win::IsWindow(dialog_)) win::SendDlgItemMessageW(dialog_, kColourSwatchId, win::STM_SETIMAGE, win::IMAGE_BITMAP, 0);
  swatch_.ReleaseDC();
  swatch_dc_ = nullptr;
}

void SystemSettingsSession::Scroll(win::HWND control, uint16_t code, int32_t position) {
  // Any control outside the four colour bars gives an index out of range and is ignored.
  const int32_t index = win::GetDlgCtrlID(control) - kRedTrackbarId;
  if (index < 0 || index >= kColourTrackbarCount) return;
  uint8_t& byte = copy_.BaseColor[index];
  // The same inversion as MoveTrackbars: a thumb at position 55 is passed on as the byte value
  // 200.
  byte = static_cast<uint8_t>(ValueAfterScroll(byte, code, 255 - position, 0, 255, 255, kColourPage));
  FillSwatch();
}

win::INT_PTR SystemSettingsSession::Command(uint16_t id) {
  switch (id) {
    case kDefaultColourId:
      // Default copies all four bytes, transparency included, then moves the bars and repaints the
      // swatch to match.
      std::copy(std::begin(kDefaultWindowColour), std::end(kDefaultWindowColour), copy_.BaseColor);
      MoveTrackbars();
      FillSwatch();
      return 1;
    case Platform::IDOK: {
      // The radio buttons and check boxes reach the copy only here; cancel never reads them.
      copy_.bFullScreen = win::IsDlgButtonChecked(dialog_, kFullScreenModeId) == win::BST_CHECKED;
      copy_.nDisplaySpeed = win::IsDlgButtonChecked(dialog_, kFastDisplayId) == win::BST_CHECKED ? 1 : 0;
      copy_.nTextSkip1 = win::IsDlgButtonChecked(dialog_, kStopAtUnreadId) == win::BST_CHECKED ? 1 : 0;
      copy_.nTextSkip2 = win::IsDlgButtonChecked(dialog_, kStopAtChoiceId) == win::BST_CHECKED ? 1 : 0;
      // The entry shown at opening may stand for the option's face under another name: the option
      // keeps its name until the player picks another entry.
      if (win::SendDlgItemMessageW(dialog_, kFontListId, win::CB_GETCURSEL, 0, 0) != opening_font_entry_) {
        // Reads at most kFontNameUnits - 1 units of the selected entry's text into the option's
        // field.
        CopyToField(copy_.szFontName, DialogItemText(dialog_, kFontListId, static_cast<int32_t>(kFontNameUnits) - 1));
      }
      // Freed while the dialog is still a window, so the picture control's image is cleared before
      // EndDialog.
      FreeSwatch();
      win::EndDialog(dialog_, 1);
      return 1;
    }
    // Colour edits stay in the copy, but ShowSystemSettingsDialog returns without using it.
    case Platform::IDCANCEL:
      FreeSwatch();
      win::EndDialog(dialog_, -1);
      return 1;
    default:
      return 0;
  }
}

win::INT_PTR SystemSettingsDialogProc(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM lparam) {
  // When DialogSession yields no session, the message is left unhandled (0).
  auto* session = Platform::DialogSession<SystemSettingsSession>(dialog, message, lparam);
  if (!session) return 0;
  switch (message) {
    case win::WM_INITDIALOG: return session->Init(dialog);
    case win::WM_VSCROLL:
    case win::WM_HSCROLL:
      // Both scroll messages go to Scroll, which ignores controls that are not colour bars.
      session->Scroll(reinterpret_cast<win::HWND>(lparam), win::LOWORD(wparam), win::HIWORD(wparam));
      return 1;
    case win::WM_COMMAND: return session->Command(win::LOWORD(wparam));
    default: return 0;
  }
}

// Compares exact code units up to each null, unlike the list's case-blind search, so a change of
// case alone counts as a new font.
bool SameFontName(const char16_t* a, const char16_t* b) { return std::u16string_view(a) == std::u16string_view(b); }

}  // namespace

void RegisterSystemSettingsDialog() { Platform::RegisterDialogTemplate(SystemSettingsTemplate()); }

void ShowSystemSettingsDialog() {
  // Registers the template here when start-up has not done so.
  if (!Platform::FindDialogTemplate(kSystemSettingsDialogId)) RegisterSystemSettingsDialog();
  const FrameTargets& targets = GetFrameTargets();
  // The display's real mode replaces the stored flag, so the radio buttons show the current mode
  // and the comparison after OK is made against it.
  if (targets.display) g_Options.bFullScreen = !targets.display->IsWindowed();
  GameOptions copy = g_Options;
  {
    // The inner scope destroys the session, freeing the swatch, before any change is applied.
    SystemSettingsSession session(copy);
    if (RunGameDialog(kSystemSettingsDialogId, &SystemSettingsDialogProc, reinterpret_cast<win::LPARAM>(&session)) != 1) {
      return;
    }
  }
  // A toggle needs a game window to receive kCmdToggleFullScreen; without one, the mode changes
  // only in the stored option.
  if (copy.bFullScreen != g_Options.bFullScreen && targets.window) {
    win::SendMessageW(targets.window, win::WM_COMMAND, kCmdToggleFullScreen, 0);
  }
  if (copy.nDisplaySpeed != g_Options.nDisplaySpeed) g_dwConfigChanged |= kConfigDisplaySpeed;
  if (copy.nTextSkip1 != g_Options.nTextSkip1) g_dwConfigChanged |= kConfigTextSkip1;
  if (copy.nTextSkip2 != g_Options.nTextSkip2) g_dwConfigChanged |= kConfigTextSkip2;
  // All four bytes count, transparency included, so a change of transparency alone repaints the
  // message window.
  if (!std::equal(std::begin(copy.BaseColor), std::end(copy.BaseColor), std::begin(g_Options.BaseColor))) {
    ApplyMessageWindowColor(copy);
  }
  if (!SameFontName(copy.szFontName, g_Options.szFontName)) g_dwConfigChanged |= kConfigFont;
  // Assigned last, because every comparison above needs the old values.
  g_Options = copy;
}
