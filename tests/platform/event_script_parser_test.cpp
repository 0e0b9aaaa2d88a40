/*
 * Checks the headless event script. ParseEventScript turns lines of "time verb arguments" into
 * ScriptedEvents appended to a vector, or fails with an "events:N:" message and leaves the vector
 * as it was. ScriptEvents then delivers the events to the target window, message boxes, dialogs
 * and a shot handler as the virtual clock reaches their times. Record, the test window's
 * procedure, logs each message and wparam into g_messages before passing it to DefWindowProcW, and
 * SetUp clears that log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/dialog/message_box.h"
#include "platform/headless/dialog_transcript.h"
#include "platform/headless/event_script.h"
#include "platform/headless/message_box_script.h"
#include "platform/headless/virtual_clock.h"
#include "platform/input/input_device.h"
#include "platform/system/clock.h"
#include "platform/window/menu.h"
#include "support/test_main.h"

namespace {

using namespace Platform;
using Headless::ScriptedEvent;
using Kind = ScriptedEvent::Kind;

std::vector<std::pair<uint32_t, win::WPARAM>> g_messages;

win::LRESULT Record(win::HWND window, uint32_t message, win::WPARAM wparam, win::LPARAM lparam) {
  g_messages.emplace_back(message, wparam);
  return win::DefWindowProcW(window, message, wparam, lparam);
}

class EventScriptParserTest : public testing::Test {
 protected:
  void SetUp() override { g_messages.clear(); }
  // The tests leave their windows, menus and input as a running program has them; they end as its
  // shutdown does.
  void TearDown() override { TestSupport::ResetProgramState(); }
  // Parses with start as the base time and fails the test with the parser's message if the text is
  // refused.
  static std::vector<ScriptedEvent> Parse(const std::string& text, uint32_t start = 0) {
    std::vector<ScriptedEvent> events;
    std::string error;
    EXPECT_TRUE(Headless::ParseEventScript(text, start, &events, &error)) << error;
    return events;
  }
};

// Each case must fail with exactly its message; N is the line number counted with comments and
// blank lines, as "events:3" in the second case shows.
TEST_F(EventScriptParserTest, BadLinesNameTheirLineAndReason) {
  struct Case {
    const char* script;
    const char* error;
  };
  // Times must be whole, non-negative and never go back, and an over-long time gets the same
  // message as a missing one. Dialog key words must be lower case, so "Tab" is refused where "tab"
  // is taken. Shot names may not contain a path.
  const Case cases[] = {
      {"click 1 2", "events:1: a line starts with its time in milliseconds (or +ms)"},
      {"# start\n\n100 jump", "events:3: unknown verb \"jump\""},
      {"-5 close", "events:1: a line starts with its time in milliseconds (or +ms)"},
      {"100 close\n50 close", "events:2: time goes back"},
      {"+99999999999 close", "events:1: a line starts with its time in milliseconds (or +ms)"},
      {"0 key Hyper press", "events:1: unknown key \"Hyper\""},
      {"0 key Z twice", "events:1: key needs down, up or press"},
      {"0 key 0x100 down", "events:1: unknown key \"0x100\""},
      {"0 move 10", "events:1: move needs X Y"},
      {"0 move 10 y", "events:1: move needs X Y"},
      {"0 click 1 2 middle", "events:1: click takes only \"right\" after X Y"},
      {"0 button middle down", "events:1: button needs left|right down|up"},
      {"0 wheel 1.5", "events:1: wheel needs a whole number"},
      {"0 char", "events:1: char needs text"},
      {"0 command 0", "events:1: command needs an id from 1 to 65535"},
      {"0 command 40000 40001", "events:1: too many words after command"},
      {"0 close now", "events:1: close takes nothing"},
      {"0 answer maybe", "events:1: answer needs yes, no, ok, cancel, abort, retry or ignore"},
      {"0 dialog x press 1", "events:1: dialog needs an id"},
      {"0 dialog 110 press", "events:1: dialog needs a control id"},
      {"0 dialog 110 poke 1", "events:1: dialog needs select, text, ime, press, check, scroll, spin, dblclick, focus or key"},
      {"0 dialog 113 scroll 1032 up", "events:1: dialog scroll needs a TB_ code, not \"up\""},
      {"0 dialog 113 scroll 1032 TB_THUMBTRACK", "events:1: dialog scroll TB_THUMBTRACK needs a position"},
      {"0 dialog 113 scroll 1032 TB_LINEUP 4", "events:1: too many words after dialog scroll"},
      {"0 dialog 112 spin 1026 sideways", "events:1: dialog spin needs up or down"},
      {"0 dialog 116 ime 1061", "events:1: dialog ime needs text"},
      {"0 dialog 113 check 1043 on", "events:1: too many words after dialog check"},
      {"0 dialog 110 select 1021", "events:1: select needs an item index"},
      {"0 dialog 110 key 1 space", "events:1: dialog key needs enter, escape, tab, shift+tab, up, down, left or right"},
      {"0 dialog 110 key 1 Tab", "events:1: dialog key needs enter, escape, tab, shift+tab, up, down, left or right"},
      {"0 dialog 110 key 1 tab twice", "events:1: too many words after dialog key"},
      {"0 dialog 110 press 1 2", "events:1: too many words after dialog press"},
      {"0 shot", "events:1: shot needs a name"},
      {"0 shot ../title", "events:1: a shot name is a plain file name"},
      {"0 char \xff\xfe", "events:1: not UTF-8"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptedEvent> events{ScriptedEvent::WheelAt(0, 1)};
    std::string error;
    EXPECT_FALSE(Headless::ParseEventScript(c.script, 0, &events, &error)) << c.script;
    EXPECT_EQ(error, c.error) << c.script;
    EXPECT_EQ(events.size(), 1u) << "a failed parse leaves the events alone: " << c.script;
  }
}

// The records name an answer by the word that scripts it; a result no word gives stays a number.
TEST_F(EventScriptParserTest, AnswerWordsNameTheResultsTheyScript) {
  const struct {
    const char* word;
    int result;
  } cases[] = {{"ok", IDOK},       {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
               {"ignore", IDIGNORE}, {"yes", IDYES},       {"no", IDNO}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const auto events = Parse(std::string("0 answer ") + c.word, 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, c.result);
    // The name must come back as the very word the script used.
    EXPECT_EQ(Headless::MessageBoxAnswerName(c.result), c.word);
  }
  EXPECT_EQ(Headless::MessageBoxAnswerName(0), "0");
  EXPECT_EQ(Headless::MessageBoxAnswerName(-1), "-1");
}

// Start 1000 shifts every time: "100" becomes 1100, and "+50" is 50 after the previous line, 1150.
// A press or click also yields a release 17 ms later, at 1117 and 1167. A byte-order mark, CRLF
// line ends, blank lines and comments are skipped. A comment after a key's words is dropped, but
// dialog text keeps " # kept" and char keeps "あ#b".
TEST_F(EventScriptParserTest, TimesCommentsAndArguments) {
  const auto events = Parse(
      "\xEF\xBB\xBF# a comment\r\n"
      "100 key F10 press  # trailing comment\n"
      "+50 click 10 20 right\n"
      "\n"
      "200 char あ#b\n"
      "+0 dialog 110 text 1023 コメント # kept\n"
      "+0 dialog 110 select 1021 3\n"
      "+0 answer no\n"
      "300 shot title",
      1000);
  // Ten events from seven event lines: the key press gives a down and an up, and the click gives a
  // move, a button down and a button up.
  ASSERT_EQ(events.size(), 10u);
  EXPECT_EQ(events[0].kind, Kind::Key);
  EXPECT_EQ(events[0].at, 1100u);
  EXPECT_TRUE(events[0].down);
  // The key word F10 yields both the code and the wparam checked here.
  EXPECT_EQ(events[0].code, 0x44);
  EXPECT_EQ(events[0].wparam, 0x79u);
  EXPECT_EQ(events[1].at, 1117u);  // a press is held one frame
  EXPECT_FALSE(events[1].down);
  EXPECT_EQ(events[2].kind, Kind::MouseMove);
  EXPECT_EQ(events[2].at, 1150u);
  EXPECT_EQ(events[3].code, 1);  // the right button
  EXPECT_EQ(events[4].at, 1167u);
  EXPECT_EQ(events[5].text, u"あ#b");
  EXPECT_EQ(events[6].action.text, u"コメント # kept");
  EXPECT_EQ(events[7].action.kind, DialogAction::Kind::Select);
  EXPECT_EQ(events[7].action.index, 3);
  // On dialog lines, code holds the dialog id.
  EXPECT_EQ(events[7].code, 110);
  EXPECT_EQ(events[8].code, IDNO);
  EXPECT_EQ(events[9].name, "title");
  EXPECT_EQ(events[9].at, 1300u);
}

// The scroll code goes into action.code and the thumb position into action.index; spin up and down
// become 1 and -1.
TEST_F(EventScriptParserTest, TheDialogVerbsOfCheckBoxesTrackbarsUpDownsAndInputMethods) {
  const auto events = Parse(
      "0 dialog 113 check 1043\n"
      "+0 dialog 113 scroll 1032 TB_PAGEUP\n"
      "+0 dialog 113 scroll 1033 TB_THUMBPOSITION 40\n"
      "+0 dialog 112 spin 1026 up\n"
      "+0 dialog 112 spin 1026 down\n"
      "+0 dialog 116 ime 1061 山田 #1\n");
  ASSERT_EQ(events.size(), 6u);
  using Action = DialogAction::Kind;
  EXPECT_EQ(events[0].action.kind, Action::Check);
  EXPECT_EQ(events[0].action.control, 1043);
  EXPECT_EQ(events[1].action.kind, Action::Scroll);
  EXPECT_EQ(events[1].action.code, win::TB_PAGEUP);
  EXPECT_EQ(events[2].action.code, win::TB_THUMBPOSITION);
  EXPECT_EQ(events[2].action.index, 40);
  EXPECT_EQ(events[3].action.kind, Action::Spin);
  EXPECT_EQ(events[3].action.code, 1);
  EXPECT_EQ(events[4].action.code, -1);
  EXPECT_EQ(events[5].action.kind, Action::Ime);
  EXPECT_EQ(events[5].action.text, u"山田 #1");  // the rest of the line, '#' included
  EXPECT_EQ(events[5].code, 116);
}

// Every key word of the dialog's key action, in the order of the keys.
TEST_F(EventScriptParserTest, TheDialogKeyWordsNameEachKey) {
  const auto events = Parse(
      "0 dialog 113 key 1028 enter\n"
      "+0 dialog 113 key 1028 escape\n"
      "+0 dialog 113 key 1028 tab\n"
      "+0 dialog 113 key 1028 shift+tab\n"
      "+0 dialog 113 key 1028 up\n"
      "+0 dialog 113 key 1028 down\n"
      "+0 dialog 113 key 1028 left\n"
      "+0 dialog 113 key 0 right\n");
  using Key = DialogAction::Key;
  // In the same order as the script lines, so index i checks line i + 1.
  const std::vector<Key> keys = {Key::Enter, Key::Escape, Key::Tab, Key::ShiftTab,
                                 Key::Up, Key::Down, Key::Left, Key::Right};
  ASSERT_EQ(events.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(events[i].action.kind, DialogAction::Kind::Key) << i;
    EXPECT_EQ(events[i].action.key, keys[i]) << i;
  }
  EXPECT_EQ(events[0].action.control, 1028);
  EXPECT_EQ(events[7].action.control, 0);  // the focused control
}

// Every line at time 0 has taken effect by the time the queue is drained below, while the shot at
// 20 runs only after the virtual clock has been advanced to 20 and the queue is peeked again.
TEST_F(EventScriptParserTest, DeliveredVerbsReachTheTargetWindowBoxesAndDialogs) {
  win::WNDCLASSEXW window_class;
  window_class.lpfnWndProc = Record;
  window_class.lpszClassName = u"TOVI";
  win::RegisterClassExW(&window_class);
  const win::HWND window = win::CreateWindowExW(0, u"TOVI", u"", win::WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                                                nullptr, nullptr, nullptr);
  const win::HMENU bar = win::CreateMenu();
  win::AppendMenuW(bar, win::MF_STRING, 40010, u"セーブ");
  win::SetMenu(window, bar);
  win::EnableMenuItem(bar, 40010, win::MF_GRAYED);
  // Command, char, key and close lines are delivered to this window.
  Headless::SetEventTarget(window);
  std::vector<std::string> shots;
  Headless::SetShotHandler([&](const std::string& name) { shots.push_back(name); });

  Headless::ScriptEvents(Parse(
      "0 command 40010\n"  // grayed: nothing
      "0 command 40012\n"  // no item: posted
      "0 char ab\n"
      "0 key Alt down\n"
      "0 key Enter down\n"
      "0 answer no\n"
      "0 dialog 110 press 1\n"
      "0 shot one\n"
      "0 close\n"
      "20 shot two"));
  win::MSG msg;
  while (win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessageW(&msg);
  // With Alt held, Enter also arrives as WM_SYSKEYDOWN; the answer, dialog and shot lines add none
  // of the compared message kinds.
  const std::vector<std::pair<uint32_t, win::WPARAM>> expected{{win::WM_COMMAND, 40012}, {win::WM_CHAR, u'a'},
                                                               {win::WM_CHAR, u'b'},     {win::WM_SYSKEYDOWN, 0x12},
                                                               {win::WM_SYSKEYDOWN, 0x0D}, {win::WM_CLOSE, 0}};
  std::vector<std::pair<uint32_t, win::WPARAM>> seen;
  // Only these kinds are compared; any other message Record saw is left out.
  for (const auto& m : g_messages) {
    if (m.first == win::WM_COMMAND || m.first == win::WM_CLOSE || m.first == win::WM_CHAR ||
        m.first == win::WM_SYSKEYDOWN || m.first == win::WM_KEYDOWN) {
      seen.push_back(m);
    }
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(shots, std::vector<std::string>{"one"});
  // The queued "answer no" is taken by the next box.
  EXPECT_EQ(MessageBox(nullptr, u"?", u"?", MB_YESNO), IDNO);
  // The held dialog line waits for its dialog.
  DialogTemplate dialog;
  dialog.id = 110;
  dialog.controls = {{1, ControlKind::PushButton, u"OK", {0, 0, 10, 10}, 0}};
  // The template is registered only after the script ran, so the dialog line did not need the
  // dialog to exist when it was scheduled.
  RegisterDialogTemplate(dialog);
  auto proc = [](win::HWND dialog_window, uint32_t message, win::WPARAM wparam, win::LPARAM) -> win::INT_PTR {
    if (message == win::WM_COMMAND && win::LOWORD(wparam) == 1) win::EndDialog(dialog_window, 5);
    return 0;
  };
  // The held press of control 1 is played once dialog 110 opens, and the procedure ends it with 5.
  EXPECT_EQ(win::DialogBoxParamW(nullptr, win::MAKEINTRESOURCEW(110), nullptr, proc, 0), 5);
  // The shot at 20 fires once the clock reaches 20 and a message is peeked.
  Headless::AdvanceClock(20);
  win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE);
  EXPECT_EQ(shots, (std::vector<std::string>{"one", "two"}));
}

}  // namespace
