// The program run headless through the settings dialogs, the backlog, the manual, the debug window
// and the ending pictures: each dialog of the title's config menu and of the window menu with values
// changed and some cancelled, a voice played again from the backlog, the manual from the title and
// from the story, a debug jump to an ending; then a restart that keeps the options and the names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/text_codec.h"
#include "program/program_run.h"

namespace {

using ProgramTest::DifferentPixels;
using ProgramTest::kJpegTolerance;
using ProgramTest::ProgramFolder;
using ProgramTest::ReadPicture;

std::vector<uint32_t> Shot(const ProgramFolder& folder, const std::string& name) {
  return ReadPicture(folder.Output() / (name + ".png"));
}

std::vector<uint32_t> DemoPicture(const ProgramFolder& folder, const std::string& name) {
  return ReadPicture(folder.Data() / "script/data" / name);
}

// The options file (UTF-16LE) as UTF-8.
std::string IniText(const ProgramFolder& folder) {
  const std::string bytes = ProgramTest::ReadFileBytes(folder.UserFolder() / "tovi.ini");
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
  return Platform::Utf16ToUtf8(text);
}

bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// The message window's text, left of its buttons and the blinking page cursor.
constexpr int kWindowLeft = 0, kWindowTop = 405, kWindowRight = 740, kWindowBottom = 600;

// Run 1, under -D. The title's config menu: 113 (display speed, red and transparency of the window
// colour, the unread-skip switch) and 115 (music and voice volume, effects off) by OK, 116 by Esc.
// The manual from the title, paged both ways. A new game to Mina's voiced line, the backlog with a
// click on her face and one beside it. On that page the window menu: 115 changed and cancelled, 113
// (the choice-skip switch), 112 (two steps up), 116 (new names), seen on the next page; then the
// debug window (a variable shown and changed, both lists, the jump to END_A) and the ending.
constexpr char kFirstRun[] = R"(
8000 click 644 412   # 設定
+1000 shot config_menu
+0 dialog 113 press 1031
+0 dialog 113 scroll 1032 TB_THUMBPOSITION 55
+0 dialog 113 scroll 1035 TB_LINEDOWN
+0 dialog 113 check 1043
+0 dialog 113 press 1
+100 click 644 268   # システム設定
+1000 dialog 115 scroll 1053 TB_THUMBPOSITION 80
+0 dialog 115 scroll 1054 TB_PAGEDOWN
+0 dialog 115 press 1051
+0 dialog 115 press 1
+100 click 644 316   # サウンド設定
+1000 dialog 116 text 1061 山田
+0 dialog 116 key 1062 escape
+100 click 644 364   # 主人公の名前
+1000 click 644 508  # もどる
+1500 click 644 272  # マニュアル
+1500 shot manual_1
+100 click 660 558   # next
+1000 shot manual_2
+100 click 586 558   # previous, twice
+1000 click 586 558
+1000 shot manual_4
+100 click 600 300 right
+1500 shot title_after_manual
+300 click 644 315   # はじめから
+6000 click 400 300
+3000 click 400 300
+3000 shot voiced
+300 click 775 452   # 履歴
+2000 shot backlog
+100 click 48 168    # Mina's face
+200 shot replay
+300 click 400 400
+200 shot replay_stopped
+300 click 600 300 right
+1000 shot back_from_backlog
+500 dialog 115 scroll 1052 TB_THUMBPOSITION 10
+0 dialog 115 press 1047
+0 dialog 115 key 1052 escape
+0 command 40027
+500 dialog 113 check 1044
+0 dialog 113 press 1
+0 command 40028
+500 dialog 112 spin 1026 up
+0 dialog 112 spin 1026 up
+0 dialog 112 press 1
+0 command 40014
+500 dialog 116 text 1061 空野
+0 dialog 116 text 1062 カイ
+0 dialog 116 press 1
+0 command 40029
+600 click 400 300
+3000 shot named
+300 dialog 117 text 1063 MINA
+0 dialog 117 press 1065
+0 dialog 117 text 1064 7
+0 dialog 117 press 1066
+0 answer ok
+0 dialog 117 press 1074
+0 dialog 118 press 1
+0 dialog 117 press 1076
+0 dialog 118 key 1071 escape
+0 dialog 117 text 1067 END_A
+0 dialog 117 press 1068
+0 command 40013
+500 click 400 300
+4000 shot end_a
+300 click 400 300
+5000 shot ed01
+300 click 400 300
+1500 shot ed02
+300 click 400 300
+1500 shot ed03
+300 click 400 300
+2000 shot music_fading
+5000 shot title_after_ending
+500 close
+0 answer yes
)";

constexpr char kFirstRunDialogs[] =
    "113 open \"システム設定\"\n"
    "113 press 1031\n"
    "113 scroll 1032 TB_THUMBPOSITION 55\n"
    "113 scroll 1035 TB_LINEDOWN\n"
    "113 check 1043\n"
    "113 press 1\n"
    "113 end 1\n"
    "115 open \"サウンド設定\"\n"
    "115 scroll 1053 TB_THUMBPOSITION 80\n"
    "115 scroll 1054 TB_PAGEDOWN\n"
    "115 press 1051\n"
    "115 press 1\n"
    "115 end 1\n"
    "116 open \"主人公名変更\"\n"
    "116 text 1061 \"山田\"\n"
    "116 key 1062 escape\n"
    "116 end -1\n"
    "115 open \"サウンド設定\"\n"
    "115 scroll 1052 TB_THUMBPOSITION 10\n"
    "115 press 1047\n"
    "115 key 1052 escape\n"
    "115 end -1\n"
    "113 open \"システム設定\"\n"
    "113 check 1044\n"
    "113 press 1\n"
    "113 end 1\n"
    "112 open \"ﾀﾞｲｱﾛｸﾞ\"\n"
    "112 spin 1026 up\n"
    "112 spin 1026 up\n"
    "112 press 1\n"
    "112 end 1\n"
    "116 open \"主人公名変更\"\n"
    "116 text 1061 \"空野\"\n"
    "116 text 1062 \"カイ\"\n"
    "116 press 1\n"
    "116 end 1\n"
    "117 open \"デバッグウィンドウ\"\n"
    "117 text 1063 \"MINA\"\n"
    "117 press 1065\n"
    "117 text 1064 \"7\"\n"
    "117 press 1066\n"
    // The lists are dialogs of their own, run from the debug window's procedure.
    "118 open \"変数一覧\"\n"
    "118 press 1\n"
    "118 end 0\n"
    "117 press 1074\n"
    "118 open \"シーン再生フラグ一覧\"\n"
    "118 key 1071 escape\n"
    "118 end 0\n"
    "117 press 1076\n"
    "117 text 1067 \"END_A\"\n"
    "117 press 1068\n"
    "117 end 0\n";

// Run 2, a restart without -D: the same pages as run 1 and the two settings dialogs closed by OK as
// they open.
constexpr char kSecondRun[] = R"(
8300 click 644 315
+6000 click 400 300
+3000 click 400 300
+3000 shot voiced
+300 dialog 113 press 1
+0 command 40028
+300 dialog 115 press 1
+0 command 40027
+300 click 400 300
+3000 shot named
+500 close
+0 answer yes
)";

TEST(ScreensAndDialogs, SettingsBacklogManualAndDebugJumpToAnEndingThenRestartKeepsOptionsAndNames) {
  ProgramFolder folder;
  const ProgramTest::RunResult first = folder.Run(kFirstRun, {"-D"});
  ASSERT_EQ(first.exit_code, 0) << first.standard_error;
  EXPECT_EQ(folder.ReadOutput("dialogs.txt"), kFirstRunDialogs);
  EXPECT_EQ(folder.ReadOutput("messageboxes.txt"),
            "変数 | 変更しました | ok\n"
            "終了 | 終了してもよろしいですか？ | yes\n");

  // The options: what was changed and taken by OK; nothing of the cancelled dialogs.
  const std::string ini = IniText(folder);
  for (const char* line : {"DisplaySpeed=1", "TextSkip1=0", "TextSkip2=0", "BaseColor=200,64,240,159",
                           "EnableVoice=1", "EnableBgm=1", "EnableSe=0", "MainVolume=50", "BgmVolume=80",
                           "VoiceVolume=60", "SeVolume=50"}) {
    EXPECT_TRUE(HasLine(ini, std::string(line) + "\r")) << line << "\n" << ini;
  }

  // The manual: its pages, the wrap from the first to the last, and the title after it.
  const auto title_picture = DemoPicture(folder, "title/title.png");
  for (const auto& [shot, page] : {std::pair{"manual_1", "title/rm_base1.jpg"}, {"manual_2", "title/rm_base2.jpg"},
                                   {"manual_4", "title/rm_base4.jpg"}}) {
    SCOPED_TRACE(shot);
    // Above the buttons.
    EXPECT_EQ(DifferentPixels(Shot(folder, shot), DemoPicture(folder, page), 0, 0, 800, 520, kJpegTolerance), 0);
  }
  EXPECT_EQ(DifferentPixels(Shot(folder, "title_after_manual"), title_picture, 0, 0, 480, 600), 0);

  // The backlog: the voice plays again on the face, stops on a click elsewhere; the page comes back.
  const std::string sound = folder.ReadOutput("sound.txt");
  EXPECT_TRUE(HasLine(sound, "backlog | 3 | stopped")) << sound;
  EXPECT_TRUE(HasLine(sound, "replay | 3 | playing | A001")) << sound;
  EXPECT_TRUE(HasLine(sound, "replay_stopped | 3 | stopped")) << sound;
  const auto voiced = Shot(folder, "voiced");
  EXPECT_GT(DifferentPixels(Shot(folder, "backlog"), voiced, 0, 0, 800, 600), 0);
  EXPECT_EQ(DifferentPixels(Shot(folder, "back_from_backlog"), voiced, 0, 0, kWindowRight, 600), 0);

  // The debug jump reached END_A's page and the story's end: the three ending pictures, the music
  // still fading after the last, then the title with its own music.
  EXPECT_NE(DifferentPixels(Shot(folder, "end_a"), voiced, 0, 0, 800, 600), 0);
  for (const char* picture : {"ed01", "ed02", "ed03"}) {
    SCOPED_TRACE(picture);
    EXPECT_EQ(DifferentPixels(Shot(folder, picture), DemoPicture(folder, std::string(picture) + ".jpg"), 0, 0, 800,
                              600, kJpegTolerance),
              0);
  }
  EXPECT_TRUE(HasLine(sound, "ed03 | 0 | playing | BGM03")) << sound;
  EXPECT_TRUE(HasLine(sound, "music_fading | 0 | playing | BGM03")) << sound;
  EXPECT_TRUE(HasLine(sound, "title_after_ending | 0 | playing | BGM01")) << sound;
  EXPECT_EQ(DifferentPixels(Shot(folder, "title_after_ending"), title_picture, 0, 0, 480, 600), 0);

  const std::filesystem::path first_shots = folder.Root() / "first";
  std::filesystem::rename(folder.Output(), first_shots);
  auto first_shot = [&](const std::string& name) { return ReadPicture(first_shots / (name + ".png")); };

  // The restart: the options read back and written unchanged, the dialogs opened on them and taken
  // as they were; the names in the same messages.
  const ProgramTest::RunResult second = folder.Run(kSecondRun);
  ASSERT_EQ(second.exit_code, 0) << second.standard_error;
  EXPECT_EQ(IniText(folder), ini);
  EXPECT_EQ(folder.ReadOutput("dialogs.txt"),
            "113 open \"システム設定\"\n113 press 1\n113 end 1\n"
            "115 open \"サウンド設定\"\n115 press 1\n115 end 1\n");
  // Mina's line says the new given name where run 1 said the old one; the next page, the first to
  // show the new names in run 1, is the same.
  EXPECT_GT(DifferentPixels(Shot(folder, "voiced"), first_shot("voiced"), kWindowLeft, kWindowTop, kWindowRight,
                            kWindowBottom),
            0);
  EXPECT_EQ(DifferentPixels(Shot(folder, "voiced"), first_shot("voiced"), 0, 0, 800, kWindowTop), 0);
  EXPECT_EQ(DifferentPixels(Shot(folder, "named"), first_shot("named"), kWindowLeft, kWindowTop, kWindowRight,
                            kWindowBottom),
            0);
}

// The manual opened from the window menu inside the story: asked for again while it is up it opens
// no second one (one close shows the story); a back-to-title request inside it ends the story.
TEST(ScreensAndDialogs, ManualFromTheMenuInsideTheStoryAndBackToTheTitleFromIt) {
  ProgramFolder folder;
  const ProgramTest::RunResult run = folder.Run(R"(
8300 click 644 315
+6000 shot page
+300 command 40030
+1000 shot manual
+300 command 40030
+1000 click 720 558
+1500 shot manual_closed
+300 command 40030
+1000 command 40003
+2500 shot title
+500 close
+0 answer yes
)");
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_EQ(DifferentPixels(Shot(folder, "manual"), DemoPicture(folder, "title/rm_base1.jpg"), 0, 0, 800, 520,
                            kJpegTolerance),
            0);
  EXPECT_EQ(DifferentPixels(Shot(folder, "manual_closed"), Shot(folder, "page"), 0, 0, kWindowRight, 600), 0);
  EXPECT_EQ(DifferentPixels(Shot(folder, "title"), DemoPicture(folder, "title/title.png"), 0, 0, 480, 600), 0);
  const std::string sound = folder.ReadOutput("sound.txt");
  EXPECT_TRUE(HasLine(sound, "manual | 0 | playing | BGM03")) << sound;
  EXPECT_TRUE(HasLine(sound, "title | 0 | playing | BGM01")) << sound;
  EXPECT_EQ(folder.ReadOutput("messageboxes.txt"), "終了 | 終了してもよろしいですか？ | yes\n");
}

}  // namespace
