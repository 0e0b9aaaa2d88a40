// The guide for game authors (docs/authoring.md) against the code it describes: its command table
// against the compiler's keyword table, its config.xml table against the names the configuration
// reader asks for and the defaults it gives, its examples of lists against what the reader reads, its
// dialog table against the game's dialogs, its error captions and window title against the program's,
// its table of iv.txt's operators against the table reader, and its names of the window's buttons
// against the labels of the SYSTEM drawing. A difference fails with what differs; the checks are also
// run on the guide with a row taken out or changed, to show that they see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lib/error.h"
#include "lib/xml/xml_document.h"
#include "platform/system/text_codec.h"
#include "script/app/startup.h"
#include "script/app/win_app.h"
#include "script/base/utilities.h"
#include "script/text/system_picture_layout.h"
#include "temp_folder.h"
#include "textscript/iv_table.h"
#include "textscript/script_model.h"
#include "platform/dialog/dialog_template.h"
#include "script/app/driver_dialog.h"
#include "script/dialogs/debug_window.h"
#include "script/dialogs/name_dialogs.h"
#include "script/dialogs/sound_settings_dialog.h"
#include "script/dialogs/system_settings_dialog.h"
#include "script/screens/save_load_dialog.h"
#include "script/base/game_config.h"
#include "textscript/keywords.h"

namespace {

const std::filesystem::path kSourceDir = TOVI_SOURCE_DIR;

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines from the heading "<marks> <title>" up to the next heading of that level or above.
std::string Section(const std::string& guide, const std::string& title, const std::string& marks = "##") {
  std::string section;
  bool inside = false;
  for (const std::string& line : Lines(guide)) {
    const size_t level = line.find_first_not_of('#');
    if (level > 0 && level <= marks.size() && line[level] == ' ') {
      inside = line == marks + " " + title;
    }
    if (inside) section += line + "\n";
  }
  return section;
}

// The text of each pair of backticks in the text.
std::vector<std::string> Quoted(const std::string& text) {
  std::vector<std::string> quoted;
  for (size_t open = text.find('`'); open != std::string::npos; open = text.find('`', open)) {
    const size_t close = text.find('`', open + 1);
    if (close == std::string::npos) break;
    quoted.push_back(text.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  return quoted;
}

// The cells of a table row "| a | b | c |".
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  for (size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '|') {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return cells;
}

std::vector<std::string> Difference(const std::set<std::string>& a, const std::set<std::string>& b) {
  std::vector<std::string> only_in_a;
  for (const std::string& name : a) {
    if (!b.contains(name)) only_in_a.push_back(name);
  }
  return only_in_a;
}

// ---- Commands ----

// The rows of the command reference whose first cell is a command: "| `.GRP` | ...".
std::set<std::string> GuideCommands(const std::string& guide) {
  std::set<std::string> commands;
  for (const std::string& row : Lines(Section(guide, "The story script"))) {
    if (!row.starts_with("| `.")) continue;
    const std::vector<std::string> quoted = Quoted(Cells(row)[0]);
    if (!quoted.empty()) commands.insert(quoted[0].substr(1));
  }
  return commands;
}

std::set<std::string> CompilerKeywords() {
  std::set<std::string> keywords;
  for (const TextScript::Keyword& keyword : TextScript::g_KeywordTable) {
    std::string name;
    for (const char16_t* unit = keyword.name; *unit; ++unit) name += static_cast<char>(*unit);
    keywords.insert(name);
  }
  return keywords;
}

std::string Guide() { return ReadText(kSourceDir / "docs" / "authoring.md"); }

// The guide without the row that starts with `row_start`.
std::string WithoutRow(const std::string& guide, const std::string& row_start) {
  std::string kept;
  for (const std::string& line : Lines(guide)) {
    if (!line.starts_with(row_start)) kept += line + "\n";
  }
  return kept;
}

TEST(GuideDrift, EveryCommandOfTheCompilerIsInTheGuideAndNoOther) {
  const std::set<std::string> guide = GuideCommands(Guide());
  const std::set<std::string> compiler = CompilerKeywords();
  EXPECT_EQ(compiler.size(), TextScript::kKeywordCount);
  EXPECT_EQ(Difference(compiler, guide), std::vector<std::string>{}) << "commands the guide does not describe";
  EXPECT_EQ(Difference(guide, compiler), std::vector<std::string>{}) << "commands the compiler does not know";
}

TEST(GuideDrift, CommandCheckSeesARowTakenOutOrAdded) {
  const std::string guide = Guide();
  EXPECT_EQ(Difference(CompilerKeywords(), GuideCommands(WithoutRow(guide, "| `.GRP`"))),
            std::vector<std::string>{"GRP"});
  EXPECT_EQ(Difference(CompilerKeywords(), GuideCommands(WithoutRow(guide, "| `.S2M`"))),
            std::vector<std::string>{"S2M"});
  const std::string extra = "## The story script\n| `.ZZZ` | none | nothing | `.ZZZ` |\n";
  EXPECT_EQ(Difference(GuideCommands(guide + extra), CompilerKeywords()), std::vector<std::string>{"ZZZ"});
}

// ---- config.xml ----

// The names of the config.xml table: the parts of each element path of the first cell, the attribute
// of the second cell ("-" for none), and every quoted word of the rows (the values an attribute takes).
struct ConfigTable {
  std::set<std::string> elements_and_attributes;
  std::set<std::string> quoted_words;
};

ConfigTable GuideConfigTable(const std::string& guide) {
  ConfigTable table;
  const std::regex word("[A-Za-z]+");
  for (const std::string& row : Lines(Section(guide, "config.xml"))) {
    if (!row.starts_with("| `")) continue;
    const std::vector<std::string> cells = Cells(row);
    for (size_t column = 0; column < 2 && column < cells.size(); ++column) {
      for (const std::string& quoted : Quoted(cells[column])) {
        for (std::sregex_iterator it(quoted.begin(), quoted.end(), word), end; it != end; ++it) {
          table.elements_and_attributes.insert(it->str());
        }
      }
    }
    for (const std::string& quoted : Quoted(row)) {
      if (std::regex_match(quoted, word)) table.quoted_words.insert(quoted);
    }
  }
  return table;
}

// Every element, attribute and value name that the configuration reader asks for: the plain word
// literals and element paths of game_config.cpp, and the sections that the screens name when they
// read their layouts.
std::set<std::string> ReaderNames() {
  std::set<std::string> names;
  const std::regex word("[A-Za-z]+");
  const std::regex path_literal(R"re(u"(/?[A-Za-z]+(/[A-Za-z]+)*/?)")re");
  const std::string reader = ReadText(kSourceDir / "src" / "script" / "base" / "game_config.cpp");
  EXPECT_FALSE(reader.empty());
  for (std::sregex_iterator it(reader.begin(), reader.end(), path_literal), end; it != end; ++it) {
    const std::string path = (*it)[1].str();
    for (std::sregex_iterator part(path.begin(), path.end(), word), none; part != none; ++part) names.insert(part->str());
  }
  const std::regex section_read(R"re(ReadGalleryLayout\([^;]*u"([A-Za-z]+)"\))re");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kSourceDir / "src" / "script")) {
    if (entry.path().extension() != ".cpp") continue;
    const std::string source = ReadText(entry.path());
    for (std::sregex_iterator it(source.begin(), source.end(), section_read), end; it != end; ++it) {
      names.insert((*it)[1].str());
    }
  }
  return names;
}

// Names the reader asks for that the table does not show. Names are matched alone, not with their
// elements: `thumbsize` of `sceneplay` stands for itself and for that of `cgalbum`.
std::vector<std::string> MissingFromGuide(const ConfigTable& table, const std::set<std::string>& reader) {
  std::set<std::string> shown = table.elements_and_attributes;
  shown.insert(table.quoted_words.begin(), table.quoted_words.end());
  return Difference(reader, shown);
}

TEST(GuideDrift, EveryConfigNameOfTheReaderIsInTheGuideAndNoOther) {
  const ConfigTable table = GuideConfigTable(Guide());
  const std::set<std::string> reader = ReaderNames();
  // The reader's sections are among what it asks for.
  for (const char* name : {"system", "cgalbum", "sceneplay", "thumbsize", "credit"}) EXPECT_TRUE(reader.contains(name)) << name;
  EXPECT_EQ(MissingFromGuide(table, reader), std::vector<std::string>{}) << "names the guide does not describe";
  EXPECT_EQ(Difference(table.elements_and_attributes, reader), std::vector<std::string>{})
      << "elements or attributes the reader does not read";
}

TEST(GuideDrift, ConfigCheckSeesARowTakenOutOrAdded) {
  const std::string guide = Guide();
  const std::set<std::string> reader = ReaderNames();
  EXPECT_EQ(MissingFromGuide(GuideConfigTable(WithoutRow(guide, "| `system/ending` | `credit`")), reader),
            (std::vector<std::string>{"credit", "ending"}));
  EXPECT_EQ(MissingFromGuide(GuideConfigTable(WithoutRow(guide, "| `system/backlog/face` | `number`")), reader),
            std::vector<std::string>{"number"});
  const std::string extra = "## config.xml\n| `system/voice` | `speed` | nothing | 0 to 1 |\n";
  EXPECT_EQ(Difference(GuideConfigTable(guide + extra).elements_and_attributes, reader),
            (std::vector<std::string>{"speed", "voice"}));
}

// ---- config.xml defaults ----

// The numbers of the "default" column of the config.xml table, by element and attribute: the first
// run of numbers of the cell ("required; 0,0" gives "0,0"). Cells without a number are left out.
std::map<std::string, std::string> GuideConfigDefaults(const std::string& guide) {
  std::map<std::string, std::string> defaults;
  const std::regex numbers("-?[0-9]+(,-?[0-9]+)*");
  for (const std::string& row : Lines(Section(guide, "config.xml"))) {
    if (!row.starts_with("| `")) continue;
    const std::vector<std::string> cells = Cells(row);
    if (cells.size() < 5) continue;
    const std::vector<std::string> element = Quoted(cells[0]);
    const std::vector<std::string> attribute = Quoted(cells[1]);
    std::smatch found;
    if (element.empty() || attribute.empty() || !std::regex_search(cells[3], found, numbers)) continue;
    defaults[element[0] + " " + attribute[0]] = found.str();
  }
  return defaults;
}

// A config.xml whose every number is `number` (a word that is no number shows the defaults), with
// the optional attributes left out when `number` is empty.
std::string ConfigWithNumbers(const std::string& number) {
  const auto attribute = [&](const char* name) { return std::string(" ") + name + "=\"" + number + "\""; };
  const std::string optional = number.empty() ? "" : attribute("width") + attribute("height") + attribute("thumbsize");
  const std::string buttons = " exit=\"1,1,1,1,0,0,0,0\" prev=\"1,1,1,1,0,0,0,0\" next=\"1,1,1,1,0,0,0,0\"";
  return "<config><system><name first=\"a\" last=\"b\"/><title" + attribute("menu") + "/><ending" +
         attribute("credit") + "/><chr><pos name=\"*\"" + attribute("x") + "/></chr><chl><pos name=\"*\"" +
         attribute("x") + "/></chl><backlog><face chr=\"A\"" + attribute("number") + "/></backlog></system>" +
         "<cgalbum" + optional + buttons + "><page><cg" + attribute("pos") + " flag=\"EVA\"/></page></cgalbum></config>";
}

std::string Pair(int32_t a, int32_t b) { return std::to_string(a) + "," + std::to_string(b); }

// What the reader gives for each attribute that has a default, written as the guide writes it.
const std::map<std::string, std::function<std::string(const XmlNode&)>>& DefaultReaders() {
  static const std::map<std::string, std::function<std::string(const XmlNode&)>> readers = {
      {"system/title menu", [](const XmlNode& root) {
         CommonRecord common{};
         SystemConfig config{};
         ReadSystemSection(root, common, config);
         return Pair(config.ptTitleMenu.x, config.ptTitleMenu.y);
       }},
      {"system/ending credit", [](const XmlNode& root) {
         CommonRecord common{};
         SystemConfig config{};
         ReadSystemSection(root, common, config);
         return std::to_string(config.nEndingCount);
       }},
      {"system/chr/pos x", [](const XmlNode& root) {
         CommonRecord common{};
         SystemConfig config{};
         ReadSystemSection(root, common, config);
         return std::to_string(FindFigureX(config.rightFigures, u'A'));
       }},
      {"system/backlog/face number", [](const XmlNode& root) { return std::to_string(ReadBacklogFaces(root).at(0).row); }},
      {"cgalbum width", [](const XmlNode& root) { return std::to_string(ReadGalleryLayout(root, u"cgalbum").width); }},
      {"cgalbum height", [](const XmlNode& root) { return std::to_string(ReadGalleryLayout(root, u"cgalbum").height); }},
      {"cgalbum thumbsize", [](const XmlNode& root) {
         const GalleryLayout layout = ReadGalleryLayout(root, u"cgalbum");
         return Pair(layout.thumbLitX, layout.thumbStep);
       }},
      {"cgalbum/page/cg pos", [](const XmlNode& root) {
         const GalleryLayout layout = ReadGalleryLayout(root, u"cgalbum");
         const win::POINT pos = layout.pages.at(0).entries.at(0).pos;
         return Pair(pos.x, pos.y);
       }},
  };
  return readers;
}

std::unique_ptr<XmlNode> ParseConfig(const std::string& text) {
  std::unique_ptr<XmlNode> root = ParseXmlDocument(text.data(), text.size(), kXmlTrimText);
  EXPECT_NE(root, nullptr) << text;
  return root;
}

// Where the guide's defaults and the reader's differ: "name: guide X, reader Y", or a side missing.
std::vector<std::string> DefaultDifferences(const std::map<std::string, std::string>& guide) {
  std::vector<std::string> differences;
  const std::unique_ptr<XmlNode> unread = ParseConfig(ConfigWithNumbers("none"));
  const std::unique_ptr<XmlNode> left_out = ParseConfig(ConfigWithNumbers(""));
  if (!unread || !left_out) return {"the fixture does not parse"};
  for (const auto& [name, read] : DefaultReaders()) {
    const auto row = guide.find(name);
    if (row == guide.end()) {
      differences.push_back(name + ": no default in the guide");
      continue;
    }
    if (read(*unread) != row->second) differences.push_back(name + ": guide " + row->second + ", reader " + read(*unread));
    if (read(*left_out) != row->second && name.starts_with("cgalbum ")) {
      differences.push_back(name + " left out: guide " + row->second + ", reader " + read(*left_out));
    }
  }
  for (const auto& [name, value] : guide) {
    if (!DefaultReaders().contains(name)) differences.push_back(name + ": a default the test cannot read");
  }
  return differences;
}

TEST(GuideDrift, EveryConfigDefaultOfTheGuideIsWhatTheReaderGives) {
  EXPECT_EQ(DefaultDifferences(GuideConfigDefaults(Guide())), std::vector<std::string>{});
}

TEST(GuideDrift, ConfigDefaultCheckSeesAChangedOrMissingDefault) {
  std::string guide = Guide();
  const std::string width_row = "| `cgalbum` | `width` |";
  const size_t row = guide.find(width_row);
  ASSERT_NE(row, std::string::npos);
  const size_t cell = guide.find("| 140 |", row);
  ASSERT_NE(cell, std::string::npos);
  std::string changed = guide;
  changed.replace(cell, 7, "| 150 |");
  EXPECT_EQ(DefaultDifferences(GuideConfigDefaults(changed)),
            (std::vector<std::string>{"cgalbum width: guide 150, reader 140", "cgalbum width left out: guide 150, reader 140"}));
  std::string missing = guide;
  missing.replace(cell, 7, "|  |");
  EXPECT_EQ(DefaultDifferences(GuideConfigDefaults(missing)), std::vector<std::string>{"cgalbum width: no default in the guide"});
}

// ---- Dialogs and their controls ----

// "DIALOG CONTROL KIND" for each control row of the guide's dialog table; a row with an empty first
// cell belongs to the dialog above it.
std::set<std::string> GuideDialogControls(const std::string& guide) {
  std::set<std::string> controls;
  std::string dialog;
  for (const std::string& row : Lines(Section(guide, "The dialogs and their controls", "###"))) {
    if (!row.starts_with("| ")) continue;
    const std::vector<std::string> cells = Cells(row);
    if (cells.size() < 3) continue;
    const std::vector<std::string> dialog_id = Quoted(cells[0]);
    if (!dialog_id.empty()) dialog = dialog_id[0];
    const std::vector<std::string> control = Quoted(cells[1]);
    if (control.empty()) continue;
    std::string kind = cells[2];
    kind = kind.substr(kind.find_first_not_of(' '));
    kind = kind.substr(0, kind.find_last_not_of(' ') + 1);
    controls.insert(dialog + " " + control[0] + " " + kind);
  }
  return controls;
}

std::string KindName(Platform::ControlKind kind) {
  using Platform::ControlKind;
  switch (kind) {
    case ControlKind::Static: return "text";
    case ControlKind::Picture: return "picture";
    case ControlKind::GroupBox: return "group box";
    case ControlKind::PushButton: return "button";
    case ControlKind::CheckBox: return "check box";
    case ControlKind::RadioButton: return "radio button";
    case ControlKind::Edit: return "edit";
    case ControlKind::ListBox: return "list";
    case ControlKind::DropDownList: return "drop-down list";
    case ControlKind::Trackbar: return "slider";
    case ControlKind::UpDown: return "spin";
  }
  return "?";
}

// "DIALOG CONTROL KIND" for every control with an id of every dialog the game registers.
std::set<std::string> GameDialogControls() {
  RegisterDriverChoiceDialog();
  RegisterSaveLoadDialog();
  RegisterSystemSettingsDialog();
  RegisterSoundSettingsDialog();
  RegisterNameDialogs();
  RegisterDebugWindow();
  std::set<std::string> controls;
  for (int32_t id = 1; id <= 0xFFFF; ++id) {
    const Platform::DialogTemplate* dialog = Platform::FindDialogTemplate(id);
    if (!dialog) continue;
    for (const Platform::ControlTemplate& control : dialog->controls) {
      if (control.id < 0) continue;
      controls.insert(std::to_string(id) + " " + std::to_string(control.id) + " " + KindName(control.kind));
    }
  }
  return controls;
}

TEST(GuideDrift, EveryDialogControlOfTheGameIsInTheGuideAndNoOther) {
  const std::set<std::string> guide = GuideDialogControls(Guide());
  const std::set<std::string> game = GameDialogControls();
  EXPECT_TRUE(game.contains("116 1061 edit"));
  EXPECT_EQ(Difference(game, guide), std::vector<std::string>{}) << "controls the guide does not list";
  EXPECT_EQ(Difference(guide, game), std::vector<std::string>{}) << "controls the game does not have";
}

TEST(GuideDrift, DialogCheckSeesARowTakenOutOrChanged) {
  const std::string guide = Guide();
  const std::set<std::string> game = GameDialogControls();
  EXPECT_EQ(Difference(game, GuideDialogControls(WithoutRow(guide, "| | `1062` |"))),
            std::vector<std::string>{"116 1062 edit"});
  std::string changed = guide;
  const size_t row = changed.find("| | `1062` | edit |");
  ASSERT_NE(row, std::string::npos);
  changed.replace(row, 19, "| | `1063` | edit |");
  EXPECT_EQ(Difference(GuideDialogControls(changed), game), std::vector<std::string>{"116 1063 edit"});
}

// ---- Error captions and the window's title ----

std::string Utf8(std::u16string_view text) { return Platform::Utf16ToUtf8(text); }

// The captions of the errors table, each with the rows that name it, and where the guide's captions
// and the program's differ: a caption the program does not use, one of the program's that the table
// does not show, the box that ends the game not being the program's fixed caption, or the window's
// title not being the one the guide gives.
std::vector<std::string> CaptionDifferences(const std::string& guide) {
  std::vector<std::string> differences;
  const std::set<std::string> program = {Utf8(kExceptionCaption), Utf8(kErrorCaption), Utf8(kProgramCaption)};
  std::set<std::string> shown;
  for (const std::string& row : Lines(Section(guide, "Errors"))) {
    if (!row.starts_with("| ")) continue;
    const std::vector<std::string> cells = Cells(row);
    if (cells.size() < 3) continue;
    for (const std::string& caption : Quoted(cells[1])) {
      shown.insert(caption);
      if (!program.contains(caption)) differences.push_back("not a caption of the program: " + caption);
      // The rows of the errors that end the game, and only those, show the fixed caption.
      const bool ends = cells[2].find("the program ends") != std::string::npos;
      const bool started = cells[0].find("at the start") != std::string::npos;
      if (ends && !started && caption != Utf8(kExceptionCaption)) {
        differences.push_back("an error that ends the game under " + caption);
      }
    }
  }
  for (const std::string& caption : Difference(program, shown)) differences.push_back("not in the guide: " + caption);
  if (Section(guide, "Running your own game").find("`" + Utf8(kWindowTitle) + "`") == std::string::npos) {
    differences.push_back("the window's title is not " + Utf8(kWindowTitle));
  }
  return differences;
}

TEST(GuideDrift, ErrorCaptionsAndTheWindowTitleAreTheProgramsOwn) {
  EXPECT_EQ(CaptionDifferences(Guide()), std::vector<std::string>{});
  // The fixed caption is the program's title with the words the box adds.
  EXPECT_EQ(std::u16string(kExceptionCaption), std::u16string(kWindowTitle) + u" Exception Error");
}

TEST(GuideDrift, CaptionCheckSeesACaptionChanged) {
  const std::string guide = Guide();
  const std::string compile_row = "| a compile error of `_start.txt` or `iv.txt`; a run error of the story | `";
  const size_t row = guide.find(compile_row);
  ASSERT_NE(row, std::string::npos);
  const size_t caption = row + compile_row.size();
  const size_t caption_end = guide.find('`', caption);
  std::string changed = guide;
  changed.replace(caption, caption_end - caption, "エラー");
  EXPECT_EQ(CaptionDifferences(changed), std::vector<std::string>{"an error that ends the game under エラー"});
  std::string other = guide;
  other.replace(caption, caption_end - caption, "TOVI Error");
  EXPECT_EQ(CaptionDifferences(other), (std::vector<std::string>{"not a caption of the program: TOVI Error",
                                                                 "an error that ends the game under TOVI Error"}));
}

// ---- The conditions of iv.txt ----

// What a condition's operator means, by the words of the guide's table.
const std::map<std::string, std::function<bool(int32_t, int32_t)>>& Relations() {
  static const std::map<std::string, std::function<bool(int32_t, int32_t)>> relations = {
      {"A equals B", [](int32_t a, int32_t b) { return a == b; }},
      {"A is greater than B", [](int32_t a, int32_t b) { return a > b; }},
      {"A is greater than or equal to B", [](int32_t a, int32_t b) { return a >= b; }},
      {"A is less than B", [](int32_t a, int32_t b) { return a < b; }},
      {"A is less than or equal to B", [](int32_t a, int32_t b) { return a <= b; }},
      {"A does not equal B", [](int32_t a, int32_t b) { return a != b; }},
      {"never", [](int32_t, int32_t) { return false; }},
  };
  return relations;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The characters an operator is tried with: its first and second character.
constexpr std::string_view kOperatorFirst = "=<>!";
constexpr std::string_view kOperatorSecond = "=<>! x";

// The guide's table of operators: each two characters written, the meaning of its row; a row whose
// one character stands with "any one character" gives that character followed by each character
// tried; the row "anything else" gives the meaning of every operator the table does not name (its
// examples are left to it). Rows whose meaning the test does not know are named in `unknown`.
struct OperatorTable {
  std::map<std::string, std::string> meanings;
  std::string otherwise;
  std::vector<std::string> unknown;
};

OperatorTable GuideOperators(const std::string& guide) {
  OperatorTable table;
  for (const std::string& line : Lines(Section(guide, "The jump and judge tables (iv.txt)"))) {
    const std::string row = Trimmed(line);
    if (!row.starts_with("| ")) continue;
    const std::vector<std::string> cells = Cells(row);
    const bool otherwise = cells.size() >= 2 && cells[0].find("anything else") != std::string::npos;
    if (cells.size() < 2 || (Quoted(cells[0]).empty() && !otherwise)) continue;
    const std::string meaning = Trimmed(cells[1]);
    if (!Relations().contains(meaning)) {
      table.unknown.push_back(meaning);
      continue;
    }
    if (otherwise) {
      table.otherwise = meaning;
      continue;
    }
    const bool any_second = cells[0].find("any one character") != std::string::npos;
    for (const std::string& op : Quoted(cells[0])) {
      if (op.size() == 2) table.meanings.emplace(op, meaning);
      if (op.size() == 1 && any_second) {
        for (char second : kOperatorSecond) table.meanings.emplace(op + second, meaning);
      }
    }
  }
  return table;
}

// Whether the condition "A OP B" holds, read from an iv.txt whose judge record 1 has it alone.
bool ProgramHolds(int32_t a, const std::string& op, int32_t b) {
  const std::string text = std::string(20, '\n') + "#1\nYES\n" + std::to_string(a) + " " + op + " " +
                           std::to_string(b) + "\n";
  TextScript::ScriptStateGroup group;
  try {
    group.LoadIVTable(text.data(), text.size(), u"iv.txt");
  } catch (const ErrorObject& error) {
    ADD_FAILURE() << "iv.txt not read: " << Utf8(error.Message) << " in " << text;
    return false;
  }
  return group.judge_table.FindHolding(1) != nullptr;
}

// Every operator of the characters tried where the guide and the reader differ: "OP with A, B:
// guide G, program P"; and every row the test cannot read.
std::vector<std::string> OperatorDifferences(const OperatorTable& table) {
  std::vector<std::string> differences;
  for (const std::string& meaning : table.unknown) differences.push_back("a meaning the test does not know: " + meaning);
  if (table.otherwise.empty()) differences.push_back("no row for anything else");
  for (char first : kOperatorFirst) {
    for (char second : kOperatorSecond) {
      const std::string op{first, second};
      const auto row = table.meanings.find(op);
      const std::string& meaning = row != table.meanings.end() ? row->second : table.otherwise;
      if (!Relations().contains(meaning)) continue;
      for (const auto& [a, b] : {std::pair{1, 2}, std::pair{2, 2}, std::pair{3, 2}}) {
        const bool guide = Relations().at(meaning)(a, b);
        const bool program = ProgramHolds(a, op, b);
        if (guide != program) {
          differences.push_back("'" + op + "' with " + std::to_string(a) + ", " + std::to_string(b) + ": guide " +
                                (guide ? "holds" : "fails") + ", program " + (program ? "holds" : "fails"));
        }
      }
    }
  }
  return differences;
}

TEST(GuideDrift, ConditionOperatorsOfIvTxtAreReadAsTheGuideSays) {
  const OperatorTable table = GuideOperators(Guide());
  EXPECT_EQ(OperatorDifferences(table), std::vector<std::string>{});
  // The table names the operators that hold; "=>" is one of the equal ones.
  for (const char* op : {"==", "=>", ">>", ">=", "<<", "<=", "<>"}) EXPECT_TRUE(table.meanings.contains(op)) << op;
  EXPECT_EQ(table.meanings.at("=>"), "A equals B");
}

TEST(GuideDrift, ConditionCheckSeesAMeaningChangedOrARowTakenOut) {
  const std::string guide = Guide();
  std::string changed = guide;
  const std::string row = "| `>=` | A is greater than or equal to B |";
  const size_t at = changed.find(row);
  ASSERT_NE(at, std::string::npos);
  changed.replace(at, row.size(), "| `>=` | A is greater than B |");
  EXPECT_EQ(OperatorDifferences(GuideOperators(changed)),
            std::vector<std::string>{"'>=' with 2, 2: guide fails, program holds"});
  // Without the row of "=" and any character, "=>" and the others fall to "never".
  const std::vector<std::string> without = OperatorDifferences(GuideOperators(WithoutRow(guide, "    | `=` and")));
  EXPECT_NE(std::find(without.begin(), without.end(), "'=>' with 2, 2: guide fails, program holds"), without.end());
}

// ---- The message window's buttons ----

// The buttons of the guide's table in "The screen", top to bottom: the first word of each row.
std::vector<std::string> GuideButtonNames(const std::string& guide) {
  std::vector<std::string> names;
  for (const std::string& row : Lines(Section(guide, "The screen", "###"))) {
    if (!row.starts_with("| ") || row.starts_with("| button")) continue;
    const std::string cell = Trimmed(Cells(row)[0]);
    names.push_back(cell.substr(0, cell.find(' ')));
  }
  return names;
}

// The labels that systempic draws on the buttons of SYSTEM, in its order (the game's order).
std::vector<std::string> DrawnButtonNames() {
  TestSupport::TempFolder folder;
  const std::filesystem::path svg = folder.Path() / "SYSTEM.svg";
  EXPECT_EQ(std::system(("'" TOVI_SYSTEMPIC "' '" + svg.string() + "'").c_str()), 0);
  const std::string drawing = ReadText(svg);
  std::vector<std::string> names;
  const std::regex label("<text [^>]*>([^<]*)</text>");
  for (std::sregex_iterator it(drawing.begin(), drawing.end(), label), end; it != end; ++it) names.push_back((*it)[1]);
  return names;
}

TEST(GuideDrift, WindowButtonsAreNamedAsTheDrawingLabelsThem) {
  const std::vector<std::string> guide = GuideButtonNames(Guide());
  EXPECT_EQ(guide.size(), static_cast<size_t>(TextScript::SystemPicture::MenuButton::kCount));
  EXPECT_EQ(guide, DrawnButtonNames());
  EXPECT_EQ(guide.at(TextScript::SystemPicture::MenuButton::kSkip), "スキップ");
}

TEST(GuideDrift, ButtonCheckSeesANameChanged) {
  std::string changed = Guide();
  const size_t at = changed.find("| スキップ (skip) |");
  ASSERT_NE(at, std::string::npos);
  changed.replace(at, std::string("| スキップ").size(), "| 既読");
  std::vector<std::string> expected = DrawnButtonNames();
  expected.at(TextScript::SystemPicture::MenuButton::kSkip) = "既読";
  EXPECT_EQ(GuideButtonNames(changed), expected);
}

// ---- Lists of numbers in config.xml ----

// The rows of the guide's examples of lists: the value of `menu="..."` and what it reads as.
std::vector<std::pair<std::string, std::string>> GuideListExamples(const std::string& guide) {
  std::vector<std::pair<std::string, std::string>> examples;
  for (const std::string& row : Lines(Section(guide, "config.xml"))) {
    if (!row.starts_with("| `menu=\"")) continue;
    const std::vector<std::string> cells = Cells(row);
    const std::string written = Quoted(cells[0]).at(0);
    const size_t open = written.find('"');
    examples.emplace_back(written.substr(open + 1, written.rfind('"') - open - 1), Trimmed(cells[1]));
  }
  return examples;
}

// The title's buttons' place that the configuration reader gives for a `menu` value.
std::string ReaderMenu(const std::string& value) {
  const std::unique_ptr<XmlNode> root = ParseConfig(
      "<config><system><name first=\"a\" last=\"b\"/><title menu=\"" + value +
      "\"/><ending credit=\"0\"/><chr/><chl/></system></config>");
  if (!root) return "no document";
  CommonRecord common{};
  SystemConfig config{};
  ReadSystemSection(*root, common, config);
  return Pair(config.ptTitleMenu.x, config.ptTitleMenu.y);
}

std::vector<std::string> ListDifferences(const std::vector<std::pair<std::string, std::string>>& examples) {
  std::vector<std::string> differences;
  for (const auto& [value, read] : examples) {
    if (ReaderMenu(value) != read) differences.push_back("\"" + value + "\": guide " + read + ", reader " + ReaderMenu(value));
  }
  return differences;
}

TEST(GuideDrift, ConfigListsAreReadAsTheGuidesExamplesShow) {
  const std::vector<std::pair<std::string, std::string>> examples = GuideListExamples(Guide());
  // A blank after the comma and a blank before it are both among the examples.
  std::set<std::string> values;
  for (const auto& example : examples) values.insert(example.first);
  EXPECT_TRUE(values.contains("520, 280"));
  EXPECT_TRUE(values.contains("520 ,280"));
  EXPECT_EQ(ListDifferences(examples), std::vector<std::string>{});
}

TEST(GuideDrift, ListCheckSeesAReadingChanged) {
  std::vector<std::pair<std::string, std::string>> examples = GuideListExamples(Guide());
  for (auto& example : examples) {
    if (example.first == "520, 280") example.second = "520,0";
  }
  EXPECT_EQ(ListDifferences(examples), std::vector<std::string>{"\"520, 280\": guide 520,0, reader 520,280"});
}

}  // namespace
