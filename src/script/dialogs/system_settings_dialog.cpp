#include "script/dialogs/system_settings_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dxdraw/surface/image.h"
#include "dxdraw/window/display.h"
#include "lib/wide.h"
#include "platform/dialog.h"
#include "script/base/frame.h"
#include "script/base/options.h"
#include "script/base/program_state.h"
#include "script/base/speeds.h"
#include "script/dialogs/dialog_support.h"
#include "script/present/scene.h"

namespace {

using Platform::ControlKind;

constexpr uint32_t kSwitchScreenCommand = 40001;
constexpr int32_t kColourTrackbarCount = 4;
constexpr int32_t kColourPage = 16;
constexpr const char16_t* kSessionProperty = u"SystemSettingsDialog";

Platform::DialogTemplate SystemSettingsTemplate() {
  Platform::DialogTemplate dialog;
  dialog.id = kSystemSettingsDialogId;
  dialog.title = u"システム設定";
  dialog.width = 420;
  dialog.height = 300;
  const uint32_t tab = win::WS_TABSTOP;
  const uint32_t vertical = Platform::TBS_VERT | tab;
  dialog.controls = {
      {-1, ControlKind::GroupBox, u"画面モード", {8, 8, 140, 76}, 0},
      {kWindowModeId, ControlKind::RadioButton, u"ウィンドウ", {18, 28, 130, 48}, win::WS_GROUP | tab},
      {kFullScreenModeId, ControlKind::RadioButton, u"全画面", {18, 50, 130, 70}, 0},
      {-1, ControlKind::GroupBox, u"画像表示", {8, 84, 140, 152}, 0},
      {kNormalDisplayId, ControlKind::RadioButton, u"通常", {18, 104, 130, 124}, win::WS_GROUP | tab},
      {kFastDisplayId, ControlKind::RadioButton, u"高速", {18, 126, 130, 146}, 0},
      {-1, ControlKind::GroupBox, u"ウィンドウカラー", {150, 8, 412, 200}, win::WS_GROUP},
      {-1, ControlKind::Static, u"R", {162, 28, 182, 44}, 0},
      {-1, ControlKind::Static, u"G", {192, 28, 212, 44}, 0},
      {-1, ControlKind::Static, u"B", {222, 28, 242, 44}, 0},
      {-1, ControlKind::Static, u"透過", {250, 28, 282, 44}, 0},
      {kRedTrackbarId, ControlKind::Trackbar, u"", {160, 46, 184, 190}, vertical},
      {kRedTrackbarId + 1, ControlKind::Trackbar, u"", {190, 46, 214, 190}, vertical},
      {kRedTrackbarId + 2, ControlKind::Trackbar, u"", {220, 46, 244, 190}, vertical},
      {kRedTrackbarId + 3, ControlKind::Trackbar, u"", {252, 46, 276, 190}, vertical},
      {kColourSwatchId, ControlKind::Picture, u"", {292, 46, 402, 126}, 0},
      {kDefaultColourId, ControlKind::PushButton, u"Default", {292, 160, 402, 186}, tab},
      {-1, ControlKind::Static, u"フォント指定", {8, 212, 120, 230}, 0},
      {kFontListId, ControlKind::DropDownList, u"", {120, 208, 412, 232}, tab},
      {kStopAtUnreadId, ControlKind::CheckBox, u"未読でスキップ等を止める", {8, 160, 146, 180}, win::WS_GROUP | tab},
      {kStopAtChoiceId, ControlKind::CheckBox, u"選択時にスキップ等を解除", {8, 182, 146, 202}, tab},
      {Platform::IDOK, ControlKind::PushButton, u"OK", {322, 262, 412, 290}, Platform::BS_DEFPUSHBUTTON | tab},
  };
  return dialog;
}

// One opening: the copy of the options it edits and the swatch's bitmap.
class SystemSettingsSession {
 public:
  explicit SystemSettingsSession(GameOptions& copy) : copy_(copy) {}
  SystemSettingsSession(const SystemSettingsSession&) = delete;
  SystemSettingsSession& operator=(const SystemSettingsSession&) = delete;
  ~SystemSettingsSession() { FreeSwatch(); }

  win::INT_PTR Init(win::HWND dialog);
  win::INT_PTR Command(uint16_t id);
  void Scroll(win::HWND control, uint16_t code, int32_t position);

 private:
  void MoveTrackbars();
  void FillSwatch();
  void FreeSwatch();

  GameOptions& copy_;
  win::HWND dialog_ = nullptr;
  DxDraw::DxImage swatch_{24};
  Platform::BitmapDC* swatch_dc_ = nullptr;
};

win::INT_PTR SystemSettingsSession::Init(win::HWND dialog) {
  dialog_ = dialog;
  Platform::CentreDialogOnOwner(dialog);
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
  if (swatch_.Create(client.right - client.left, -(client.bottom - client.top))) swatch_dc_ = swatch_.GetDC();
  FillSwatch();
  // Only names that fit the options' field: a cut name would match no face.
  for (const std::u16string& face : g_FontList) {
    if (face.size() < kFontNameUnits) {
      win::SendDlgItemMessageW(dialog, kFontListId, win::CB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(face.c_str()));
    }
  }
  win::LRESULT chosen = win::SendDlgItemMessageW(dialog, kFontListId, win::CB_FINDSTRINGEXACT, static_cast<win::WPARAM>(-1),
                                                 reinterpret_cast<win::LPARAM>(copy_.szFontName));
  if (chosen == win::CB_ERR) {
    chosen = win::SendDlgItemMessageW(dialog, kFontListId, win::CB_FINDSTRINGEXACT, static_cast<win::WPARAM>(-1),
                                      reinterpret_cast<win::LPARAM>(kDefaultFontName));
  }
  win::SendDlgItemMessageW(dialog, kFontListId, win::CB_SETCURSEL, static_cast<win::WPARAM>(chosen), 0);
  return 1;
}

// The top of each bar is 255.
void SystemSettingsSession::MoveTrackbars() {
  for (int32_t i = 0; i < kColourTrackbarCount; ++i) {
    win::SendDlgItemMessageW(dialog_, kRedTrackbarId + i, win::TBM_SETPOS, 1, 255 - copy_.BaseColor[i]);
  }
}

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

void SystemSettingsSession::FreeSwatch() {
  if (!swatch_dc_) return;
  if (win::IsWindow(dialog_)) win::SendDlgItemMessageW(dialog_, kColourSwatchId, win::STM_SETIMAGE, win::IMAGE_BITMAP, 0);
  swatch_.ReleaseDC();
  swatch_dc_ = nullptr;
}

void SystemSettingsSession::Scroll(win::HWND control, uint16_t code, int32_t position) {
  const int32_t index = win::GetDlgCtrlID(control) - kRedTrackbarId;
  if (index < 0 || index >= kColourTrackbarCount) return;
  uint8_t& byte = copy_.BaseColor[index];
  byte = static_cast<uint8_t>(ValueAfterScroll(byte, code, 255 - position, 0, 255, 255, kColourPage));
  FillSwatch();
}

win::INT_PTR SystemSettingsSession::Command(uint16_t id) {
  switch (id) {
    case kDefaultColourId:
      std::copy(std::begin(kDefaultWindowColour), std::end(kDefaultWindowColour), copy_.BaseColor);
      MoveTrackbars();
      FillSwatch();
      return 1;
    case Platform::IDOK: {
      copy_.bFullScreen = win::IsDlgButtonChecked(dialog_, kFullScreenModeId) == win::BST_CHECKED;
      copy_.nDisplaySpeed = win::IsDlgButtonChecked(dialog_, kFastDisplayId) == win::BST_CHECKED ? 1 : 0;
      copy_.nTextSkip1 = win::IsDlgButtonChecked(dialog_, kStopAtUnreadId) == win::BST_CHECKED ? 1 : 0;
      copy_.nTextSkip2 = win::IsDlgButtonChecked(dialog_, kStopAtChoiceId) == win::BST_CHECKED ? 1 : 0;
      const std::u16string face = DialogItemText(dialog_, kFontListId, static_cast<int32_t>(kFontNameUnits) - 1);
      CopyToField(copy_.szFontName, face.empty() ? std::u16string_view(kDefaultFontName) : std::u16string_view(face));
      FreeSwatch();
      win::EndDialog(dialog_, 1);
      return 1;
    }
    case Platform::IDCANCEL:
      FreeSwatch();
      win::EndDialog(dialog_, -1);
      return 1;
    default:
      return 0;
  }
}

win::INT_PTR SystemSettingsDialogProc(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM lparam) {
  if (message == win::WM_INITDIALOG) {
    auto* session = reinterpret_cast<SystemSettingsSession*>(lparam);
    win::SetPropW(dialog, kSessionProperty, session);
    return session->Init(dialog);
  }
  auto* session = static_cast<SystemSettingsSession*>(win::GetPropW(dialog, kSessionProperty));
  if (!session) return 0;
  switch (message) {
    case win::WM_VSCROLL:
    case win::WM_HSCROLL:
      session->Scroll(reinterpret_cast<win::HWND>(lparam), win::LOWORD(wparam), win::HIWORD(wparam));
      return 1;
    case win::WM_COMMAND: return session->Command(win::LOWORD(wparam));
    default: return 0;
  }
}

bool SameFontName(const char16_t* a, const char16_t* b) { return std::u16string_view(a) == std::u16string_view(b); }

}  // namespace

void RegisterSystemSettingsDialog() { Platform::RegisterDialogTemplate(SystemSettingsTemplate()); }

void ShowSystemSettingsDialog() {
  if (!Platform::FindDialogTemplate(kSystemSettingsDialogId)) RegisterSystemSettingsDialog();
  const FrameTargets& targets = GetFrameTargets();
  if (targets.display) g_Options.bFullScreen = !targets.display->IsWindowed();
  GameOptions copy = g_Options;
  {
    SystemSettingsSession session(copy);
    if (RunGameDialog(kSystemSettingsDialogId, &SystemSettingsDialogProc, reinterpret_cast<win::LPARAM>(&session)) != 1) {
      return;
    }
  }
  if (copy.bFullScreen != g_Options.bFullScreen && targets.window) {
    win::SendMessageW(targets.window, win::WM_COMMAND, kSwitchScreenCommand, 0);
  }
  if (copy.nDisplaySpeed != g_Options.nDisplaySpeed) g_dwConfigChanged |= kConfigDisplaySpeed;
  if (copy.nTextSkip1 != g_Options.nTextSkip1) g_dwConfigChanged |= kConfigTextSkip1;
  if (copy.nTextSkip2 != g_Options.nTextSkip2) g_dwConfigChanged |= kConfigTextSkip2;
  if (!std::equal(std::begin(copy.BaseColor), std::end(copy.BaseColor), std::begin(g_Options.BaseColor))) {
    ApplyMessageWindowColor(copy);
  }
  if (!SameFontName(copy.szFontName, g_Options.szFontName)) g_dwConfigChanged |= kConfigFont;
  g_Options = copy;
}
