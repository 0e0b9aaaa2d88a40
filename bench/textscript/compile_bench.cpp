// Compiling a generated script of 256 KiB to 4 MiB: the throughput stays flat as the script grows,
// so the compiler has no quadratic step.
#include <benchmark/benchmark.h>

#include <string>

#include "lib/utf16.h"
#include "textscript/script_model.h"
#include "textscript/variables.h"

namespace {

// One page of a story: every kind of line the compiler meets, a label of its own, texts joined
// over two lines and a page break of blank, comment and heading lines. About 600 bytes.
std::string Page(int number) {
  std::string n = std::to_string(number);
  std::u16string page = u".LAB page" + AnsiToWideString(n) + u"\r\n";
  page += u".GRP bg_" + AnsiToWideString(std::to_string(number % 40)) + u" 2\r\n";
  page += u".CHR girl_a\r\n.WAV wave01\r\n@v_" + AnsiToWideString(n) + u"\r\n";
  page += u"「ここまで来たのね」と、彼女は小さく笑った。\r\n";
  page += u"　窓の外では、雨が静かに降り続いている。\r\n";
  page += u".PST score + 1\r\n.PST flag_" + AnsiToWideString(std::to_string(number % 26)) + u" = 1\r\n";
  page += u".PJP score > 10 page" + AnsiToWideString(std::to_string(number + 2)) + u"\r\n";
  page += u".SEL page" + AnsiToWideString(std::to_string(number + 1)) + u" 先へ進む\r\n";
  page += u".CLM 心の声がささやく。 // 注釈\r\n.IVG 3\r\n.RST a\r\n.S1A face_01\r\n.S1M\r\n";
  page += u"彼女はゆっくりと振り返り、こちらを見つめた。\r\n";
  page += u"\r\n// ---- 区切り ----\r\n＃ 見出し\r\n\r\n";
  return WideToAnsiString(page);
}

std::string Script(size_t bytes) {
  std::string script;
  for (int number = 0; script.size() < bytes; ++number) script += Page(number);
  return script;
}

void BM_Compile(benchmark::State& state) {
  const std::string script = Script(static_cast<size_t>(state.range(0)));
  size_t nodes = 0;
  for (auto _ : state) {
    TextScript::ScriptStateGroup group;
    group.Compile(script.data(), script.size(), "bench.txt");
    nodes = static_cast<size_t>(group.count);
    benchmark::DoNotOptimize(group.Tail());
  }
  TextScript::g_LiveVariables.Clear();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(script.size()));
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_Compile)->Arg(256 << 10)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
