/*
 * Runs the modal save/load dialog: a list of slots, a comment edit, a thumbnail preview and
 * delete, OK and cancel buttons. ShowSaveLoadDialog builds the list font and a SaveLoadDialog,
 * then passes a pointer to it through DialogBoxParamW. SaveLoadDialogProc finds that object again
 * for each message and forwards only WM_INITDIALOG and WM_COMMAND. Each selection change re-reads
 * the chosen slot into selected_, and that state decides which buttons are enabled and which
 * actions go ahead. Every step on the save file goes through RunStep, which shows a failure in a
 * message box but lets a quit request pass on.
 */
#include "script/screens/save_load_dialog.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dxdraw/picture/picture_dib.h"
#include "dxdraw/surface/image.h"
#include "dxdraw/window/window_frame.h"
#include "lib/error.h"
#include "lib/utf16.h"
#include "lib/wide_format.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_session.h"
#include "platform/dialog/message_box.h"
#include "platform/fonts/font.h"
#include "script/base/frame.h"
#include "script/base/shell_hooks.h"
#include "script/base/story_state.h"
#include "script/base/utilities.h"
#include "script/save/save_database.h"
#include "script/save/save_slots.h"
#include "script/story/slot_scene.h"

namespace {

using Platform::ControlKind;

constexpr uint8_t kDefaultCharset = 1;
constexpr uint8_t kFixedPitch = 1;
// Each of the three colour bytes gets this value, which fills the preview with a mid grey.
constexpr uint8_t kPreviewGrey = 0x80;

Platform::DialogTemplate SaveLoadDialogTemplate() {
  Platform::DialogTemplate dialog;
  dialog.id = kSaveLoadDialogId;
  // Init replaces the title according to the mode.
  dialog.title = u"セーブ";
  dialog.width = 664;
  dialog.height = 320;
  // Labels have the id -1 because no code addresses them.
  dialog.controls = {
      {-1, ControlKind::Static, u"スロット", {12, 8, 72, 26}, 0},
      {-1, ControlKind::Static, u"更新日時", {84, 8, 200, 26}, 0},
      {-1, ControlKind::Static, u"コメント", {210, 8, 330, 26}, 0},
      {kSlotListId, ControlKind::ListBox, u"", {12, 28, 500, 268}, win::WS_TABSTOP},
      {-1, ControlKind::Static, u"コメント入力", {12, 284, 110, 302}, 0},
      // Its limit counts code page 932 bytes, as the slot keeps the comment.
      {kSlotCommentId, ControlKind::Edit, u"", {112, 280, 400, 304}, Platform::ES_CP932LIMIT | win::WS_TABSTOP},
      {kUpdateCommentId, ControlKind::PushButton, u"修正", {412, 279, 500, 305}, win::WS_TABSTOP},
      {kSlotPreviewId, ControlKind::Picture, u"", {512, 28, 652, 133}, 0},
      {kDeleteSlotId, ControlKind::PushButton, u"削除(&D)", {512, 160, 652, 186}, win::WS_TABSTOP},
      {Platform::IDOK, ControlKind::PushButton, u"OK", {512, 200, 652, 226},
       Platform::BS_DEFPUSHBUTTON | win::WS_TABSTOP},
      {Platform::IDCANCEL, ControlKind::PushButton, u"ｷｬﾝｾﾙ", {512, 240, 652, 266}, win::WS_TABSTOP},
  };
  return dialog;
}

// The list's font: "ＭＳ ゴシック" of height 16, fixed pitch, so that the slot columns line up.
class ListFont {
 public:
  ListFont() {
    win::LOGFONTW logfont{};
    logfont.lfHeight = 16;
    logfont.lfWeight = win::FW_NORMAL;
    logfont.lfCharSet = kDefaultCharset;
    logfont.lfPitchAndFamily = kFixedPitch;
    std::u16string_view face = u"ＭＳ ゴシック";
    // No terminator is copied; the zero-initialised logfont leaves the rest of lfFaceName zero,
    // and the 7-unit face fits the 32-unit field.
    std::copy(face.begin(), face.end(), logfont.lfFaceName);
    // The font may be null; the destructor checks before deleting it.
    font_ = Platform::CreateFontIndirect(logfont);
  }
  ~ListFont() {
    if (font_) Platform::DeleteFont(font_);
  }
  ListFont(const ListFont&) = delete;
  ListFont& operator=(const ListFont&) = delete;
  Platform::Font* get() const { return font_; }

 private:
  Platform::Font* font_ = nullptr;
};

struct SaveLoadDialogParams {
  SaveLoadMode mode = SaveLoadMode::kSave;
  int32_t slot_count = kDialogSlotCount;
  uint32_t last_chosen = kNoSlotChosen;  // a list index
  Platform::Font* font = nullptr;
};

// One opening of the dialog: its parameters, the preview bitmap the picture control shows, what the
// chosen slot holds and whether the comment edit has the focus.
class SaveLoadDialog {
 public:
  explicit SaveLoadDialog(const SaveLoadDialogParams& params) : params_(params) {}
  SaveLoadDialog(const SaveLoadDialog&) = delete;
  SaveLoadDialog& operator=(const SaveLoadDialog&) = delete;

  win::INT_PTR Init(win::HWND dialog);
  win::INT_PTR Command(uint16_t id, uint16_t code);

 private:
  bool SaveMode() const { return params_.mode == SaveLoadMode::kSave; }
  // LB_GETCURSEL gives -1 when nothing is selected, and callers test for index < 0.
  int32_t SelectedIndex() const {
    return static_cast<int32_t>(win::SendDlgItemMessageW(dialog_, kSlotListId, win::LB_GETCURSEL, 0, 0));
  }
  bool SelectedStored() const { return selected_ == SlotState::kStored; }
  // Any state that was read and is not empty counts, so a damaged slot can still be deleted.
  bool SelectedExists() const { return selected_ && selected_ != SlotState::kEmpty; }

  // Runs one step on the save file; a failure is shown as "`what`\n<the error's text>". True when it
  // went through.
  template <typename Step>
  bool RunStep(const char16_t* what, Step step);
  bool FillList();
  void RefillKeepingSelection();
  void OnSelectionChanged();
  void ShowPreview(const SaveSlotThumbnail* thumbnail);
  std::string CommentBytes() const;
  bool Ask(const char16_t* question_format, const char16_t* caption, int32_t number) const;

  void Save();
  void UpdateComment();
  void DeleteChosenSlot();

  SaveLoadDialogParams params_;
  win::HWND dialog_ = nullptr;
  DxDraw::DxImage preview_{24};             // a 24-bit bitmap of the picture control's size
  Platform::BitmapDC* preview_dc_ = nullptr;  // its context, lent until the image goes
  std::optional<SlotState> selected_;  // none: nothing chosen, or the slot could not be read
  bool comment_has_focus_ = false;
};

template <typename Step>
bool SaveLoadDialog::RunStep(const char16_t* what, Step step) {
  try {
    step();
    return true;
  } catch (const ErrorObject& error) {
    // A quit request must not stop at the dialog, so it is rethrown instead of shown.
    if (error.IsQuit()) throw;
    const std::u16string text = FormatToString(u"%s\n%s", what, error.Message);
    Platform::MessageBox(dialog_, text.c_str(), kErrorCaption, Platform::MB_OK | Platform::MB_ICONERROR);
    return false;
  }
}

bool SaveLoadDialog::FillList() {
  std::vector<CStringW> lines;
  // The lines are read before the list is cleared, so a failed read leaves the old contents on
  // screen.
  if (!RunStep(u"セーブデータの一覧を読み込むことができませんでした。",
               [&] { lines = FormatSlotLines(params_.slot_count, params_.last_chosen); })) {
    return false;
  }
  win::SendDlgItemMessageW(dialog_, kSlotListId, win::LB_RESETCONTENT, 0, 0);
  for (const CStringW& line : lines) {
    win::SendDlgItemMessageW(dialog_, kSlotListId, win::LB_ADDSTRING, 0,
                             reinterpret_cast<win::LPARAM>(line.GetString()));
  }
  return true;
}

// After a change the list shows the slots anew, on the same line. Setting the selection does not
// notify, so the selection handling runs here.
void SaveLoadDialog::RefillKeepingSelection() {
  // The index is taken first because LB_RESETCONTENT drops the selection.
  const int32_t index = SelectedIndex();
  if (!FillList()) return;
  win::SendDlgItemMessageW(dialog_, kSlotListId, win::LB_SETCURSEL, static_cast<win::WPARAM>(index), 0);
  OnSelectionChanged();
}

win::INT_PTR SaveLoadDialog::Init(win::HWND dialog) {
  dialog_ = dialog;
  win::SetWindowTextW(dialog, SaveMode() ? u"セーブ" : u"ロード");
  win::SendDlgItemMessageW(dialog, kSlotListId, win::WM_SETFONT, reinterpret_cast<win::WPARAM>(params_.font), 0);
  // The dialog layer places every dialog centred over its owner.
  if (!FillList()) {
    // An unreadable list closes the dialog with -1, the same result as cancel.
    win::EndDialog(dialog, -1);
    return 0;
  }
  win::SendDlgItemMessageW(dialog, kSlotCommentId, win::EM_LIMITTEXT, kDialogCommentBytes, 0);
  if (SaveMode()) {
    // In save mode the update button is removed; Command also checks the mode for it.
    win::DestroyWindow(win::GetDlgItem(dialog, kUpdateCommentId));
    win::SetDlgItemTextW(dialog, Platform::IDOK, u"セーブ");
  }
  win::RECT client{};
  win::GetClientRect(win::GetDlgItem(dialog, kSlotPreviewId), &client);
  // Top-down rows: the context's pitch is then positive, as toolkit images want it.
  if (preview_.Create(client.right - client.left, -(client.bottom - client.top))) preview_dc_ = preview_.GetDC();
  ShowPreview(nullptr);
  // The last slot chosen (none while the COMMON word is 0xFFFFFFFF).
  win::SendDlgItemMessageW(dialog, kSlotListId, win::LB_SETCURSEL, static_cast<win::WPARAM>(params_.last_chosen), 0);
  // The selection was set without a notification, so the handler runs here by hand.
  OnSelectionChanged();
  win::SetFocus(win::GetDlgItem(dialog, kSlotListId));
  return 0;
}

void SaveLoadDialog::OnSelectionChanged() {
  const int32_t index = SelectedIndex();
  // It is cleared first, so a failed read leaves nothing chosen and the load-mode buttons
  // disabled.
  selected_.reset();
  SaveSlotSummary summary;
  SaveSlotThumbnail thumbnail;
  bool has_thumbnail = false;
  if (index >= 0) {
    RunStep(kSlotReadFailedText, [&] {
      SaveDatabaseScope scope(SaveAccess::kRead);
      const SlotState state = ReadSlotSummary(index + 1, summary);
      if (state == SlotState::kStored) has_thumbnail = ReadSlotThumbnail(index + 1, thumbnail);
      // It is set only after both reads return, so a throw leaves selected_ empty.
      selected_ = state;
    });
  }
  // In save mode every button stays enabled: an empty slot is still a place to save.
  if (!SaveMode()) {
    // Only a whole slot loads or takes a new comment; a damaged one can still be deleted.
    win::EnableWindow(win::GetDlgItem(dialog_, Platform::IDOK), SelectedStored());
    win::EnableWindow(win::GetDlgItem(dialog_, kUpdateCommentId), SelectedStored());
    win::EnableWindow(win::GetDlgItem(dialog_, kDeleteSlotId), SelectedExists());
  }
  // An empty or damaged slot clears the edit instead of showing a comment.
  const std::u16string comment = SelectedStored() ? AnsiToWideString(summary.comment) : std::u16string();
  win::SetDlgItemTextW(dialog_, kSlotCommentId, comment.c_str());
  // A header with biSize 0 is treated as having no thumbnail.
  const bool shows_thumbnail = has_thumbnail && thumbnail.header.biSize != 0;
  ShowPreview(shows_thumbnail ? &thumbnail : nullptr);
}

// Grey, or the thumbnail's 140 x 105 pixels from the top-left corner.
void SaveLoadDialog::ShowPreview(const SaveSlotThumbnail* thumbnail) {
  if (!preview_dc_) return;
  const int32_t width = preview_.GetWidth();
  const int32_t rows = preview_.GetRows();
  // Each row of the 24-bit image holds width * 3 colour bytes.
  for (int32_t y = 0; y < rows; ++y) std::fill_n(preview_.GetPixelAddress(0, y), width * 3, kPreviewGrey);
  DxDraw::DxImage picture(32);
  DxDraw::DibView view;
  // The stored header comes from the file: its rows must lie inside the stored pixels.
  if (thumbnail && DxDraw::ViewDib(&thumbnail->header, sizeof(thumbnail->header), thumbnail->pixels.data(),
                                   thumbnail->pixels.size(), &view) &&
      picture.CopyFromDibView(view)) {
    // The smallest of the three widths is used; a 160-pixel picture in a 140-pixel control copies
    // 140 columns.
    const int32_t copy_width = std::min({width, kThumbnailWidth, picture.GetWidth()});
    const int32_t copy_rows = std::min({rows, kThumbnailHeight, picture.GetRows()});
    for (int32_t y = 0; y < copy_rows; ++y) {
      const uint8_t* source = picture.GetPixelAddress(0, y);
      uint8_t* target = preview_.GetPixelAddress(0, y);
      // Each 4-byte source pixel gives its first 3 bytes; the fourth is dropped.
      for (int32_t x = 0; x < copy_width; ++x) std::copy_n(source + x * 4, 3, target + x * 3);
    }
  }
  win::SendDlgItemMessageW(dialog_, kSlotPreviewId, win::STM_SETIMAGE, win::IMAGE_BITMAP,
                           reinterpret_cast<win::LPARAM>(preview_dc_));
}

// The edit's text as code page 932, cut to 32 bytes without splitting a double-byte character.
std::string SaveLoadDialog::CommentBytes() const {
  const win::HWND edit = win::GetDlgItem(dialog_, kSlotCommentId);
  // The extra unit leaves room for the terminator; the string is then cut to the count actually
  // copied.
  std::u16string text(static_cast<size_t>(win::GetWindowTextLengthW(edit)) + 1, u'\0');
  text.resize(static_cast<size_t>(win::GetWindowTextW(edit, text.data(), static_cast<int32_t>(text.size()))));
  return std::string(CutCp932(WideToAnsiString(text), kDialogCommentBytes));
}

bool SaveLoadDialog::Ask(const char16_t* question_format, const char16_t* caption, int32_t number) const {
  // The slot number fills the %d in the question.
  const std::u16string question = FormatToString(question_format, number);
  return Platform::MessageBox(dialog_, question.c_str(), caption, Platform::MB_YESNO | Platform::MB_ICONQUESTION) ==
         Platform::IDYES;
}

void SaveLoadDialog::Save() {
  const int32_t index = SelectedIndex();
  // With nothing selected, OK does nothing and the dialog stays open.
  if (index < 0) return;
  const int32_t number = index + 1;
  bool exists = false;
  // If the existence check fails, nothing is written.
  if (!RunStep(u"セーブできませんでした。", [&] { exists = SlotExists(number); })) return;
  if (exists && !Ask(u"%d番のデータに上書きしてもよろしいですか？", u"上書き", number)) return;
  // The comment is cut to the byte limit before it goes back to wide text, so what is written
  // already fits the slot.
  const std::u16string comment = AnsiToWideString(CommentBytes());
  if (!RunStep(u"セーブできませんでした。", [&] { WriteSaveSlot(number, comment); })) return;
  // The list index is the dialog's result; ShowSaveLoadDialog stores it as the last slot.
  win::EndDialog(dialog_, index);
}

void SaveLoadDialog::UpdateComment() {
  const int32_t index = SelectedIndex();
  // Only a slot that reads as stored takes a new comment.
  if (index < 0 || !SelectedStored()) return;
  const std::string comment = CommentBytes();
  if (!RunStep(u"コメントを修正できませんでした。", [&] {
        SaveDatabaseScope scope(SaveAccess::kWrite);
        g_SaveDatabase.UpdateHeader(index + 1, comment);
        // Commit runs only when UpdateHeader returns without throwing.
        scope.Commit();
      })) {
    return;
  }
  // The list is rebuilt so that the new comment shows on the same line.
  RefillKeepingSelection();
}

void SaveLoadDialog::DeleteChosenSlot() {
  const int32_t index = SelectedIndex();
  if (index < 0 || !SelectedExists()) return;
  // The player confirms first; answering no leaves the slot as it is.
  if (!Ask(u"%d番のデータを削除してもよろしいですか？", u"削除", index + 1)) return;
  if (!RunStep(u"削除できませんでした。", [&] { DeleteSlot(index + 1); })) return;
  RefillKeepingSelection();
}

win::INT_PTR SaveLoadDialog::Command(uint16_t id, uint16_t code) {
  switch (id) {
    case kSlotListId:
      if (code == win::LBN_SELCHANGE) {
        OnSelectionChanged();
      } else if (code == win::LBN_DBLCLK && !SaveMode() && SelectedStored()) {
        win::EndDialog(dialog_, SelectedIndex());
      }
      // Every list notification is reported as handled, including those that change nothing.
      return 1;
    case kSlotCommentId:
      if (code == win::EN_SETFOCUS) comment_has_focus_ = true;
      if (code == win::EN_KILLFOCUS) comment_has_focus_ = false;
      return 1;
    case Platform::IDOK:
      if (SaveMode()) {
        // Save closes the dialog itself when it succeeds; on a refusal or failure the dialog stays
        // open.
        Save();
      } else if (comment_has_focus_) {
        // Enter in the comment edit takes the comment; the list gets the focus back.
        UpdateComment();
        win::SetFocus(win::GetDlgItem(dialog_, kSlotListId));
        comment_has_focus_ = false;
      } else if (SelectedStored()) {
        win::EndDialog(dialog_, SelectedIndex());
      }
      return 1;
    case kUpdateCommentId:
      if (!SaveMode()) UpdateComment();
      return 1;
    case kDeleteSlotId:
      DeleteChosenSlot();
      return 1;
    case Platform::IDCANCEL:
      // -1 tells the caller that nothing was chosen.
      win::EndDialog(dialog_, -1);
      return 1;
    default:
      return 0;
  }
}

win::INT_PTR SaveLoadDialogProc(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM lparam) {
  // Messages that have no session object return 0 and get default handling.
  auto* session = Platform::DialogSession<SaveLoadDialog>(dialog, message, lparam);
  if (!session) return 0;
  if (message == win::WM_INITDIALOG) return session->Init(dialog);
  if (message != win::WM_COMMAND) return 0;
  return session->Command(win::LOWORD(wparam), win::HIWORD(wparam));
}

}  // namespace

void RegisterSaveLoadDialog() { Platform::RegisterDialogTemplate(SaveLoadDialogTemplate()); }

int32_t ShowSaveLoadDialog(SaveLoadMode mode) {
  // The template is registered here if InstallSaveLoadDialog has not done it yet.
  if (!Platform::FindDialogTemplate(kSaveLoadDialogId)) RegisterSaveLoadDialog();
  // The font must outlive the modal call; it is deleted only after the dialog has closed.
  const ListFont font;
  SaveLoadDialog session({mode, kDialogSlotCount, g_SystemRecords.common.last_slot, font.get()});
  const auto result = static_cast<int32_t>(
      win::DialogBoxParamW(GetAppInstance(), win::MAKEINTRESOURCEW(kSaveLoadDialogId), GetFrameTargets().window,
                           &SaveLoadDialogProc, reinterpret_cast<win::LPARAM>(&session)));
  // Only a save records the last slot; a load or cancel leaves it as it was.
  if (mode == SaveLoadMode::kSave && result != -1) g_SystemRecords.common.last_slot = static_cast<uint32_t>(result);
  return result;
}

void InstallSaveLoadDialog() {
  RegisterSaveLoadDialog();
  g_ShellHooks.ShowSaveDialog = [] { return ShowSaveLoadDialog(SaveLoadMode::kSave); };
  g_ShellHooks.ShowLoadDialog = [] { return ShowSaveLoadDialog(SaveLoadMode::kLoad); };
}
