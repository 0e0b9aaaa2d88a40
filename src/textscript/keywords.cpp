#include "textscript/keywords.h"

#include <array>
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
  bool operator==(const PackedName&) const = default;
};

PackedName Pack(std::u16string_view name) {
  PackedName packed;
  if (name.empty() || name.size() > 4) return packed;
  for (char16_t unit : name) packed.units = packed.units << 16 | ToUpperAscii(unit);
  packed.length = name.size();
  return packed;
}

struct PackedRow {
  PackedName name;  // length 0: an empty slot
  Token token = TOKEN_END;
};

// An open hash table of the rows: a row stands in the slot of its packed name's hash or, when
// that is taken, in the first free slot after it. Half the slots or more stay free, so a search
// ends after a probe or two.
constexpr size_t kSlotBits = 7;
constexpr size_t kSlots = size_t{1} << kSlotBits;
static_assert(kKeywordCount * 2 <= kSlots);

size_t SlotOf(const PackedName& name) {
  return static_cast<size_t>((name.units * 0x9E3779B97F4A7C15u) >> (64 - kSlotBits));
}

}  // namespace

Token FindKeyword(std::u16string_view name) {
  // Every row is upper-case, one to four units long and unlike every other, so comparing packed
  // names is the same as comparing the names without regard to case.
  static const auto slots = [] {
    std::array<PackedRow, kSlots> table{};
    for (const Keyword& keyword : g_KeywordTable) {
      const PackedName packed = Pack(keyword.name);
      size_t slot = SlotOf(packed);
      while (table[slot].name.length != 0) slot = (slot + 1) % kSlots;
      table[slot] = {packed, keyword.token};
    }
    return table;
  }();
  const PackedName packed = Pack(name);
  if (packed.length == 0) return TOKEN_END;
  for (size_t slot = SlotOf(packed); slots[slot].name.length != 0; slot = (slot + 1) % kSlots) {
    if (slots[slot].name == packed) return slots[slot].token;
  }
  return TOKEN_END;
}

}  // namespace TextScript
