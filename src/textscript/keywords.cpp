#include "textscript/keywords.h"

#include <array>
#include <cstdint>

#include "textscript/text_util.h"

namespace TextScript {

// Searched in this order.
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
  bool operator==(const PackedName&) const = default;
};

PackedName Pack(std::u16string_view name) {
  PackedName packed;
  if (name.empty() || name.size() > 4) return packed;
  for (char16_t unit : name) packed.units = packed.units << 16 | ToUpperAscii(unit);
  packed.length = name.size();
  return packed;
}

}  // namespace

Token FindKeyword(std::u16string_view name) {
  // Every row is upper-case and one to four units long, so comparing packed names is the same as
  // comparing the names without regard to case.
  static const auto packedRows = [] {
    std::array<PackedName, kKeywordCount> rows{};
    for (size_t i = 0; i < kKeywordCount; ++i) rows[i] = Pack(g_KeywordTable[i].name);
    return rows;
  }();
  const PackedName packed = Pack(name);
  if (packed.length == 0) return TOKEN_END;
  for (size_t i = 0; i < kKeywordCount; ++i) {
    if (packedRows[i] == packed) return g_KeywordTable[i].token;
  }
  return TOKEN_END;
}

}  // namespace TextScript
