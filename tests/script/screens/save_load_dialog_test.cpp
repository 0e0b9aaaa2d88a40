#include "script/screens/save_load_dialog.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/utf16.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/message_box.h"
#include "platform/dialog_actions.h"
#include "platform/headless/dialog_transcript.h"
#include "platform/headless/held_dialog_actions.h"
#include "platform/headless/message_box_script.h"
#include "platform/input/input_device.h"
#include "platform/test_backend.h"
#include "platform/window/window.h"
#include "script/base/shell_hooks.h"
#include "script/base/story_state.h"
#include "script/save/save_database.h"
#include "script/save/save_file_sql.h"
#include "script/save/save_slots.h"
#include "temp_folder.h"
#include "textscript/interpreter.h"
#include "textscript/variables.h"
#include "support/test_main.h"

namespace {

using Platform::DialogAction;
using namespace DialogActions;

constexpr int kYes = Platform::IDYES;
constexpr int kNo = Platform::IDNO;
constexpr int kOk = Platform::IDOK;

// What the open dialog showed when a box came up.
struct DialogLook {
  std::u16string title;
  std::map<int32_t, Platform::ControlView> controls;  // by id; destroyed controls are missing
  int32_t focus = 0;
  std::vector<uint32_t> preview;  // 0xRRGGBB, rows from the top

  const Platform::ControlView& Control(int32_t id) const { return controls.at(id); }
  std::u16string Line(int32_t index) const { return Control(kSlotListId).items.at(static_cast<size_t>(index)); }
  uint32_t PreviewAt(int32_t x, int32_t y) const { return preview.at(static_cast<size_t>(y * 140 + x)); }
};

struct BoxSeen {
  std::u16string caption;
  std::u16string text;
  uint32_t style = 0;
  bool owned_by_dialog = false;
  DialogLook look;
};

DialogLook LookAtDialog() {
  DialogLook look;
  const std::vector<win::HWND> dialogs = Platform::OpenDialogs();
  if (dialogs.empty()) return look;
  const win::HWND dialog = dialogs.back();
  char16_t title[64] = {};
  win::GetWindowTextW(dialog, title, 64);
  look.title = title;
  for (win::HWND control : Platform::DialogControls(dialog)) {
    Platform::ControlView view;
    if (Platform::GetControlView(control, &view) && view.id != -1) look.controls[view.id] = view;
  }
  const win::HWND focus = win::GetFocus();
  look.focus = focus ? win::GetDlgCtrlID(focus) : 0;
  const auto picture = look.controls.find(kSlotPreviewId);
  if (picture != look.controls.end() && picture->second.image) {
    const Platform::BitmapDC& image = *picture->second.image;
    for (int32_t y = 0; y < image.height; ++y) {
      const uint8_t* row = image.top_row + static_cast<ptrdiff_t>(y) * image.pitch;
      for (int32_t x = 0; x < image.width; ++x) {
        const uint8_t* p = row + x * 3;
        look.preview.push_back(uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
      }
    }
  }
  return look;
}

bool StartsWith(std::u16string_view text, std::u16string_view start) { return text.substr(0, start.size()) == start; }

// A thumbnail whose pixel (x, y) is 0xRRGGBB = (x, y, 0x55): a 140 x 105 bottom-up 32-bit DIB.
void FillThumbnail(SaveData2& record) {
  record.thumbnail_header = {40, kThumbnailWidth, kThumbnailHeight, 1, 32, 0, 0, 0, 0, 0, 0};
  for (int32_t y = 0; y < kThumbnailHeight; ++y) {
    uint8_t* row = record.thumbnail_pixels + static_cast<size_t>(kThumbnailHeight - 1 - y) * kThumbnailWidth * 4;
    for (int32_t x = 0; x < kThumbnailWidth; ++x) {
      row[x * 4 + 0] = 0x55;
      row[x * 4 + 1] = static_cast<uint8_t>(y);
      row[x * 4 + 2] = static_cast<uint8_t>(x);
    }
  }
}

class SaveLoadDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    g_SaveDatabase.SetFolder(folder.Wide());
    LoadSystemData(g_SystemRecords);  // a new file
    TextScript::g_PageSnapshot.Clear();
    TextScript::g_nCurrentPage = 42;
    backend_.emplace(TestSupport::TestBackend::Seams{
        .message_boxes = [this](win::HWND owner, const std::u16string& text, const std::u16string& caption,
                                uint32_t style) {
          BoxSeen box{caption, text, style, false, LookAtDialog()};
          const std::vector<win::HWND> dialogs = Platform::OpenDialogs();
          box.owned_by_dialog = !dialogs.empty() && owner == dialogs.back();
          boxes.push_back(box);
          if (on_box) on_box(boxes.back());
          const int answer = answers.empty() ? kOk : answers.front();
          if (!answers.empty()) answers.pop_front();
          return answer;
        }});
  }
  void TearDown() override {
    backend_.reset();
    Reset();
    TestSupport::ResetProgramState();
  }
  static void Reset() {
    Platform::ResetWindows();
    Platform::Headless::ResetDialogs();
    Platform::Headless::ResetMessageBoxes();
    Platform::ResetInput();
  }

  static DialogAction Select(int32_t index) { return DialogActions::Select(kSlotListId, index); }
  static DialogAction DoubleClick(int32_t index) { return DialogActions::DoubleClick(kSlotListId, index); }
  static DialogAction Type(std::u16string text) { return DialogActions::Text(kSlotCommentId, std::move(text)); }
  static DialogAction Escape() { return KeyOn(kSlotListId, DialogAction::Key::Escape); }

  int32_t Run(SaveLoadMode mode, uint32_t last_chosen, const std::vector<DialogAction>& actions,
              std::deque<int> box_answers = {}) {
    g_SystemRecords.common.last_slot = last_chosen;
    Hold(kSaveLoadDialogId, actions);
    answers = std::move(box_answers);
    return ShowSaveLoadDialog(mode);
  }

  static void Store(int32_t number, const std::string& comment_cp932, int32_t page, bool thumbnail = false) {
    auto record = std::make_unique<SaveData2>();
    InitSaveRecord(*record, u"", SaveDateTime{2025, 1, 3, 5, 9, 5, 7, 0}, page);
    SetSaveComment(*record, comment_cp932);
    if (thumbnail) FillThumbnail(*record);
    TextScript::VariableTable none;
    WriteSlotRecord(number, *record, none);
  }

  // The stored header, or null for a missing or damaged slot.
  static std::unique_ptr<SaveData2> Stored(int32_t number) {
    auto record = std::make_unique<SaveData2>();
    SaveDatabaseScope scope(SaveAccess::kRead);
    if (g_SaveDatabase.TryReadHeader(number, *record) != SlotState::kStored) return nullptr;
    return record;
  }
  static std::u16string StoredComment(int32_t number) {
    const auto record = Stored(number);
    return record ? AnsiToWideString(GetSaveComment(*record)) : u"(none)";
  }

  // Runs SQL on a connection of its own.
  void Exec(const std::string& sql) { SaveTest::ExecOnFile(SavePath(), sql); }
  std::filesystem::path SavePath() const { return folder.Path() / "save.dat"; }

  static bool Transcribed(const std::string& line) {
    const std::vector<std::string> transcript = Platform::Headless::DialogTranscript();
    return std::find(transcript.begin(), transcript.end(), line) != transcript.end();
  }

  TestSupport::TempFolder folder;
  std::deque<int> answers;
  std::vector<BoxSeen> boxes;
  std::function<void(BoxSeen&)> on_box;
  std::optional<TestSupport::TestBackend> backend_;  // the boxes answered from `answers`
};

// The save dialog opens on the last slot saved, flagged and chosen, with its comment; a new save
// stores the comment and the current page and becomes the last slot.
TEST_F(SaveLoadDialogTest, SaveOpensOnTheLastSlotAndSavesToTheChosenOne) {
  Store(2, "old", 7);
  const int32_t result =
      Run(SaveLoadMode::kSave, 1,
          {Press(kDeleteSlotId),  // a box to look at the dialog as it opened; answered no
           Select(4), Type(u"はじめての朝"), Press(Platform::IDOK)},
          {kNo});
  EXPECT_EQ(result, 4);
  EXPECT_EQ(g_SystemRecords.common.last_slot, 4u);
  ASSERT_NE(Stored(5), nullptr);
  EXPECT_EQ(StoredComment(5), u"はじめての朝");
  EXPECT_EQ(Stored(5)->page, 42);
  EXPECT_EQ(StoredComment(2), u"old");

  ASSERT_EQ(boxes.size(), 1u);
  const DialogLook& look = boxes[0].look;
  EXPECT_EQ(look.title, u"セーブ");
  EXPECT_EQ(look.Control(Platform::IDOK).text, u"セーブ");
  EXPECT_EQ(look.controls.count(kUpdateCommentId), 0u);  // no "修正" when saving
  const Platform::ControlView& list = look.Control(kSlotListId);
  ASSERT_EQ(list.items.size(), 99u);
  EXPECT_EQ(list.selection, 1);
  EXPECT_NE(list.font, nullptr);
  EXPECT_EQ(look.Line(0), u" 01 ----/--/-- --:--:-- --------------------------------");
  EXPECT_EQ(look.Line(1), u">02 2025/01/05 09:05:07 old" + std::u16string(28, u' '));
  EXPECT_EQ(look.Line(98).substr(0, 4), u" 99 ");
  EXPECT_EQ(look.Control(kSlotCommentId).text, u"old");
  EXPECT_EQ(look.Control(kSlotCommentId).limit, kDialogCommentBytes);
  EXPECT_EQ(boxes[0].text, u"2番のデータを削除してもよろしいですか？");
}

TEST_F(SaveLoadDialogTest, OverwritingAsksAndNoLeavesTheSlotAsItWas) {
  Store(3, "before", 7);
  on_box = [](BoxSeen& box) { box.text += u" / stored: " + StoredComment(3); };
  const int32_t result = Run(SaveLoadMode::kSave, kNoSlotChosen,
                             {Select(2), Type(u"after"), Press(Platform::IDOK), Press(Platform::IDOK)}, {kNo, kYes});
  EXPECT_EQ(result, 2);
  ASSERT_EQ(boxes.size(), 2u);
  for (const BoxSeen& box : boxes) {
    EXPECT_EQ(box.caption, u"上書き");
    EXPECT_EQ(box.style, Platform::MB_YESNO | Platform::MB_ICONQUESTION);
    EXPECT_TRUE(box.owned_by_dialog);
  }
  // Still the old slot when asked the second time: "no" kept the dialog and the slot.
  EXPECT_EQ(boxes[1].text, u"3番のデータに上書きしてもよろしいですか？ / stored: before");
  EXPECT_EQ(StoredComment(3), u"after");
  EXPECT_EQ(Stored(3)->page, 42);
  EXPECT_EQ(g_SystemRecords.common.last_slot, 2u);
}

// The comment is cut to 32 code page 932 bytes, never inside a double-byte character, both when
// saving and when changing it.
TEST_F(SaveLoadDialogTest, CommentIsCutTo32BytesAtACharacterBoundary) {
  struct Case {
    const char* what;
    std::u16string typed;
    std::u16string stored;
  };
  const Case cases[] = {
      {"17 full-width", u"あいうえおかきくけこさしすせそたち", u"あいうえおかきくけこさしすせそた"},
      {"a half-width one first", u"aあいうえおかきくけこさしすせそた", u"aあいうえおかきくけこさしすせそ"},
      {"32 half-width kana", u"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐ", u"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐ"},
      {"40 typed: the edit keeps 32", std::u16string(40, u'x'), std::u16string(32, u'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    DeleteSlot(1);  // the edit starts empty: the text typed is the whole comment
    EXPECT_EQ(Run(SaveLoadMode::kSave, kNoSlotChosen, {Select(0), Type(c.typed), Press(Platform::IDOK)}, {kYes}), 0);
    EXPECT_EQ(StoredComment(1), c.stored);
    // "修正" cuts alike.
    Store(2, "", 1);
    EXPECT_EQ(Run(SaveLoadMode::kLoad, kNoSlotChosen, {Select(1), Type(c.typed), Press(kUpdateCommentId), Escape()}),
              -1);
    EXPECT_EQ(StoredComment(2), c.stored);
  }
}

// The comment box takes exactly what the slot keeps: typed or committed, text stops at 32 code
// page 932 bytes (a full-width character two), so the slot gets what the box shows.
TEST_F(SaveLoadDialogTest, TheCommentBoxTakesWhatTheSlotKeeps) {
  const std::u16string kana20 = u"あいうえおかきくけこさしすせそたちつてと";
  struct Case {
    const char* what;
    std::vector<DialogAction> typing;
    std::u16string kept;
  };
  const Case cases[] = {
      {"20 full-width typed", {Type(kana20)}, kana20.substr(0, 16)},
      {"20 full-width committed", {Ime(kSlotCommentId, kana20)}, kana20.substr(0, 16)},
      {"half-width, then a full-width commit", {Type(u"a"), Ime(kSlotCommentId, u"b" + kana20)},
       u"ab" + kana20.substr(0, 15)},
      {"one byte left for a full-width one", {Type(u"a" + kana20)}, u"a" + kana20.substr(0, 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store(1, "", 1);  // so that saving asks, and the box sees the comment as the dialog holds it
    boxes.clear();
    std::vector<DialogAction> actions = {Select(0)};
    actions.insert(actions.end(), c.typing.begin(), c.typing.end());
    actions.push_back(Press(Platform::IDOK));
    EXPECT_EQ(Run(SaveLoadMode::kSave, kNoSlotChosen, actions, {kYes}), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].look.Control(kSlotCommentId).text, c.kept);
    EXPECT_EQ(StoredComment(1), c.kept);
  }
}

// Only a stored slot loads (OK, Enter or a double click); an empty one disables OK, "修正" and
// "削除", a damaged one can only be deleted. Loading leaves the last saved slot alone.
TEST_F(SaveLoadDialogTest, LoadTakesOnlyAStoredSlot) {
  Store(1, "one", 3);
  Store(2, "two", 4);
  Exec("UPDATE entry SET header=x'00' WHERE number=2;");
  EXPECT_EQ(Run(SaveLoadMode::kLoad, 5,
                {Select(2), Press(Platform::IDOK), DoubleClick(2),   // empty
                 Select(1), Press(Platform::IDOK), Press(kUpdateCommentId), DoubleClick(1),  // damaged
                 Press(kDeleteSlotId),                              // asks; answered no
                 DoubleClick(0)},
                {kNo}),
            0);
  EXPECT_EQ(g_SystemRecords.common.last_slot, 5u);
  EXPECT_TRUE(Transcribed("110 press 1 ignored (disabled)"));
  EXPECT_TRUE(Transcribed("110 press 1024 ignored (disabled)"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"2番のデータを削除してもよろしいですか？");
  EXPECT_EQ(boxes[0].look.title, u"ロード");
  EXPECT_EQ(boxes[0].look.Line(1).substr(0, 4), u" 02 ");
  EXPECT_EQ(boxes[0].look.Control(kSlotCommentId).text, u"");
  EXPECT_TRUE(SlotExists(2));

  struct Way {
    const char* what;
    std::vector<DialogAction> actions;
  };
  const Way ways[] = {
      {"OK", {Select(0), Press(Platform::IDOK)}},
      {"Enter on the list", {Select(0), KeyOn(kSlotListId, DialogAction::Key::Enter)}},
      {"double click", {DoubleClick(0)}},
      {"OK on the slot it opened on", {Press(Platform::IDOK)}},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    EXPECT_EQ(Run(SaveLoadMode::kLoad, 0, way.actions), 0);
  }
  // A double click saves nothing.
  EXPECT_EQ(Run(SaveLoadMode::kSave, kNoSlotChosen, {DoubleClick(0), DoubleClick(3), Escape()}), -1);
  EXPECT_EQ(g_SystemRecords.common.last_slot, kNoSlotChosen);
  EXPECT_EQ(Stored(1)->page, 3);
  EXPECT_FALSE(SlotExists(4));
}

// "修正" stores the new comment and shows it on the same line; Enter in the comment edit does the
// same and gives the focus back to the list, where the next Enter loads.
TEST_F(SaveLoadDialogTest, UpdatingACommentKeepsTheSlotChosen) {
  Store(4, "old", 9);
  const int32_t result = Run(SaveLoadMode::kLoad, kNoSlotChosen,
                             {Select(3), Type(u"新しい"), Press(kUpdateCommentId),
                              Press(kDeleteSlotId),  // a box to look; answered no
                              Focus(kSlotCommentId), Type(u"by enter"),
                              KeyOn(kSlotCommentId, DialogAction::Key::Enter),
                              KeyOn(kSlotPreviewId, DialogAction::Key::Enter)},  // Enter where the focus is
                             {kNo});
  EXPECT_EQ(result, 3);
  EXPECT_EQ(StoredComment(4), u"by enter");
  EXPECT_EQ(Stored(4)->page, 9);
  ASSERT_EQ(boxes.size(), 1u);
  const DialogLook& look = boxes[0].look;
  EXPECT_EQ(look.Control(kSlotListId).selection, 3);
  EXPECT_TRUE(StartsWith(look.Line(3), u" 04 2025/01/05 09:05:07 新しい "));
  EXPECT_EQ(look.Control(kSlotCommentId).text, u"新しい");
}

TEST_F(SaveLoadDialogTest, DeletingAsksAndEmptiesTheSlot) {
  Store(5, "five", 2);
  EXPECT_EQ(Run(SaveLoadMode::kLoad, 4,
                {Press(kDeleteSlotId), Press(kDeleteSlotId), Press(kDeleteSlotId), Press(Platform::IDOK), Escape()},
                {kNo, kYes}),
            -1);
  EXPECT_FALSE(SlotExists(5));
  ASSERT_EQ(boxes.size(), 2u);
  for (const BoxSeen& box : boxes) {
    EXPECT_EQ(box.caption, u"削除");
    EXPECT_EQ(box.text, u"5番のデータを削除してもよろしいですか？");
    EXPECT_EQ(box.style, Platform::MB_YESNO | Platform::MB_ICONQUESTION);
    EXPECT_TRUE(box.owned_by_dialog);
  }
  // The list was read again: the slot is empty and its buttons are off.
  EXPECT_TRUE(Transcribed("110 press 1025 ignored (disabled)"));
  EXPECT_TRUE(Transcribed("110 press 1 ignored (disabled)"));
}

// A step on the save file that fails shows why and leaves the dialog open and the slot as it was.
TEST_F(SaveLoadDialogTest, FailedStepsShowTheErrorAndKeepTheDialogOpen) {
  struct Case {
    const char* what;
    const char* trigger;
    SaveLoadMode mode;
    std::vector<DialogAction> actions;
    std::deque<int> answers;
    std::u16string error;
  };
  const Case cases[] = {
      {"overwrite", "BEFORE UPDATE ON entry", SaveLoadMode::kSave,
       {Select(1), Type(u"new"), Press(Platform::IDOK)}, {kYes, kOk}, u"セーブできませんでした。\n"},
      {"new slot", "BEFORE INSERT ON entry", SaveLoadMode::kSave,
       {Select(2), Type(u"new"), Press(Platform::IDOK)}, {kOk}, u"セーブできませんでした。\n"},
      {"delete", "BEFORE DELETE ON entry", SaveLoadMode::kSave, {Select(1), Press(kDeleteSlotId)}, {kYes, kOk},
       u"削除できませんでした。\n"},
      {"comment", "BEFORE UPDATE ON entry", SaveLoadMode::kLoad,
       {Select(1), Type(u"new"), Press(kUpdateCommentId)}, {kOk}, u"コメントを修正できませんでした。\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store(2, "kept", 6);
    Exec(std::string("CREATE TRIGGER refuse ") + c.trigger + " BEGIN SELECT RAISE(ABORT, 'disk refused'); END;");
    boxes.clear();
    Platform::Headless::ResetDialogs();
    std::vector<DialogAction> actions = c.actions;
    actions.push_back(Escape());
    EXPECT_EQ(Run(c.mode, 7, actions, c.answers), -1);
    ASSERT_FALSE(boxes.empty());
    const BoxSeen& error = boxes.back();
    EXPECT_EQ(error.caption, u"エラー");
    EXPECT_EQ(error.style, Platform::MB_OK | Platform::MB_ICONERROR);
    EXPECT_TRUE(error.owned_by_dialog);
    EXPECT_TRUE(StartsWith(error.text, c.error));
    EXPECT_NE(error.text.find(u"disk refused"), std::u16string::npos);
    EXPECT_TRUE(Transcribed("110 key 1021 escape"));  // the dialog was still open
    EXPECT_EQ(StoredComment(2), u"kept");
    EXPECT_EQ(Stored(2)->page, 6);
    EXPECT_FALSE(SlotExists(3));
    EXPECT_EQ(g_SystemRecords.common.last_slot, 7u);
    Exec("DROP TRIGGER refuse;");
  }
}

// The preview shows a stored slot's thumbnail, grey otherwise. A slot that cannot be read says so,
// shows grey and cannot be loaded, and the dialog goes on.
TEST_F(SaveLoadDialogTest, PreviewShowsTheThumbnailOrGrey) {
  Store(1, "plain", 1);
  Store(2, "picture", 2, true);
  g_SaveDatabase.SetBusyLimit({20, 1});
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> other(nullptr, &sqlite3_close);
  // Another program takes the file while the first question is up, and lets it go at the error.
  on_box = [&](BoxSeen& box) {
    if (boxes.size() == 1) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(SavePath().c_str(), &db), SQLITE_OK);
      other.reset(db);
      ASSERT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    if (box.caption == u"エラー") other.reset();
  };
  EXPECT_EQ(Run(SaveLoadMode::kSave, 1,
                {Press(kDeleteSlotId),  // slot 2, with its thumbnail; answered no
                 Select(0),             // slot 1 cannot be read
                 Press(Platform::IDOK),  // the overwrite question shows what the dialog holds now
                 Select(0), Press(kDeleteSlotId), Escape()},
                {kNo, kOk, kNo, kNo}),
            -1);
  ASSERT_EQ(boxes.size(), 4u);
  const DialogLook& thumbnail = boxes[0].look;
  EXPECT_EQ(thumbnail.Control(kSlotCommentId).text, u"picture");
  ASSERT_EQ(thumbnail.preview.size(), 140u * 105u);
  EXPECT_EQ(thumbnail.PreviewAt(0, 0), 0x000055u);
  EXPECT_EQ(thumbnail.PreviewAt(139, 104), 0x8B6855u);
  EXPECT_EQ(thumbnail.PreviewAt(70, 50), 0x463255u);

  EXPECT_EQ(boxes[1].caption, u"エラー");
  EXPECT_EQ(boxes[1].style, Platform::MB_OK | Platform::MB_ICONERROR);
  EXPECT_TRUE(StartsWith(boxes[1].text, u"セーブデータを読み込むことができませんでした。\n"));
  EXPECT_NE(boxes[1].text.find(u"database is locked"), std::u16string::npos);

  EXPECT_EQ(boxes[2].text, u"1番のデータに上書きしてもよろしいですか？");
  EXPECT_EQ(boxes[2].look.Control(kSlotCommentId).text, u"");
  EXPECT_EQ(boxes[2].look.PreviewAt(70, 50), 0x808080u);

  // Read again: a slot without a thumbnail is grey.
  EXPECT_EQ(boxes[3].look.Control(kSlotCommentId).text, u"plain");
  EXPECT_EQ(boxes[3].look.PreviewAt(0, 0), 0x808080u);
  EXPECT_EQ(boxes[3].look.PreviewAt(139, 104), 0x808080u);
  EXPECT_EQ(StoredComment(1), u"plain");

  // Loading: the slot that could not be read cannot be chosen until it is read.
  boxes.clear();
  Platform::Headless::ResetDialogs();
  EXPECT_EQ(Run(SaveLoadMode::kLoad, 1, {Press(kDeleteSlotId), Select(0), Press(Platform::IDOK), DoubleClick(0)},
                {kNo, kOk}),
            0);
  EXPECT_TRUE(Transcribed("110 press 1 ignored (disabled)"));
  EXPECT_EQ(boxes.size(), 2u);
}

// A save file the list cannot be read from: the dialog says so and closes as cancelled, the file
// untouched.
TEST_F(SaveLoadDialogTest, UnreadableSaveFileClosesTheDialog) {
  std::filesystem::remove(SavePath());
  std::ofstream(SavePath(), std::ios::binary) << "not a database, not at all, but long enough to be read";
  const auto before = std::filesystem::file_size(SavePath());
  EXPECT_EQ(Run(SaveLoadMode::kLoad, 0, {DoubleClick(0)}), -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"エラー");
  EXPECT_TRUE(StartsWith(boxes[0].text, u"セーブデータの一覧を読み込むことができませんでした。\n"));
  EXPECT_FALSE(Transcribed("110 dblclick 1021 0"));
  EXPECT_EQ(std::filesystem::file_size(SavePath()), before);
}

// The shell's save and load commands and the title's load button reach the dialog through the hooks.
TEST_F(SaveLoadDialogTest, HooksOpenTheDialogInTheirModes) {
  const ShellHooks previous = g_ShellHooks;
  InstallSaveLoadDialog();
  Store(3, "three", 1);
  g_SystemRecords.common.last_slot = 2;
  Platform::Headless::HoldDialogAction(kSaveLoadDialogId, Press(Platform::IDOK));
  EXPECT_EQ(g_ShellHooks.ShowLoadDialog(), 2);
  Platform::Headless::HoldDialogAction(kSaveLoadDialogId, Select(5));
  Platform::Headless::HoldDialogAction(kSaveLoadDialogId, Press(Platform::IDOK));
  EXPECT_EQ(g_ShellHooks.ShowSaveDialog(), 5);
  EXPECT_EQ(g_SystemRecords.common.last_slot, 5u);
  EXPECT_TRUE(Transcribed("110 open \"ロード\""));
  EXPECT_TRUE(Transcribed("110 open \"セーブ\""));
  g_ShellHooks = previous;
}

}  // namespace
