// A run of the game: the title's answer and the way the story ends give the run result; the system
// records are loaded and stored around it, the menu items enabled, slots loaded, the prologue skipped.
#include "script/story/game_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "lib/error.h"
#include "platform/dialog/message_box.h"
#include "platform/headless/message_box_script.h"
#include "platform/system/text_codec.h"
#include "platform/window/menu_state.h"
#include "script/base/frame.h"
#include "script/base/story_state.h"
#include "script/save/save_database.h"
#include "script/save/save_file_sql.h"
#include "script/save/save_slots.h"
#include "script/story/backlog.h"
#include "script/story/game_fixture.h"
#include "script/story/story_hooks.h"
#include "textscript/variables.h"

namespace {

using GameTest::GameFixture;

constexpr uint32_t kMenuBackToTitle = 40003;
constexpr uint32_t kMenuLoad = 40011;
constexpr int32_t kSystemFlagPage = kReadPageCount - 1;

const std::u16string kFirstLine = u"【澪】さん、おはよう。";  // no names chosen
const std::u16string kPrologueLine = u"二頁目の一行目。";

// What the title screen answers, and how often it was shown.
int32_t g_title_answer = 1;
int g_titles_shown = 0;
int32_t ShowTitle() {
  ++g_titles_shown;
  return g_title_answer;
}

class GameRunTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    g_titles_shown = 0;
    g_title_answer = 1;
    g_StoryHooks.ShowTitle = &ShowTitle;
    AtBacklogSize(1, [this] { FirstLineSeen(); });
  }

  // The mounting step's part around each run: the run's menu items grayed.
  int32_t Run(int32_t previous) {
    first_line_.clear();
    mood_at_first_line_ = -1;
    for (uint32_t id : {kMenuBackToTitle, 40010u, kMenuLoad, 40012u, 40013u}) {
      win::EnableMenuItem(nullptr, id, win::MF_BYCOMMAND | win::MF_GRAYED);
    }
    return RunGame(u"_start.txt", previous);
  }

  void FirstLineSeen() {
    first_line_ = g_Backlog.Entries().front().text;
    mood_at_first_line_ = TextScript::GetIntValue(u"MOOD", -1);
  }

  // A slot that resumes at page 1 (the prologue's end) with MOOD 5, music and a looping effect. A
  // missing save file is made first.
  static void WriteSlot(int32_t entry, int32_t page = 1) {
    SystemRecords made;
    LoadSystemData(made);
    auto record = std::make_unique<SaveData2>();
    InitSaveRecord(*record, u"", CurrentSaveTime(), page);
    SetMediaRecord(record->media[kMediaMusic], kMediaSet, "town");
    SetMediaRecord(record->media[kMediaEffect2], kEffectLoop, "rain");
    TextScript::VariableTable snapshot;
    snapshot.Set(u"MOOD", 5);
    WriteSlotRecord(entry, *record, snapshot);
  }

  static SystemRecords StoredRecords() {
    SystemRecords records;
    LoadSystemData(records);
    return records;
  }

  std::vector<uint8_t> SaveFileBytes() const {
    std::ifstream in(SaveFile(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::u16string first_line_;
  int32_t mood_at_first_line_ = -1;
};

TEST_F(GameRunTest, TitleAnswerAndStoryEndGiveTheRunResult) {
  enum class End { kNotRun, kToEnd, kToTitle, kLoadSeven, kQuit };
  struct Case {
    const char* what;
    int32_t previous;
    int32_t title;
    End end;
    int32_t result;
    bool title_shown;
    int32_t entry_loaded;  // 0: the story starts from the top
  };
  const Case cases[] = {
      {"back to the title from the title", 0, -1, End::kNotRun, 1, true, 0},
      {"quit from the title", 1, 0, End::kNotRun, 0, true, 0},
      {"a new game to the end", 0, 1, End::kToEnd, 0, true, 0},
      {"a new game back to the title", 1, 1, End::kToTitle, 1, true, 0},
      {"a load request for list index 7", 0, 1, End::kLoadSeven, 9, true, 0},
      {"the window closed during the story", 0, 1, End::kQuit, 0, true, 0},
      {"result 9 loads entry 8 without the title", 9, -1, End::kToEnd, 0, false, 8},
      {"title 5 loads entry 4", 0, 5, End::kToEnd, 0, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(SaveFile());
    WriteSlot(8);
    WriteSlot(4);
    ClearWatches();
    AtBacklogSize(1, [this] { FirstLineSeen(); });
    switch (c.end) {
      case End::kToTitle:
        RequestAtBacklogSize(1, kRequestTitle);
        break;
      case End::kLoadSeven:
        AtBacklogSize(1, [] {
          g_nLoadSlot = 7;
          g_nRequest = kRequestLoadSlot;
        });
        break;
      case End::kQuit:
        AtBacklogSize(1, [this] { win::PostMessageW(window, win::WM_CLOSE, 0, 0); });
        break;
      default:
        break;
    }
    g_titles_shown = 0;
    g_title_answer = c.title;

    EXPECT_EQ(Run(c.previous), c.result);
    EXPECT_EQ(g_titles_shown, c.title_shown ? 1 : 0);
    const bool story_ran = c.end != End::kNotRun;
    if (story_ran) {
      EXPECT_EQ(first_line_, c.entry_loaded ? kPrologueLine : kFirstLine);
      EXPECT_EQ(mood_at_first_line_, c.entry_loaded ? 6 : 1);
    }
    EXPECT_TRUE(Platform::IsMenuItemEnabled(kMenuBackToTitle));
    EXPECT_EQ(Platform::IsMenuItemEnabled(kMenuLoad), story_ran);
    EXPECT_EQ(Platform::MenuItemState(40010), win::MF_GRAYED);

    // The records were stored: REPR, set at the story's end, sets the system flag; the scene name of
    // the first page is recorded only by a run from the top.
    const SystemRecords stored = StoredRecords();
    EXPECT_EQ(IsPageRead(stored.common, kSystemFlagPage), c.end == End::kToEnd);
    const bool first_page_run = story_ran && c.entry_loaded == 0;
    EXPECT_EQ(stored.scene_names, first_page_run ? std::vector<std::u16string>{u"SCENE_A"}
                                                 : std::vector<std::u16string>{});
    EXPECT_TRUE(g_Backlog.Entries().empty());
    ExpectNothingLeftBehind();
  }
}

TEST_F(GameRunTest, CompileErrorLeavesTheSaveFileUntouched) {
  g_title_answer = -1;
  ASSERT_EQ(Run(0), 1);  // the first run makes save.dat
  const std::vector<uint8_t> before = SaveFileBytes();
  ASSERT_FALSE(before.empty());

  WriteScript("_start.txt", ".WAV town\n.NOPE x\n");
  g_titles_shown = 0;
  try {
    Run(1);
    ADD_FAILURE() << "no compile error";
  } catch (const ErrorObject& error) {
    EXPECT_EQ(std::u16string(error.Source), u"_start.txt");
    EXPECT_EQ(error.Line, 2);
    EXPECT_EQ(error.Type, kErrorTypeError);
  }
  EXPECT_EQ(g_titles_shown, 0);
  EXPECT_EQ(SaveFileBytes(), before);
  ExpectNothingLeftBehind();
}

TEST_F(GameRunTest, MissingFilesNameThemselves) {
  for (const char* missing : {"iv.txt", "_start.txt"}) {
    SCOPED_TRACE(missing);
    WriteScript("iv.txt", "PRSK\n");
    RemoveScript(missing);
    try {
      Run(0);
      ADD_FAILURE() << "no error";
    } catch (const ErrorObject& error) {
      EXPECT_EQ(std::u16string(error.Source), u"script/scr_gui");
      EXPECT_EQ(error.Line, 2977);
      EXPECT_EQ(std::u16string(error.Message), u"Script: file not found '" + Platform::Utf8ToUtf16(missing) + u"'");
    }
    EXPECT_FALSE(std::filesystem::exists(SaveFile()));
    ExpectNothingLeftBehind();
  }
}

// A story script or iv.txt saved as UTF-8 is read as it is, as Shift-JIS, and named in the debug
// output; Shift-JIS text with Japanese in it is not.
TEST_F(GameRunTest, ScriptFilesThatLookLikeUtf8AreNamedAndReadAsTheyAre) {
  const std::string line = "【澪】さん、おはよう。\r\n";  // UTF-8 in this source
  struct Case {
    const char* name;
    std::string bytes;
    bool named;
  };
  const Case cases[] = {
      {"_start.txt", line, true},
      {"iv.txt", "\xEF\xBB\xBFPRSK\r\n", true},
      {"_start.txt", Platform::Utf16ToCp932(Platform::Utf8ToUtf16(line)), false},
      {"iv.txt", "PRSK\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (": " + c.bytes));
    scripts.WriteFile(c.name, std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
    testing::internal::CaptureStderr();
    const ScriptText text = LoadScriptFile(Platform::Utf8ToUtf16(c.name).c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              c.named ? std::string(c.name) + ": looks like UTF-8; read as Shift-JIS\n" : "");
    EXPECT_EQ(std::string(text.bytes.get(), text.size), c.bytes);
  }
}

TEST_F(GameRunTest, SystemFlagLetsTheNextNewGameSkipThePrologue) {
  ASSERT_EQ(Run(0), 0);  // REPR is set on the way to the end
  EXPECT_TRUE(IsPageRead(StoredRecords().common, kSystemFlagPage));

  // The title asks the prologue question once the flag is set; a yes starts at PRSK.
  g_StoryHooks.ShowTitle = [] {
    if (IsPageRead(g_SystemRecords.common, kSystemFlagPage)) g_bPrologueSkip = 1;
    return 1;
  };
  ClearWatches();
  AtBacklogSize(1, [this] { FirstLineSeen(); });
  EXPECT_EQ(Run(1), 0);
  EXPECT_EQ(first_line_, kPrologueLine);
  EXPECT_EQ(mood_at_first_line_, 1);  // the first page's PST did not run
  EXPECT_EQ(g_bPrologueSkip, 0u);
}

TEST_F(GameRunTest, PrologueSkipWithoutAUsableLabelStartsFromTheTop) {
  struct Case {
    const char* what;
    const char* script;
  };
  const Case cases[] = {
      {"no label PRSK", ".PST mood = 1\n一行目。\n\n二行目。\n"},
      {"PRSK right after a text line", ".PST mood = 1\n一行目。\n.LAB PRSK\n二行目。\n"},
  };
  g_StoryHooks.ShowTitle = [] {
    g_bPrologueSkip = 1;
    return 1;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteScript("_start.txt", c.script);
    ClearWatches();
    AtBacklogSize(1, [this] { FirstLineSeen(); });
    EXPECT_EQ(Run(0), 0);
    EXPECT_EQ(first_line_, u"一行目。");
    EXPECT_EQ(g_bPrologueSkip, 0u);
    ExpectNothingLeftBehind();
  }
}

TEST_F(GameRunTest, SlotSavedBeforeTheFirstPageBreakLoadsFromTheTop) {
  WriteSlot(3, 0);
  EXPECT_EQ(Run(4), 0);
  EXPECT_EQ(first_line_, kFirstLine);
  ExpectNothingLeftBehind();
}

// A slot whose page the script no longer has (the story changed since the save): a box says so, the
// story does not start and the title shows again.
TEST_F(GameRunTest, SlotWhosePageIsGoneIsToldAndTheTitleShowsAgain) {
  struct Case {
    const char* what;
    int32_t previous;
    int32_t title;
    bool title_shown;
  };
  const Case cases[] = {
      {"the story's load request", 4, -1, false},
      {"a load from the title", 0, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSlot(3, 99);
    Platform::Headless::ResetMessageBoxes();
    g_titles_shown = 0;
    g_title_answer = c.title;
    EXPECT_EQ(Run(c.previous), 1);
    EXPECT_EQ(g_titles_shown, c.title_shown ? 1 : 0);
    EXPECT_TRUE(first_line_.empty());
    const auto boxes = Platform::Headless::MessageBoxTranscript();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"エラー");
    EXPECT_EQ(boxes[0].text, u"再開できるページが見つかりません");
    ExpectNothingLeftBehind();
  }
}

// A slot that read when it was chosen but not when the run loads it (deleted or damaged in between,
// by another program): the damaged slot's box, the story does not start and the title shows again.
TEST_F(GameRunTest, SlotThatNoLongerReadsIsToldAndTheTitleShowsAgain) {
  struct Case {
    const char* what;
    const char* sql;  // done to entry 3 after it was written
    int32_t previous;
    int32_t title;
    const char16_t* reason;  // the save file's sentence, after the box's first line
  };
  const Case cases[] = {
      {"a damaged header, by the story's load request", "UPDATE entry SET header = substr(header, 2) WHERE number = 3;",
       4, -1, u"セーブファイル「save.dat」の 3 番のデータが壊れています。"},
      {"a damaged header, by a load from the title", "UPDATE entry SET header = substr(header, 2) WHERE number = 3;",
       0, 4, u"セーブファイル「save.dat」の 3 番のデータが壊れています。"},
      {"a deleted slot", "DELETE FROM entry WHERE number = 3;", 4, -1,
       u"セーブファイル「save.dat」に 3 番のデータがありません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(SaveFile());
    WriteSlot(3);
    SaveTest::ExecOnFile(SaveFile(), c.sql);
    Platform::Headless::ResetMessageBoxes();
    g_titles_shown = 0;
    g_title_answer = c.title;
    g_nStartPage = 7;
    EXPECT_EQ(Run(c.previous), 1);
    EXPECT_EQ(g_titles_shown, c.previous < 2 ? 1 : 0);
    EXPECT_TRUE(first_line_.empty());
    EXPECT_EQ(g_nStartPage, 7);  // nothing of the slot was taken
    const auto boxes = Platform::Headless::MessageBoxTranscript();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"エラー");
    EXPECT_EQ(boxes[0].text, std::u16string(kSlotReadFailedText) + u"\n" + c.reason);
    EXPECT_EQ(boxes[0].style, Platform::MB_OK | Platform::MB_ICONERROR);
    ExpectNothingLeftBehind();
  }
}

TEST_F(GameRunTest, FailedStoreIsShownAndKeptForTheNextRun) {
  g_StoryHooks.ShowTitle = [] {
    g_SystemRecords.scene_names.push_back(u"KEPT");
    g_SaveDatabase.SetFolder(u"/nonexistent/tovi/folder");
    return -1;
  };
  Platform::Headless::ResetMessageBoxes();
  EXPECT_EQ(Run(0), 1);  // the game goes on
  const auto boxes = Platform::Headless::MessageBoxTranscript();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.substr(0, 7), u"セーブファイル");  // the save file's own error
  EXPECT_TRUE(g_bSystemRecordsPending);
  EXPECT_EQ(g_SystemRecords.scene_names, std::vector<std::u16string>{u"KEPT"});

  // The next run keeps the records it could not store instead of reading the file, and stores them.
  g_SaveDatabase.SetFolder(saves.Wide());
  static std::vector<std::u16string> seen;
  g_StoryHooks.ShowTitle = [] {
    seen = g_SystemRecords.scene_names;
    return -1;
  };
  EXPECT_EQ(Run(1), 1);
  EXPECT_EQ(seen, std::vector<std::u16string>{u"KEPT"});
  EXPECT_FALSE(g_bSystemRecordsPending);
  EXPECT_EQ(StoredRecords().scene_names, std::vector<std::u16string>{u"KEPT"});
  EXPECT_TRUE(g_SystemRecords.scene_names.empty());
}

TEST_F(GameRunTest, GroupMessages) {
  ScriptStateGroup_App group;
  char* text = reinterpret_cast<char*>(group.OnMessage(kGroupMessageLoadScript, reinterpret_cast<intptr_t>(u"iv.txt"), 0));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), Platform::Utf16ToCp932(u"// 分岐の表: 行 0 は最初から\nPRSK\n"));
  std::free(text);
  EXPECT_THROW(group.OnMessage(kGroupMessageLoadScript, reinterpret_cast<intptr_t>(u"none.txt"), 0), ErrorObject);
  EXPECT_EQ(group.OnMessage(kGroupMessageCloseWindow, 0, 0), 1);
  EXPECT_EQ(group.OnMessage(0x5002, 0, 0), 0);
}

TEST_F(GameRunTest, GroupMakesTheGameNodes) {
  // Nodes come from the game nodes' pool and go back to it with the group; the sanitizer reports a
  // node freed to another allocator.
  ScriptStateGroup_App group;
  const std::string text = Platform::Utf16ToCp932(u".WAV town\n一行。\n");
  group.Compile(text.data(), text.size(), "nodes.txt");
  int count = 0;
  for (TextScript::ScriptStateNode* node = group.Head(); node; node = node->Next(), ++count) {
    EXPECT_NE(dynamic_cast<ScriptStateNode_App*>(node), nullptr);
  }
  EXPECT_EQ(count, 3);  // WAV, the line, the end
  EXPECT_EQ(group.Head()->line, 2u);
}

}  // namespace
