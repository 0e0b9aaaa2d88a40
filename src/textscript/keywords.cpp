#include "textscript/keywords.h"

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>

#include "textscript/text_util.h"

namespace TextScript {

// Each name stands once, so the order of the rows does not decide a match.
const Keyword g_KeywordTable[kKeywordCount] = {
    {u"GRP", GRP}, {u"CHR", CHR}, {u"CHL", CHL}, {u"LAB", LAB}, {u"WAV", WAV},   {u"PST", PST},
    {u"SEL", SEL}, {u"RMS", RMS}, {u"CLM", CLM}, {u"LGR", LGR}, {u"VOI", VOI},   {u"FLS", FLS},
    {u"JMP", JMP}, {u"RJP", RJP}, {u"PJP", PJP}, {u"RSP", RSP}, {u"RST", RST},   {u"RSX", RSX},
    {u"SFS", SFS}, {u"DON", DON}, {u"DOF", DOF}, {u"TOF", TOF}, {u"IVG", IVG},   {u"SSL", SSL},
    {u"END", END}, {u"END1", END1}, {u"END2", END2}, {u"SED", SED}, {u"DGR", DGR}, {u"S1A", S1A},
    {u"S1B", S1B}, {u"S1M", S1M}, {u"S2A", S2A}, {u"S2B", S2B}, {u"S2M", S2M},
};

namespace {

// The units of a name of one to four units, upper-cased, in one number with its length beside it.
struct PackedName {
  uint64_t units = 0;
  size_t length = 0;  // 0: empty or longer than any row, so no row
  auto operator<=>(const PackedName&) const = default;
};

PackedName Pack(std::u16string_view name) {
  PackedName packed;
  if (name.empty() || name.size() > 4) return packed;
  for (char16_t unit : name) packed.units = packed.units << 16 | ToUpperAscii(unit);
  packed.length = name.size();
  return packed;
}

struct PackedRow {
  PackedName name;
  Token token;
};

}  // namespace

Token FindKeyword(std::u16string_view name) {
  // Every row is upper-case, one to four units long and unlike every other, so comparing packed
  // names is the same as comparing the names without regard to case; the rows are sorted by their
  // packed names once and searched by halves.
  static const auto sortedRows = [] {
    std::array<PackedRow, kKeywordCount> rows{};
    for (size_t i = 0; i < kKeywordCount; ++i) rows[i] = {Pack(g_KeywordTable[i].name), g_KeywordTable[i].token};
    std::sort(rows.begin(), rows.end(), [](const PackedRow& a, const PackedRow& b) { return a.name < b.name; });
    return rows;
  }();
  const PackedName packed = Pack(name);
  if (packed.length == 0) return TOKEN_END;
  auto row = std::lower_bound(sortedRows.begin(), sortedRows.end(), packed,
                              [](const PackedRow& a, const PackedName& b) { return a.name < b; });
  return row != sortedRows.end() && row->name == packed ? row->token : TOKEN_END;
}

}  // namespace TextScript
