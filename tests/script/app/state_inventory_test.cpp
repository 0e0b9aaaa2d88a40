// The inventory of the program-wide state: every variable that a library of the program keeps at
// namespace scope or as a static (a function's too), as the library's symbol table lists it, is an
// entry of its tree's owner or a listed exception with its reason. The symbol table is exact where a
// scan of the sources is not: it sees every definition the compiler made, whatever its spelling.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/platform_state.h"
#include "script/app/global_state.h"

namespace {

// A variable of a library, by the name its entry has (StateEntry::name).
struct Variable {
  std::string library;  // the library's file name
  std::string name;
};

// The demangled name with the anonymous namespaces and the ABI tags left out and each function's
// parameters shown as "()".
std::string PlainName(std::string_view demangled) {
  std::string name(demangled);
  for (const std::string_view cut : {"(anonymous namespace)::", "[abi:cxx11]"}) {
    for (size_t at = name.find(cut); at != std::string::npos; at = name.find(cut)) name.erase(at, cut.size());
  }
  std::string plain;
  int depth = 0;
  for (const char c : name) {
    if (c == '(') {
      if (depth++ == 0) plain += "()";
    } else if (c == ')') {
      --depth;
    } else if (depth == 0) {
      plain += c;
    }
  }
  return plain;
}

std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first, last - first + 1));
}

// The writable variables that the library defines: objects in the data, bss and thread-local
// sections (the read-only data left out), from `nm -f sysv -C --defined-only`. One of a file's own
// (a local symbol) is named "file.cpp:name".
std::vector<Variable> LibraryVariables(const std::string& library, size_t* symbols) {
  const std::string command = std::string(TOVI_NM) + " -f sysv -C --defined-only '" + library + "' 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
  std::vector<Variable> variables;
  if (!pipe) return variables;
  const std::string file_name = library.substr(library.rfind('/') + 1);
  std::string member;
  char buffer[4096];
  std::string line;
  while (std::fgets(buffer, sizeof buffer, pipe.get())) {
    line += buffer;
    if (line.back() != '\n') continue;  // a longer line goes on in the next read
    line.pop_back();
    const std::string text = std::move(line);
    line.clear();
    if (text.starts_with("Symbols from ")) {
      const size_t open = text.rfind('[');
      member = text.substr(open + 1, text.rfind(']') - open - 1);
      if (member.ends_with(".o")) member.resize(member.size() - 2);
      continue;
    }
    // name|value|class|type|size|line|section, the name first (it may hold '|' itself).
    std::vector<std::string> fields;
    size_t end = text.size();
    for (int i = 0; i < 6; ++i) {
      if (end == 0) break;
      const size_t bar = text.rfind('|', end - 1);
      if (bar == std::string::npos) break;
      fields.insert(fields.begin(), Trim(std::string_view(text).substr(bar + 1, end - bar - 1)));
      end = bar;
    }
    if (fields.size() != 6) continue;
    ++*symbols;
    const std::string name = Trim(std::string_view(text).substr(0, end));
    const std::string& symbol_class = fields[1];
    const std::string& type = fields[2];
    const std::string& section = fields[5];
    if (type != "OBJECT" && type != "TLS") continue;
    const bool writable = section.starts_with(".bss") || section.starts_with(".tbss") || section.starts_with(".tdata") ||
                          (section.starts_with(".data") && !section.starts_with(".data.rel.ro"));
    if (!writable) continue;
    // What the compiler and the sanitizers add: guards of statics, their own globals.
    if (name.starts_with("guard variable for ") || name.starts_with("__odr_asan") || name.starts_with("DW.ref.") ||
        name.starts_with("__tls_guard") || name.starts_with("TLS init function")) {
      continue;
    }
    const bool local = !symbol_class.empty() && std::islower(static_cast<unsigned char>(symbol_class[0])) &&
                       symbol_class != "u" && symbol_class != "v";
    variables.push_back({file_name, local ? member + ":" + PlainName(name) : PlainName(name)});
  }
  return variables;
}

// The variables that are no part of the program-wide state, with the reason.
const std::map<std::string, std::string> kNotState = {
    // The engine base.
    {"act.cpp:g_free_head", "the free list over the task nodes, which InitACT rebuilds"},
    {"act.cpp:g_walk", "the children being walked, valid below g_walk_top"},
    {"cstringw.cpp:g_empty", "the shared empty string: a constant whose count is pinned"},
    {"PoolAllocated<TextScript::ExprNode>::Pool()::pool", "the memory of its objects, which own what is in use"},
    {"PoolAllocated<TextScript::ParamCell>::Pool()::pool", "the memory of its objects, which own what is in use"},
    {"PoolAllocated<TextScript::ScriptVariable>::Pool()::pool", "the memory of its objects, which own what is in use"},
    {"PoolAllocated<ScriptStateNode_App>::Pool()::pool", "the memory of its objects, which own what is in use"},
    // The script engine.
    {"TextScript::g_szToken", "the lexer's token buffer, written before each read"},
    {"compiler.cpp:TextScript::g_pageBreaks", "set only while Compile runs (a scope guard clears it)"},
    {"keywords.cpp:TextScript::FindKeyword()::slots", "the keyword index, made once from the constant table"},
    {"script_text.cpp:TextScript::ThreadTable()::table", "a thread's character table, made once from constants"},
    // The pixel kernels and the drawing.
    {"g_AddTable16", "a lookup table computed from constants"},
    {"g_SubTable16", "a lookup table computed from constants"},
    {"g_BlendTable16", "a lookup table computed from constants"},
    {"g_Rgb555Expand", "a lookup table computed from constants"},
    {"display.cpp:g_devices", "the display device table, valid below g_device_count"},
    {"display.cpp:g_modes", "the display mode table, valid below g_mode_count"},
    // The sound engine.
    {"sound_channels.cpp:g_csSound", "the sound lock"},
    {"sound_channels.cpp:t_nSoundLockDepth", "a thread's holds of the sound lock, none outside it"},
    {"sound_engine.cpp:SoundThread()::thread", "the service thread's object, stopped by the sound's shutdown"},
    {"ogg_stream.cpp:OV_CALLBACKS_DEFAULT", "the Ogg library header's callback table, never written"},
    {"ogg_stream.cpp:OV_CALLBACKS_NOCLOSE", "the Ogg library header's callback table, never written"},
    {"ogg_stream.cpp:OV_CALLBACKS_STREAMONLY", "the Ogg library header's callback table, never written"},
    {"ogg_stream.cpp:OV_CALLBACKS_STREAMONLY_NOCLOSE", "the Ogg library header's callback table, never written"},
    // The game.
    {"global_state.cpp:GlobalStateEntries()::entries", "the list of the program-wide state itself"},
    {"global_state.cpp:RunSeededStateEntries()::entries", "the list of the run-seeded state itself"},
    {"story_run.cpp:g_frame_host", "holds nothing: the frame function's script host"},
    {"assert_box.cpp:g_mainThread", "the main thread's id, set by every start: one thread in a process"},
    {"backlog.cpp:BacklogScreen::DrawFace()::text", "the backlog face's text buffer, written before each draw"},
    {"gallery_page.cpp:GalleryScreen::Entries() const::kNone", "an empty list, never written"},
    {"run_host.cpp:g_no_host", "the host of a game that runs without one: it holds nothing"},
    {"run_host.cpp:g_host", "the run's host, installed by the run around the program for its whole length"},
    // The run around the program (src/run): made from the process's environment and written once
    // when the process ends, outside the starts and shutdowns of the game.
    {"headless_run.cpp:g_events", "the run's event script, read from the environment by each run"},
    {"headless_run.cpp:g_script_start", "the headless run's clock"},
    {"headless_run.cpp:g_last_event", "the headless run's clock"},
    {"headless_run.cpp:g_audio_rate", "the headless run's audio pull"},
    {"headless_run.cpp:g_audio_frames", "the headless run's audio pull"},
    {"run_records.cpp:g_settings", "the run's settings, given by each run"},
    {"run_records.cpp:g_record", "the run's records"},
    {"run_records.cpp:g_started", "the run's records"},
    {"run_records.cpp:g_second_instance", "the run's records"},
    {"run_records.cpp:g_write_failed", "the run's records"},
    {"run_records.cpp:g_window", "the run's records"},
    {"run_records.cpp:g_menu_lines", "the run's records"},
    {"run_records.cpp:g_sound_lines", "the run's records"},
    {"run_records.cpp:g_target", "the run's records"},
    // The platform core. The installed back end and its seams: each run's entry and each test main
    // install theirs, and ResetPlatformForTests installs none.
    {"backend.cpp:Platform::g_backend", "the installed back end, which its run or test main installs"},
    {"clock.cpp:Platform::g_source", "the installed back end's clock, set only with it"},
    {"message_box.cpp:Platform::State()::state", "the installed back end's box handler, set only with it"},
    {"message_box.cpp:Platform::g_main_thread", "the main thread's id, set when the process starts"},
    {"debug_output.cpp:Platform::g_lock", "the debug output's lock"},
    {"dialog_template.cpp:Platform::Templates()::templates", "the dialog templates, registered once by the program"},
    {"font.cpp:Platform::Library()::library", "the font library's handle, made once for the process"},
    {"font.cpp:Platform::InitFontConfig()::ready", "fontconfig's start, once for the process"},
    {"font.cpp:Platform::g_font_config_shared", "set once the desktop toolkit uses fontconfig, for the process"},
    {"mapped_file.cpp:Platform::MappingGranularity()::granularity", "the system's page granularity, read once"},
    {"signals.cpp:Platform::InstallTerminationHandlers()::installed", "the handlers, installed once for the process"},
    {"text_codec.cpp:Platform::FromCp932()::converter", "a text codec's converter, made once"},
    {"text_codec.cpp:Platform::ToCp932()::converter", "a text codec's converter, made once"},
    {"window.cpp:win::GetStockBrush()::stock_brushes", "the stock brushes' addresses, never written"},
};

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in{std::string(text)};
  for (std::string part; std::getline(in, part, separator);) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

std::vector<Variable> ProgramVariables() {
  std::vector<Variable> all;
  for (const std::string& library : Split(TOVI_STATE_LIBRARIES, '|')) {
    size_t symbols = 0;
    const std::vector<Variable> variables = LibraryVariables(library, &symbols);
    EXPECT_GT(symbols, 0u) << library << ": no symbols read (is " << TOVI_NM << " there?)";
    all.insert(all.end(), variables.begin(), variables.end());
  }
  return all;
}

TEST(StateInventory, NamesAreTheSymbolTablesOwn) {
  EXPECT_EQ(PlainName("TextScript::(anonymous namespace)::g_RunError"), "TextScript::g_RunError");
  EXPECT_EQ(PlainName("g_FontList[abi:cxx11]"), "g_FontList");
  EXPECT_EQ(PlainName("TextScript::FindKeyword(std::basic_string_view<char16_t, std::char_traits<char16_t> >)::slots"),
            "TextScript::FindKeyword()::slots");
  EXPECT_EQ(PlainName("(anonymous namespace)::BacklogScreen::DrawFace(unsigned long)::text"),
            "BacklogScreen::DrawFace()::text");
}

TEST(StateInventory, EveryVariableOfTheProgramIsAnEntryOrAnException) {
  std::set<std::string> entries;
  const std::vector<StateEntry> platform = Platform::PlatformStateEntries();
  for (const std::span<const StateEntry> list : {GlobalStateEntries(), RunSeededStateEntries(), std::span(platform)}) {
    for (const StateEntry& entry : list) EXPECT_TRUE(entries.insert(entry.name).second) << entry.name << ": an entry twice";
  }
  std::set<std::string> defined;
  for (const Variable& variable : ProgramVariables()) {
    defined.insert(variable.name);
    const bool entry = entries.contains(variable.name);
    const bool exception = kNotState.contains(variable.name);
    EXPECT_TRUE(entry || exception) << variable.library << ": " << variable.name
                                    << " is neither an entry of its tree's program-wide state nor an exception";
    EXPECT_FALSE(entry && exception) << variable.name << ": an entry and an exception";
  }
  // The other way: every entry stands for a variable that a library defines (its entry keeps it);
  // so does every exception in a build without optimisation, which keeps every definition (an
  // optimised one drops the variables that nothing uses).
  for (const std::string& name : entries) EXPECT_TRUE(defined.contains(name)) << "entry " << name << " is no variable";
  if (!TOVI_KEEPS_EVERY_VARIABLE) return;
  for (const auto& [name, reason] : kNotState) EXPECT_TRUE(defined.contains(name)) << "exception " << name << " is no variable";
}

}  // namespace
